import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes a transposition: a region played a number of half steps
// higher or lower (-6 to 6).
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value
    // Why the text in the field was refused; empty while it is taken.
    property string inputMessage: ""

    signal changeTransposeRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createTransposeRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal transposeToolClosing()

    // A whole number is taken, held inside the limits (also one read from a
    // changelog); other text stays in the field and is refused with a message.
    // True when the number is taken.
    function checkInput() {
        const number = NumberText.readWhole(countInput.value, Qt.locale())
        if (isNaN(number)) {
            inputMessage = NumberText.refusal(countInput.value, "a whole number", "Enter half steps from "
                    + countInput.from + " to " + countInput.to + ".")
            return false
        }
        inputMessage = ""
        countInput.intValue = Math.min(Math.max(number, countInput.from), countInput.to)
        countInput.value = String(countInput.intValue)
        return true
    }

    function beatNumber(text) {
        const beat = parseInt(text, 10)
        return isNaN(beat) ? 0 : beat
    }

    function confirm() {
        if (!checkInput())
            return
        const request = isEdit ? changeTransposeRequest : createTransposeRequest
        request(panel.inBar, beatNumber(panel.inBeat), panel.outBar, beatNumber(panel.outBeat),
                countInput.intValue)
        close()
    }

    title: isEdit ? "Edit Transposition" : "Transpose Key"
    width: panel.comboBoxWidth * 2.5
    height: column.height + 50
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal

    onWindowClosing: transposeToolClosing()

    ColumnLayout {
        id: column
        objectName: "mainColumn"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        spacing: 15

        Keys.onEscapePressed: tool.close()
        Keys.onReturnPressed: tool.confirm()

        BarAndBeatPanel {
            id: panel
            objectName: "barAndBeatPanel"
            Layout.fillWidth: true
            hasDuration: true
            showSelectAll: true
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            text: "Half Steps"
            font.pixelSize: 14
            color: tool.theme.default_text_color
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedSpinBox {
            id: countInput
            objectName: "countInput"
            from: -6
            to: 6
            defaultValue: 0
            textIndent: 0
            width: 125
            Layout.preferredWidth: 125
            Layout.alignment: Qt.AlignHCenter
            focus: true
            inputFocus: true
            onIncrementValue: {
                tool.inputMessage = ""
                intValue = Math.min(intValue + 1, to)
                value = String(intValue)
            }
            onDecrementValue: {
                tool.inputMessage = ""
                intValue = Math.max(intValue - 1, from)
                value = String(intValue)
            }
            onTextEdited: tool.inputMessage = ""
            onEditingFinished: tool.checkInput()

            InputMessage {
                objectName: "inputMessage"
                text: tool.inputMessage
            }
        }

        StandardEditButtons {
            objectName: "editButtons"
            Layout.fillWidth: true
            onOkayClicked: tool.confirm()
            onCancelClicked: tool.close()
        }

        EventIdLabel {
            objectName: "eventIdLabel"
            visible: false
            value: tool.eventId
        }
    }
}
