import QtQuick

// An OSC cue's symbol, centred on its position in timeline units; drawn faint when
// OSC is off.
Item {
    id: control

    property double viewScale: 1
    property int basePosition: 0
    property bool editable: false
    property bool selected: false
    property alias glyphPath: picture.source
    property bool enableOsc: true

    // The white frame of a selected view, made the first time it is selected:
    // most never are.
    property Item selectionFrame: null

    signal clicked()
    signal doubleClicked()
    signal dragged(int start, int end)

    width: 20
    height: 20
    x: viewScale * basePosition - 10
    z: 5000

    onSelectedChanged: {
        if (selected && !selectionFrame) {
            selectionFrame = selectionFrameComponent.createObject(control)
        }
    }

    function restorePosition() {
        control.x = Qt.binding(function() { return control.viewScale * control.basePosition - 10 })
    }
    // A view used again for another cue: back to how a new one starts.
    function restore() {
        selected = false
        restorePosition()
    }

    Image {
        id: picture
        anchors.fill: parent
        source: "qrc:/images/sfx.svg"
        fillMode: Image.PreserveAspectFit
        smooth: true
        opacity: control.enableOsc ? 1 : 0.3
    }

    MouseArea {
        property bool moved: false
        anchors.fill: parent
        enabled: control.editable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        drag.target: control
        drag.axis: Drag.XAxis
        drag.smoothed: false
        onPressed: moved = false
        onPositionChanged: if (drag.active) moved = true
        onClicked: control.clicked()
        onDoubleClicked: if (control.enableOsc) control.doubleClicked()
        onReleased: {
            if (moved) {
                moved = false
                control.dragged(control.x / control.viewScale, (control.x + control.width) / control.viewScale)
            }
        }
        onCanceled: {
            moved = false
            control.restorePosition()
        }
    }

    Component {
        id: selectionFrameComponent

        Rectangle {
            anchors.fill: parent
            radius: 3
            color: "transparent"
            border.width: 1
            border.color: "white"
            antialiasing: true
            opacity: 0.7
            visible: control.selected
        }
    }
}
