import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes an OSC cue: a command sent to one of the show's OSC
// destinations when playback passes a beat (moved later by a microshift).
EditTool {
    id: tool

    property alias inBarModel: panel.inBarModel
    property alias inShift: panel.inShift
    property alias inShiftMax: panel.inMaxMicroshift
    property alias inShiftEnabled: panel.inShiftEnabled
    property int inShiftMin: 0
    property alias strValue: commandInput.text
    property alias networkModel: networkInput.model
    property alias networkCurrentIndex: networkInput.currentIndex

    signal createRequest(string bar, int beat, string text, string networkId, real inShift)
    signal changeRequest(string bar, int beat, string text, string networkId, real inShift)
    signal toolClosing()

    function confirm() {
        const beat = parseInt(panel.inBeat, 10)
        const networkId = networkInput.currentIndex >= 0 && networkInput.currentValue !== undefined
                          ? String(networkInput.currentValue) : ""
        if (isEdit)
            changeRequest(panel.inBar, isNaN(beat) ? 0 : beat, commandInput.text, networkId, panel.inShift)
        else
            createRequest(panel.inBar, isNaN(beat) ? 0 : beat, commandInput.text, networkId, panel.inShift)
        close()
    }

    title: isEdit ? "Edit OSC Command" : "Create OSC Command"
    width: panel.comboBoxWidth * 4.5
    height: column.implicitHeight + 50
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal

    onWindowClosing: toolClosing()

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
            hasDuration: false
            hasMicroshift: true
            inMinMicroshift: tool.inShiftMin
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            text: "Network"
            font: tool.theme.default_font
            color: tool.theme.default_text_color
        }

        CustomComboBox {
            id: networkInput
            objectName: "networkInput"
            textRole: "name"
            valueRole: "networkId"
            Layout.preferredWidth: 200
            onEnterPressed: tool.confirm()
        }

        Label {
            text: "OSC Command"
            font: tool.theme.default_font
            color: tool.theme.default_text_color
        }

        RecessedTextInput {
            id: commandInput
            objectName: "commandInput"
            Layout.fillWidth: true
            focus: true
        }

        Label {
            text: "Example Commands"
            font: tool.theme.default_font
            color: tool.theme.default_text_color
        }

        TextEdit {
            objectName: "exampleCommands"
            Layout.fillWidth: true
            readOnly: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            font.family: "Courier New"
            font.pixelSize: tool.theme.default_font.pixelSize - 2
            color: tool.theme.default_text_color
            text: "/mivo/volume (-#db)\n/mivo/fadeout (#time)\n/mivo/fadeto (-#db) (#time)"
        }

        StandardEditButtons {
            objectName: "editButtons"
            Layout.alignment: Qt.AlignHCenter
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
