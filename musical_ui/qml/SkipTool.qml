import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates a skip or changes the selected one (the changelog keeps a skip as a
// fermata event).
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel

    signal changeSkipRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal createSkipRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal skipToolClosing()

    function confirm() {
        if (isEdit)
            changeSkipRequest(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        else
            createSkipRequest(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        close()
    }

    title: isEdit ? "Edit Skip" : "Create Skip"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: skipToolClosing()

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        spacing: 15
        focus: true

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
