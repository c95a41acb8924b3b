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
        const taken = NumberText.take(countInput.value, numberLocale, {
            whole: true,
            from: countInput.from,
            to: countInput.to,
            advice: "Enter half steps from " + NumberText.write(countInput.from, numberLocale, 0) + " to "
                    + NumberText.write(countInput.to, numberLocale, 0) + "."
        })
        inputMessage = taken.message || ""
        if (taken.message)
            return false
        setHalfSteps(taken.number)
        return true
    }

    function setHalfSteps(number) {
        countInput.intValue = number
        countInput.value = NumberText.write(number, numberLocale, 0)
    }

    function confirm() {
        if (!checkInput())
            return
        const request = isEdit ? changeTransposeRequest : createTransposeRequest
        request(panel.inBar, NumberText.beat(panel.inBeat, numberLocale), panel.outBar,
                NumberText.beat(panel.outBeat, numberLocale), countInput.intValue)
        if (panel.rangeMessage === "")
            close()
    }

    title: isEdit ? "Edit Transposition" : "Transpose Key"
    width: panel.comboBoxWidth * 2.5
    toolHeight: column.implicitHeight + 50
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

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) tool.close() }
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) tool.confirm() }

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
                tool.setHalfSteps(Math.min(intValue + 1, to))
            }
            onDecrementValue: {
                tool.inputMessage = ""
                tool.setHalfSteps(Math.max(intValue - 1, from))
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
