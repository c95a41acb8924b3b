import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import com.quillmere.mivo_ui
import "../HeldKey.js" as HeldKey

// A read-only file path with a "Choose" button; only the file dialog changes
// it. `fileUrl` keeps the picked file's URL, `value` shows it as a local path.
Item {
    id: control

    property alias text: caption.text
    property alias value: input.text
    property alias theme: controlTheme
    property alias field: input.field
    property alias button: chooseButton
    property alias nameFilters: fileDialog.nameFilters
    property int spacing: 10
    property int fontSize: 16
    property url fileUrl: Qt.resolvedUrl(".")

    // The path is decoded like the folder control's: a path that still held
    // "%20" would name a file that does not exist.
    function pathFromUrl(url) {
        let text = String(url)
        try {
            text = decodeURIComponent(text)
        } catch (error) {
            // A malformed escape stays as it is rather than losing the path.
        }
        return text.replace("file://", "")
    }

    function fileChosen(url) {
        fileUrl = url
        value = pathFromUrl(url)
        textChanged()
    }

    // The dialog belongs to the control's window, also where the control
    // was created before it was put into one.
    function openDialog() {
        fileDialog.parentWindow = control.Window.window
        fileDialog.open()
    }

    implicitHeight: caption.height + spacing + input.height
    implicitWidth: caption.width + input.implicitWidth

    MivoTheme { id: controlTheme }

    Label {
        id: caption
        width: 0
        height: 0
        visible: false
        text: qsTr("Label")
        textFormat: Text.PlainText
        color: controlTheme.default_text_color
        font.pixelSize: control.fontSize
    }

    RecessedTextInput {
        id: input
        objectName: "input"
        editable: false
        anchors.top: parent.top
        anchors.topMargin: control.spacing
        anchors.left: parent.left
        anchors.right: chooseButton.left
        anchors.rightMargin: control.spacing
    }

    FlatButton {
        id: chooseButton
        objectName: "chooseButton"
        width: 60
        anchors.right: parent.right
        anchors.top: input.top
        anchors.bottom: input.bottom
        text: qsTr("Choose")
        onClicked: control.openDialog()
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) control.openDialog() }
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        modality: Qt.WindowModal
        onAccepted: {
            control.fileChosen(selectedFile)
            close()
        }
    }
}
