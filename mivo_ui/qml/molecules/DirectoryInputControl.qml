import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import com.quillmere.mivo_ui
import "../HeldKey.js" as HeldKey

// A caption over a folder path that can be typed or picked with "Choose".
// A picked folder becomes a plain local path (percent escapes decoded).
Item {
    id: control

    property alias text: caption.text
    property alias value: input.text
    property alias theme: controlTheme
    property alias field: input.field
    property alias button: chooseButton
    property int spacing: 10
    property int fontSize: 16

    // The picked folder's URL as a local path: percent escapes decoded, the
    // scheme prefix dropped.
    function pathFromUrl(url) {
        let text = String(url)
        try {
            text = decodeURIComponent(text)
        } catch (error) {
            // A malformed escape stays as it is rather than losing the path.
        }
        return text.replace("file://", "")
    }

    function folderChosen(url) {
        value = pathFromUrl(url)
        textChanged()
    }

    // The dialog belongs to the control's window, also where the control
    // was created before it was put into one.
    function openDialog() {
        folderDialog.parentWindow = control.Window.window
        folderDialog.open()
    }

    implicitHeight: caption.height + spacing + input.height
    implicitWidth: caption.implicitWidth + input.implicitWidth

    MivoTheme { id: controlTheme }

    Label {
        id: caption
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTr("Label")
        textFormat: Text.PlainText
        color: controlTheme.default_text_color
        font.pixelSize: control.fontSize
    }

    RecessedTextInput {
        id: input
        objectName: "input"
        anchors.top: caption.bottom
        anchors.topMargin: control.spacing
        anchors.left: parent.left
        anchors.right: chooseButton.left
        anchors.rightMargin: control.spacing
        onTextEdited: control.textChanged()
    }

    FlatButton {
        id: chooseButton
        objectName: "chooseButton"
        width: 80
        anchors.right: parent.right
        anchors.top: input.top
        anchors.bottom: input.bottom
        text: qsTr("Choose")
        onClicked: control.openDialog()
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) control.openDialog() }
    }

    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        modality: Qt.WindowModal
        onAccepted: {
            control.folderChosen(selectedFolder)
            close()
        }
    }
}
