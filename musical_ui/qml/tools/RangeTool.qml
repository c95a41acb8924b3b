import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The window of a region tool that sets nothing but its In and Out positions
// (cut, skip). The kind's own file names the window and gives its requests
// their kind's names.
EditTool {
    id: tool

    // The kind as the titles show it ("Cut" gives "Create Cut" and "Edit Cut").
    required property string kindName
    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel

    signal changeRequested(var startBar, var startBeat, var endBar, var endBeat)
    signal createRequested(var startBar, var startBeat, var endBar, var endBeat)

    function confirm() {
        if (isEdit)
            changeRequested(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        else
            createRequested(panel.inBar, panel.inBeat, panel.outBar, panel.outBeat)
        // A region that ends before it starts is refused: the window stays with
        // what was chosen, and says why.
        if (panel.rangeMessage === "")
            close()
    }

    title: (isEdit ? "Edit " : "Create ") + kindName
    width: panel.comboBoxWidth * 2.5
    toolHeight: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    ColumnLayout {
        id: column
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
