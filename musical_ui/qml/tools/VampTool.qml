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

    function showCount(number) {
        countInput.intValue = number
        countInput.value = NumberText.write(number, numberLocale, 0)
        countInput.decrementButton.enabled = true
        countInput.incrementButton.enabled = number < maximumCount
    }

    // A whole number is taken, held to 1 ... 500, with 0 and below for "∞"
    // (a count read from a changelog as a typed one); other text stays in the
    // field and is refused with a message. True when the count is taken.
    function checkInput() {
        const taken = NumberText.take(countInput.value, numberLocale, {
            whole: true,
            from: 0,
            to: maximumCount,
            words: { "∞": 0 },
            advice: "Enter a count from " + NumberText.write(1, numberLocale, 0) + " to "
                    + NumberText.write(maximumCount, numberLocale, 0) + ", or "
                    + NumberText.write(0, numberLocale, 0) + " for ∞."
        })
        inputMessage = taken.message || ""
        if (taken.message)
            return false
        if (taken.number === 0)
            showInfinite()
        else
            showCount(taken.number)
        return true
    }

    function increment() {
        inputMessage = ""
        showCount(countInput.value === "∞" ? 1 : countInput.intValue + 1)
    }

    function decrement() {
        inputMessage = ""
        if (countInput.intValue <= 1) {
            showInfinite()
            return
        }
        showCount(countInput.intValue - 1)
    }

    function confirm() {
        if (!checkInput())
            return
        const request = isEdit ? changeVampRequest : createVampRequest
        request(panel.inBar, NumberText.beat(panel.inBeat, numberLocale), panel.outBar,
                NumberText.beat(panel.outBeat, numberLocale), countInput.intValue)
        if (panel.rangeMessage === "")
            close()
    }

    title: isEdit ? "Edit Vamp" : "Create Vamp"
    width: panel.comboBoxWidth * 2.5
    toolHeight: column.implicitHeight + 50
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
