import QtQuick

// One bar or beat line of the timeline with its label, at a position in timeline
// units. The end line of the song carries a second, heavier bar.
Item {
    id: control

    property string barLabel: ""
    property int basePos: 0
    property double viewScale: 1.0
    property bool isBar: true
    property color barColor: isBar ? Qt.lighter("#282828", 2) : Qt.lighter("#282828", 1.3)
    property color labelColor: isBar ? "white" : Qt.lighter("#282828", 1.6)
    property bool isEndBar: false
    property bool showLabel: true

    height: parent ? parent.height : 0
    x: basePos * viewScale
    width: label.width + 3 + 1

    // The fades are made the first time one runs: a long song has thousands of
    // lines and most of them never fade.
    property QtObject fades: null

    function madeFades() {
        if (!fades)
            fades = fadesComponent.createObject(control)
        return fades
    }

    function fadeInMethod() {
        const f = madeFades()
        f.fadeOut.stop()
        f.fadeIn.start()
    }

    // A view used again for another line: no fade runs and the line shows, as
    // in a new one; the timeline then writes the line's own values.
    function restore() {
        if (fades) {
            fades.fadeIn.stop()
            fades.fadeOut.stop()
        }
        line.opacity = 1
        line.visible = true
    }

    function fadeOutMethod() {
        if (line.opacity !== 0) {
            const f = madeFades()
            f.fadeIn.stop()
            f.fadeOut.start()
        }
    }

    Rectangle {
        id: line
        width: 1
        height: parent.height
        color: control.barColor

        Text {
            id: label
            x: 3
            y: 10
            text: control.barLabel
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: control.labelColor
            visible: control.showLabel
        }
    }

    // Only the song's last line carries the heavier bar: it is made when a line
    // first becomes the end line.
    property Item endBar: null

    onIsEndBarChanged: {
        if (isEndBar && !endBar)
            endBar = endBarComponent.createObject(control)
    }

    Component {
        id: endBarComponent

        Rectangle {
            x: 3
            width: 3
            height: parent.height
            color: control.barColor
            visible: control.isEndBar
        }
    }

    Component {
        id: fadesComponent

        QtObject {
            property SequentialAnimation fadeIn: SequentialAnimation {
                PropertyAction { target: control; property: "visible"; value: true }
                PropertyAction { target: line; property: "visible"; value: true }
                NumberAnimation { target: line; property: "opacity"; to: 1; duration: 500 }
            }

            property SequentialAnimation fadeOut: SequentialAnimation {
                NumberAnimation { target: line; property: "opacity"; to: 0; duration: 500 }
                PropertyAction { target: line; property: "visible"; value: false }
                PropertyAction { target: control; property: "visible"; value: false }
            }
        }
    }
}
