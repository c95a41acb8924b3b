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

    signal changeTransposeRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createTransposeRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal transposeToolClosing()

    // A whole number is taken, held inside the limits; other text leaves the
    // number as it was.
    function checkInput() {
        const text = countInput.value.trim()
        if (!/^[+-]?\d+$/.test(text))
            return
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
