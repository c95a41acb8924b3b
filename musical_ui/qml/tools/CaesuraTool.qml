import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes a caesura: a stop at one beat, moved later by a number of
// ticks (the microshift) within the room the controller reports after that beat.
EditTool {
    id: tool

    property alias inBarModel: panel.inBarModel
    property alias inShift: panel.inShift
    property alias inShiftMax: panel.inMaxMicroshift
    property alias inShiftEnabled: panel.inShiftEnabled
    property int inShiftMin: 0
    property string toolNote: ""

    signal changeCaesuraRequest(var bar, var beat, real inShift)
    signal createCaesuraRequest(var bar, var beat, real inShift)
    signal caesuraToolClosing()

    function confirm() {
        if (isEdit)
            changeCaesuraRequest(panel.inBar, panel.inBeat, panel.inShift)
        else
            createCaesuraRequest(panel.inBar, panel.inBeat, panel.inShift)
        close()
    }

    title: isEdit ? "Edit Caesura" : "Create Caesura"
    width: panel.comboBoxWidth * 4.5
    height: column.height + 50
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal

    onWindowClosing: caesuraToolClosing()

    ColumnLayout {
        id: column
        objectName: "mainColumn"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        spacing: 15
        focus: true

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

        StandardEditButtons {
            objectName: "editButtons"
            Layout.alignment: Qt.AlignHCenter
            onOkayClicked: tool.confirm()
            onCancelClicked: tool.close()
        }

        Text {
            objectName: "toolNote"
            visible: tool.toolNote !== ""
            text: tool.toolNote
            textFormat: Text.PlainText
            font: tool.theme.small_font
            color: tool.theme.dim_text_color
        }

        EventIdLabel {
            objectName: "eventIdLabel"
            value: tool.eventId
            Layout.topMargin: tool.toolNote !== "" ? -10 : 0
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
