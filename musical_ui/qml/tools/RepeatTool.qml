import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates a repeat or changes the selected one: the In to Out region is played
// again the given number of times.
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value
    // Why the text in the count was refused; empty while it is taken.
    property string inputMessage: ""

    signal changeRepeatRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createRepeatRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal repeatToolClosing()

    function setCount(number) {
        countInput.intValue = number
        countInput.value = NumberText.write(number, numberLocale, 0)
    }

    // A whole number is held to 1 ... 500 (a count read from a changelog as a
    // typed one); other text stays in the field and is refused with a message.
    // True when the count is taken.
    function checkInput() {
        const taken = NumberText.take(countInput.value, numberLocale, {
            whole: true,
            from: countInput.from,
            to: countInput.to,
            advice: "Enter a count from " + NumberText.write(countInput.from, numberLocale, 0) + " to "
                    + NumberText.write(countInput.to, numberLocale, 0) + "."
        })
        inputMessage = taken.message || ""
        if (taken.message)
            return false
        setCount(taken.number)
        return true
    }

    function increment() {
        inputMessage = ""
        setCount(countInput.intValue + 1)
        if (countInput.intValue >= countInput.to)
            countInput.incrementButton.enabled = false
        countInput.decrementButton.enabled = true
    }

    function decrement() {
        inputMessage = ""
        setCount(countInput.intValue - 1)
        if (countInput.intValue <= countInput.from)
            countInput.decrementButton.enabled = false
        countInput.incrementButton.enabled = true
    }

    function confirm() {
        if (!checkInput())
            return
        const request = isEdit ? changeRepeatRequest : createRepeatRequest
        request(panel.inBar, NumberText.beat(panel.inBeat, numberLocale), panel.outBar,
                NumberText.beat(panel.outBeat, numberLocale), countInput.intValue)
        if (panel.rangeMessage === "")
            close()
    }

    title: isEdit ? "Edit Repeat" : "Create Repeat"
    width: panel.comboBoxWidth * 2.5
    toolHeight: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: repeatToolClosing()

    ColumnLayout {
        id: column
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
            hasDuration: true
            Layout.fillWidth: true
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            objectName: "countLabel"
            text: "Repeat Count"
            color: theme.default_text_color
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedSpinBox {
            id: countInput
            objectName: "countInput"
            inputWidth: 45
            from: 1
            to: 500
            defaultValue: "2"
            textIndent: 0
            inputFocus: true
            Layout.preferredWidth: 125
            Layout.alignment: Qt.AlignHCenter
            onIncrementValue: tool.increment()
            onDecrementValue: tool.decrement()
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
            Layout.fillWidth: true
            value: tool.eventId
            visible: false
        }
    }
}
