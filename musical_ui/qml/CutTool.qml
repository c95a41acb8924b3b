import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates a cut or changes the selected one: playback jumps from the In
// position to the Out position.
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel

    signal changeCutRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal createCutRequest(var startBar, var startBeat, var endBar, var endBeat)
    signal cutToolClosing()

    function confirm() {
        if (isEdit)
            changeCutRequest(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        else
            createCutRequest(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        close()
    }

    title: isEdit ? "Edit Cut" : "Create Cut"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: cutToolClosing()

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
