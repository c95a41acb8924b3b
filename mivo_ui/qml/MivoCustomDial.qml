import QtQuick
import QtQuick.Controls
import "NumberText.js" as NumberText

// The small pan knob: L and R marks, a pointer, and a notch at twelve o'clock
// (the middle of the range) that a turn by the mouse close to it snaps to.
Dial {
    id: control

    property real zeroMark: 0
    property bool showZeroMark: true
    property real snapTolerance: 0.05
    property bool ctrlPressed: false

    value: 0.0
    from: -1
    to: 1
    width: 25
    height: 25
    inputMode: Dial.Horizontal

    MivoTheme { id: theme }

    // The setting as text: "C" in the middle, else the side and how far
    // towards it in percent ("L 40", "R 25").
    readonly property string valueText: {
        const percent = Math.round(Math.abs(value - zeroMark) / ((to - from) / 2) * 100)
        return percent === 0 ? "C" : (value < zeroMark ? "L " : "R ") + NumberText.write(percent, Qt.locale(), 0)
    }

    // The dial turns with the arrows, Home and End while it has the focus,
    // before the window's shortcuts (Right also moves playback on).
    Keys.onShortcutOverride: (event) => {
        event.accepted = [Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down, Qt.Key_Home, Qt.Key_End]
                         .includes(event.key)
    }

    // True while a key turns the dial (the Dial's own key handling comes after
    // these handlers): a key press turns it by one step, never onto the notch a
    // turn by the mouse near it snaps to.
    property bool _stepping: false
    Keys.onPressed: (event) => {
        _stepping = true
        event.accepted = false
    }
    Keys.onReleased: (event) => {
        _stepping = false
        event.accepted = false
    }

    onHoveredChanged: if (hovered) panTip.active = true
    onPressedChanged: if (pressed) panTip.active = true

    onMoved: {
        if (!_stepping && showZeroMark && Math.abs(value - zeroMark) / (to - from) < snapTolerance)
            value = zeroMark
    }

    background: Rectangle {
        id: knob
        x: control.width / 2 - width / 2
        y: control.height / 2 - height / 2
        implicitWidth: control.width
        implicitHeight: control.height
        width: Math.max(10, Math.min(control.width, control.height))
        height: width
        radius: width / 2
        color: control.pressed || control.hovered ? Qt.lighter("#69696a", 1.3) : "#69696a"
        opacity: control.enabled ? 1 : 0.3

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "blue"
            visible: control.ctrlPressed
        }

        // The ring of the keyboard's focus.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: theme.default_selected_color_intense_opaque
            visible: control.activeFocus
        }
    }

    // Runs from the rim inwards and turns with the dial about the knob's centre.
    handle: Rectangle {
        id: pointer
        width: 2
        height: Math.min(control.width, control.height) / 4
        x: knob.x + knob.width / 2 - width / 2
        y: knob.y + knob.height / 2 - height / 2 - (knob.height / 2 - height / 2)
        // Light on the grey knob, so that where it points can be read.
        color: "#f0f0f0"
        antialiasing: true
        transform: Rotation {
            angle: control.angle
            origin.x: pointer.width / 2
            origin.y: knob.height / 2
        }
    }

    // Only its top end shows, above the knob.
    Rectangle {
        objectName: "zeroNotch"
        z: -50
        visible: control.showZeroMark
        width: 3
        height: knob.height
        radius: 1
        color: "lime"
        x: knob.x + knob.width / 2 - width / 2
        y: knob.y - pointer.height / 2
    }

    // Made the first time the dial is pointed at: a mixer has one per track.
    Loader {
        id: panTip
        active: false
        sourceComponent: MivoToolTip {
            objectName: "panToolTip"
            parent: control
            delay: control.pressed ? 0 : 500
            visible: control.hovered || control.pressed
            text: "Pan: " + control.valueText
        }
    }

    Text {
        id: leftLabel
        text: "L"
        font.pixelSize: 7
        color: "white"
        x: 0
        y: control.height - height / 2
    }

    Text {
        text: "R"
        font.pixelSize: 7
        color: "white"
        x: control.width - leftLabel.width
        y: control.height - leftLabel.height / 2
    }
}
