import QtQuick
import QtQuick.Layouts
import "NumberText.js" as NumberText

// The themed integer box of the tool windows. It only reports: "-" and "+"
// emit decrementValue() / incrementValue() (twice for a double click), and the
// user changes intValue and value, validates edits and enables the buttons.
// The box itself enables the buttons from intValue whenever it changes.
Item {
    id: control

    property alias value: field.text
    property int intValue: 1
    property alias editable: field.editable
    property alias inputWidth: field.implicitWidth
    property int from: 0
    property int to: 99
    property alias textIndent: field.textIndent
    property alias decrementButton: minusButton
    property alias incrementButton: plusButton
    // "∞" starts the box at `from` showing "∞"; anything else is the start number.
    property var defaultValue: "∞"
    property alias inputFocus: field.focus

    signal incrementValue()
    signal decrementValue()
    signal editingFinished()
    signal textEdited()

    function _enableButtons() {
        minusButton.enabled = intValue > from
        plusButton.enabled = intValue < to
    }

    height: 25
    width: row.implicitWidth + 2

    onIntValueChanged: _enableButtons()

    Component.onCompleted: {
        intValue = defaultValue === "∞" ? from : parseInt(defaultValue, 10)
        // The start number as the desktop's language writes it.
        value = NumberText.localized(String(defaultValue), Qt.locale())
        // Also when the start number equals the old intValue (no change signal).
        _enableButtons()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        FlatButton {
            id: minusButton
            objectName: "minusButton"
            text: "-"
            Layout.preferredWidth: 25
            Layout.preferredHeight: 25
            onClicked: control.decrementValue()
            onDoubleClicked: control.decrementValue()
        }

        RecessedTextInput {
            id: field
            objectName: "field"
            implicitWidth: 50
            Layout.fillWidth: true
            Layout.preferredHeight: 25
            number: true
            horizontalAlignment: TextInput.AlignHCenter
            onEditingFinished: control.editingFinished()
            onTextEdited: control.textEdited()
        }

        FlatButton {
            id: plusButton
            objectName: "plusButton"
            text: "+"
            Layout.preferredWidth: 25
            Layout.preferredHeight: 25
            onClicked: control.incrementValue()
            onDoubleClicked: control.incrementValue()
        }
    }
}
