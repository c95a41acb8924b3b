import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates or changes a named marker at one beat. The main window also holds
// one hidden instance; it stays inert until a controller shows it.
EditTool {
    id: tool

    property alias inBarModel: panel.inBarModel
    property alias strValue: markerInput.text

    signal createMarkerRequest(string bar, int beat, string text)
    signal changeMarkerRequest(string bar, int beat, string text)
    signal markerToolClosing()

    function confirm() {
        const beat = parseInt(panel.inBeat, 10)
        if (isEdit)
            changeMarkerRequest(panel.inBar, isNaN(beat) ? 0 : beat, markerInput.text)
        else
            createMarkerRequest(panel.inBar, isNaN(beat) ? 0 : beat, markerInput.text)
        close()
    }

    title: isEdit ? "Edit Marker" : "Create Marker"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal

    onWindowClosing: markerToolClosing()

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
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            text: "Marker"
            font: tool.theme.default_font
            color: tool.theme.default_text_color
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedTextInput {
            id: markerInput
            objectName: "markerInput"
            Layout.preferredWidth: panel.comboBoxWidth
            Layout.fillWidth: true
            horizontalAlignment: TextInput.AlignLeft
            focus: true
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
