import QtQuick

// A caesura symbol on the markers row, at a position in timeline units.
Item {
    id: control

    property double viewScale: 1.0
    property int basePosition: 0
    property bool editable: false
    property bool selected: false

    // The white frame of a selected view, made the first time it is selected:
    // most never are.
    property Item selectionFrame: null

    signal clicked()
    signal doubleClicked()
    signal dragged(int start, int end)

    width: 11
    height: 16
    x: viewScale * basePosition
    z: x

    onSelectedChanged: {
        if (selected && !selectionFrame) {
            selectionFrame = selectionFrameComponent.createObject(control)
        }
    }

    function restorePosition() {
        control.x = Qt.binding(function() { return control.viewScale * control.basePosition })
    }
    // A view used again for another caesura: back to how a new one starts.
    function restore() {
        selected = false
        restorePosition()
    }

    Image {
        x: 1
        y: 3
        width: 10
        height: 10
        source: "qrc:/images/caesura.svg"
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    MouseArea {
        property bool moved: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        drag.target: control.editable ? control : undefined
        drag.axis: Drag.XAxis
        drag.smoothed: false
        onPressed: moved = false
        onPositionChanged: if (drag.active) moved = true
        onClicked: control.clicked()
        onDoubleClicked: control.doubleClicked()
        onReleased: {
            if (moved) {
                moved = false
                console.debug("caesura control.x =", control.x)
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
