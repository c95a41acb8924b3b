import QtQuick
import QtQuick.Layouts
import "NumberText.js" as NumberText

// An integer box between "-" and "+" buttons that keeps its number inside
// from..to. With `underflowWithInfinite`, one step below `from` is the value
// "Infinite" (intValue from - 1). Each click steps once, so a double click
// steps twice.
Item {
    id: control

    property alias value: field.text
    property int intValue: 1
    property alias editable: field.editable
    property bool underflowWithInfinite: false
    property int from: 0
    property int to: 99

    // The field finished editing; the box validates the text itself.
    signal validateInput()

    // Change handlers stay quiet until the declared values are all in place;
    // completion then runs the handler once.
    property bool _ready: false

    function isInfinite(number) {
        return underflowWithInfinite && number === from - 1
    }

    function _followIntValue() {
        if (intValue < from && !isInfinite(intValue)) {
            intValue = from
            return
        }
        if (intValue > to) {
            intValue = to
            return
        }
        minusButton.enabled = !((intValue === from && !underflowWithInfinite) || isInfinite(intValue))
        plusButton.enabled = intValue !== to
        value = isInfinite(intValue) ? "Infinite" : NumberText.write(intValue, Qt.locale(), 0)
    }

    height: 25

    onIntValueChanged: {
        if (_ready)
            _followIntValue()
    }

    onValidateInput: {
        // Only a text that is wholly a whole number is taken; other text gives
        // the number back, and the box says why.
        const number = NumberText.readWhole(value, Qt.locale())
        // A number too long to hold (a run of 400 nines) is refused as well:
        // held to the limit, it would be one the user never typed.
        if (!isFinite(number)) {
            const typed = value
            if (underflowWithInfinite && typed.trim() === "Infinite") {
                intValue = from - 1
                return
            }
            value = isInfinite(intValue) ? "Infinite" : NumberText.write(intValue, Qt.locale(), 0)
            const advice = "Enter a number from " + NumberText.write(from, Qt.locale(), 0) + " to "
                    + NumberText.write(to, Qt.locale(), 0) + (underflowWithInfinite ? ", or Infinite." : ".")
            message.text = isNaN(number) ? NumberText.refusal(typed, "a whole number", advice)
                                         : NumberText.quoted(typed) + " is too long a number. " + advice
            return
        }
        message.text = ""
        const clamped = Math.min(Math.max(number, from), to)
        value = NumberText.write(clamped, Qt.locale(), 0)
        intValue = clamped
    }

    Component.onCompleted: {
        _ready = true
        intValueChanged()
    }

    RowLayout {
        id: row
        anchors.fill: parent

        FlatButton {
            id: minusButton
            objectName: "minusButton"
            text: "-"
            Layout.preferredWidth: 25
            Layout.preferredHeight: 25
            onClicked: control.intValue = control.intValue - 1
            onDoubleClicked: control.intValue = control.intValue - 1
        }

        CustomTextInput {
            id: field
            objectName: "field"
            text: "1"
            Layout.preferredWidth: control.width - 50 - 4 * row.spacing
            Layout.preferredHeight: 25
            horizontalAlignment: TextEdit.AlignHCenter
            onEditingFinished: control.validateInput()
            onTextChanged: message.text = ""

            InputMessage {
                id: message
                objectName: "inputMessage"
            }
        }

        FlatButton {
            id: plusButton
            objectName: "plusButton"
            text: "+"
            Layout.preferredWidth: 25
            Layout.preferredHeight: 25
            onClicked: control.intValue = control.intValue + 1
            onDoubleClicked: control.intValue = control.intValue + 1
        }
    }
}
