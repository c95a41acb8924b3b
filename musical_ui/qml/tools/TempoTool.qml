import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes a tempo scale: a region played faster or slower, entered
// as a percentage of the written tempo (50 to 200, to the hundredth).
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value
    // The percentage the window takes, to the hundredth; the field shows it as
    // the desktop's language writes numbers ("87,5" in German).
    property real percent: 100
    // Why the text in the field was refused; empty while it is taken.
    property string inputMessage: ""

    signal changeTempoRequest(string startBar, int startBeat, string endBar, int endBeat, real percent)
    signal createTempoRequest(string startBar, int startBeat, string endBar, int endBeat, real percent)
    signal tempoToolClosing()

    function display() {
        countInput.value = NumberText.write(percent, numberLocale, 2)
        countInput.intValue = Math.round(percent)
        // The buttons follow the percentage, which may lie between whole numbers.
        countInput.decrementButton.enabled = percent > countInput.from
        countInput.incrementButton.enabled = percent < countInput.to
    }

    function showPercent(number) {
        percent = Math.round(Math.min(Math.max(number, countInput.from), countInput.to) * 100) / 100
        display()
    }

    // A number is taken, held inside the limits; other text stays in the field
    // and is refused with a message. True when the field's number is taken.
    function checkInput() {
        const taken = NumberText.take(countInput.value, numberLocale, {
            whole: false,
            from: countInput.from,
            to: countInput.to,
            advice: "Enter a percentage from " + NumberText.write(countInput.from, numberLocale, 0) + " to "
                    + NumberText.write(countInput.to, numberLocale, 0) + ", such as "
                    + NumberText.write(87.5, numberLocale, 1) + "."
        })
        inputMessage = taken.message || ""
        if (taken.message)
            return false
        showPercent(taken.number)
        return true
    }

    function confirm() {
        if (!checkInput())
            return
        const request = isEdit ? changeTempoRequest : createTempoRequest
        request(panel.inBar, NumberText.beat(panel.inBeat, numberLocale), panel.outBar,
                NumberText.beat(panel.outBeat, numberLocale), percent)
        if (panel.rangeMessage === "")
            close()
    }

    onPercentChanged: display()

    title: isEdit ? "Edit Tempo Scale" : "Scale Tempo"
    width: panel.comboBoxWidth * 2.5
    toolHeight: column.implicitHeight + 50
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal

    onWindowClosing: tempoToolClosing()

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
            text: "Percent Change"
            font.pixelSize: 14
            color: tool.theme.default_text_color
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedSpinBox {
            id: countInput
            objectName: "countInput"
            from: 50
            to: 200
            defaultValue: 100
            textIndent: 0
            inputWidth: 45
            width: 100
            Layout.preferredWidth: 100
            Layout.alignment: Qt.AlignHCenter
            focus: true
            inputFocus: true
            onIncrementValue: {
                tool.inputMessage = ""
                tool.showPercent(tool.percent + 1)
            }
            onDecrementValue: {
                tool.inputMessage = ""
                tool.showPercent(tool.percent - 1)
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
