import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes a tempo scale: a region played faster or slower, entered
// as a percentage of the written tempo (50 to 200).
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value

    signal changeTempoRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createTempoRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal tempoToolClosing()

    // A whole number is taken, held inside the limits; other text is replaced by
    // the number as it was.
    function checkInput() {
        const text = countInput.value.trim()
        if (!/^[+-]?\d+$/.test(text)) {
            countInput.value = String(countInput.intValue)
            return
        }
        const number = parseInt(text, 10)
        countInput.intValue = Math.min(Math.max(number, countInput.from), countInput.to)
        countInput.value = String(countInput.intValue)
    }

    function beatNumber(text) {
        const beat = parseInt(text, 10)
        return isNaN(beat) ? 0 : beat
    }

    function confirm() {
        checkInput()
        const request = isEdit ? changeTempoRequest : createTempoRequest
        request(panel.inBar, beatNumber(panel.inBeat), panel.outBar, beatNumber(panel.outBeat),
                countInput.intValue)
        close()
    }

    title: isEdit ? "Edit Tempo Scale" : "Scale Tempo"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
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
                intValue = Math.min(intValue + 1, to)
                value = String(intValue)
            }
            onDecrementValue: {
                intValue = Math.max(intValue - 1, from)
                value = String(intValue)
            }
            onEditingFinished: tool.checkInput()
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
