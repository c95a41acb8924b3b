import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "NumberText.js" as NumberText
import "HeldKey.js" as HeldKey

// A horizontal slider with a zero mark a drag snaps to, arrow-key steps of `step`,
// a value pop-up on right-click and a reset on Alt+right-click. Every change
// the slider makes itself emits `moved()`, like a drag does, so users apply the
// value in one place. The pop-up's field writes and reads numbers with the
// desktop's decimal point ("12,5" in German); the display and invert functions
// deal in numbers written the C way ("12.5").
Slider {
    id: control

    property real zeroMark: 0.5
    property int zeroMarkWidth: 2
    property bool showZeroMark: true
    property string barFillColor: "#26a5de"
    property real snapTolerance: 0.03
    property real step: 5.0
    property alias sliderStep: control.step
    property alias isFocused: control.activeFocus
    property var customDisplayFunction: function (value) { return value.toFixed(3) }
    property var customInvertFunction: function (text) { return parseFloat(text) }

    value: 0.5
    from: 0
    to: 1
    focusPolicy: Qt.StrongFocus

    // True while a key steps the value: a key press moves it by one step, never
    // onto the zero mark a drag near it snaps to (a step towards the mark would
    // jump the rest of the way, a step away from it could never leave it).
    property bool _stepping: false

    onMoved: {
        if (!_stepping && showZeroMark && Math.abs(value - zeroMark) / (to - from) < snapTolerance)
            value = zeroMark
    }

    function _step(delta) {
        _stepping = true
        value = Math.min(Math.max(value + delta, from), to)
        moved()
        _stepping = false
    }

    // The arrows are the slider's while it has the focus, before the window's
    // shortcuts (Right also moves playback on).
    Keys.onShortcutOverride: (event) => {
        event.accepted = event.key === Qt.Key_Right || event.key === Qt.Key_Left
    }
    Keys.onRightPressed: (event) => {
        control._step(control.step)
        event.accepted = true
    }
    Keys.onLeftPressed: (event) => {
        control._step(-control.step)
        event.accepted = true
    }

    MivoTheme { id: theme }

    background: Rectangle {
        id: groove
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 4
        width: control.availableWidth
        height: 4
        radius: 2
        color: "#555555"

        Rectangle {
            objectName: "fill"
            width: control.visualPosition * groove.width
            height: parent.height
            radius: 2
            color: control.barFillColor
        }

        // Lies under the handle's centre when the value equals zeroMark.
        Rectangle {
            objectName: "zeroMark"
            readonly property real markPosition: (control.zeroMark - control.from) / (control.to - control.from)
            z: -50
            visible: control.showZeroMark
            x: markPosition * groove.width - control.handle.width * (markPosition - 0.5) - control.zeroMarkWidth / 2
            y: -7
            width: control.zeroMarkWidth
            height: groove.height + 15
            radius: 1
            color: "#666666"
        }
    }

    handle: Rectangle {
        id: handleBody
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 16
        implicitHeight: 12
        radius: 2
        color: control.pressed || control.hovered ? Qt.lighter("#69696a", 1.3) : "#69696a"

        FocusHighlight {
            anchors.fill: parent
            visible: control.activeFocus
        }
    }

    // The handle's soft dark halo; the effect draws the handle over it. Qt's
    // software renderer draws no shader effect: there the halo would only add
    // items that every frame walks past (a mixer has a slider per track).
    Loader {
        x: control.handle.x
        y: control.handle.y
        width: control.handle.width
        height: control.handle.height
        active: control.GraphicsInfo.api !== GraphicsInfo.Software
                && control.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: DropShadow {
            source: control.handle
            transparentBorder: true
            horizontalOffset: 0
            verticalOffset: 0
            radius: 8.0
            spread: 0.0
            samples: 20
            color: "#aa000000"
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.modifiers & Qt.AltModifier) {
                control.value = control.showZeroMark ? control.zeroMark : 0
                control.moved()
            } else {
                valuePopup.made = true
                const field = popupContent.item.field
                // Typed text stays in the field until the value next changes;
                // rebind so the pop-up always starts from the current value.
                field.text = Qt.binding(() => valuePopup.shown(control.value))
                valuePopup.message = ""
                valuePopup.open()
                field.forceActiveFocus()
            }
        }
    }

    Popup {
        id: valuePopup
        objectName: "valuePopup"

        // The field is made the first time the pop-up opens: a mixer has a
        // slider on every track, and few of them are ever typed into.
        property bool made: false

        // Why the field's text was refused; the pop-up stays open meanwhile.
        property string message: ""

        function shown(value) {
            return NumberText.localized(control.customDisplayFunction(value), Qt.locale())
        }

        // Text that is no number is refused with a message and leaves the value
        // alone: the Slider would turn NaN into `from`, which silences a mixer
        // track.
        function accept() {
            const text = popupContent.item.field.text
            const number = NumberText.read(text, Qt.locale())
            const advice = "Enter a number such as " + NumberText.write(12.5, Qt.locale(), 1) + "."
            if (isNaN(number)) {
                message = NumberText.refusal(text, "a number", advice)
                return
            }
            if (!isFinite(number)) {
                message = NumberText.quoted(text) + " is too long a number. " + advice
                return
            }
            const entered = control.customInvertFunction(String(number))
            if (typeof entered === "number" && isFinite(entered))
                control.value = entered
            close()
            control.moved()
        }

        x: 0
        y: 0
        // Pushed inside the window where it would run past an edge, as on a
        // mixer track row at the window's bottom.
        margins: 0
        width: 200
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        background: Rectangle {
            color: Qt.darker(theme.default_bg_color, 1.4)
            border.width: 0
        }

        contentItem: Loader {
            id: popupContent
            active: valuePopup.made

            sourceComponent: ColumnLayout {
                property alias field: valueField

                spacing: 6

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10

                    Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) valuePopup.accept() }
                    Keys.onEnterPressed: (event) => { if (!HeldKey.repeated(event)) valuePopup.accept() }

                    RecessedTextInput {
                        id: valueField
                        objectName: "valueField"
                        Layout.preferredWidth: 120
                        number: true
                        text: valuePopup.shown(control.value)
                        onTextEdited: valuePopup.message = ""
                    }

                    FlatButton {
                        objectName: "valueOkButton"
                        text: "OK"
                        onClicked: valuePopup.accept()
                    }
                }

                Text {
                    objectName: "valueMessage"
                    visible: valuePopup.message !== ""
                    text: valuePopup.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: theme.small_font
                    color: theme.light_text_color
                    Layout.fillWidth: true
                }
            }
        }
    }
}
