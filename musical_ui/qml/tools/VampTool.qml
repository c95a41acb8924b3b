import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates a vamp or changes the selected one: the In to Out region loops the
// given number of times, "∞" (0) until the performer releases it.
EditTool {
    id: tool

    readonly property int maximumCount: 500
    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value
    // Why the text in the count was refused; empty while it is taken.
    property string inputMessage: ""

    signal changeVampRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createVampRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal vampToolClosing()

    function showInfinite() {
        countInput.intValue = 0
        countInput.value = "∞"
        countInput.decrementButton.enabled = false
        countInput.incrementButton.enabled = true
    }

    // A whole number is taken, held to 1 ... 500, with 0 and below for "∞"
    // (a count read from a changelog as a typed one); other text stays in the
    // field and is refused with a message. True when the count is taken.
    function checkInput() {
        const text = countInput.value.trim()
        const number = text === "∞" ? 0 : NumberText.readWhole(text, Qt.locale())
        if (isNaN(number)) {
            inputMessage = NumberText.refusal(text, "a whole number", "Enter a count from 1 to " + maximumCount
                    + ", or 0 for ∞.")
            return false
        }
        inputMessage = ""
        if (number <= 0) {
            showInfinite()
        } else if (number >= maximumCount) {
            countInput.intValue = maximumCount
            countInput.value = String(maximumCount)
            countInput.decrementButton.enabled = true
            countInput.incrementButton.enabled = false
        } else {
            countInput.intValue = number
            countInput.value = String(number)
            countInput.decrementButton.enabled = true
            countInput.incrementButton.enabled = true
        }
        return true
    }

    function increment() {
        inputMessage = ""
        if (countInput.value === "∞") {
            countInput.intValue = 1
            countInput.value = "1"
        } else {
            countInput.intValue = countInput.intValue + 1
            countInput.value = String(countInput.intValue)
            if (countInput.intValue >= maximumCount)
                countInput.incrementButton.enabled = false
        }
        countInput.decrementButton.enabled = true
    }

    function decrement() {
        inputMessage = ""
        if (countInput.value === "1") {
            showInfinite()
            return
        }
        countInput.intValue = countInput.intValue - 1
        countInput.value = String(countInput.intValue)
        countInput.incrementButton.enabled = true
    }

    function confirm() {
        if (!checkInput())
            return
        if (isEdit)
            changeVampRequest(panel.inBar, parseInt(panel.inBeat, 10), panel.outBar, parseInt(panel.outBeat, 10),
                              countInput.intValue)
        else
            createVampRequest(panel.inBar, parseInt(panel.inBeat, 10), panel.outBar, parseInt(panel.outBeat, 10),
                              countInput.intValue)
        close()
    }

    title: isEdit ? "Edit Vamp" : "Create Vamp"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: vampToolClosing()
    Component.onCompleted: countInput.decrementButton.enabled = false

    ColumnLayout {
        id: column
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
            hasDuration: true
            Layout.fillWidth: true
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            objectName: "countLabel"
            text: "Vamp Count"
            color: theme.default_text_color
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedSpinBox {
            id: countInput
            objectName: "countInput"
            inputWidth: 45
            from: 0
            to: tool.maximumCount
            defaultValue: "∞"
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
        }
    }
}
