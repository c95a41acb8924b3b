import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The start-up download's progress window. Its controller feeds the signals
// below from the download's worker; the window only shows them.
Window {
    id: root

    property bool downloading: false
    property string downloadStatus: "Starting up..."

    signal cancel()
    signal downloadError(string msg)
    signal progressChanged(int bytesReceived, int total)
    signal totalProgressChanged(int bytesReceived, int total)
    signal statusChanged(string status)
    signal downloadErrorAcknowledged()

    // "received/total MB" above 1 MiB, in kB from 10 kB, else in bytes, so a
    // small download that stalls still shows what has come.
    function progressLabel(bytesReceived, total) {
        if (total > 1024 * 1024)
            return Math.floor(bytesReceived / 1048576) + "/" + Math.max(Math.floor(total / 1048576), 1) + " MB"
        if (total >= 10 * 1024)
            return Math.floor(bytesReceived / 1024) + "/" + Math.floor(total / 1024) + " kB"
        return bytesReceived + "/" + total + " bytes"
    }

    title: "Downloading Show"
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint
    color: theme.default_bg_color
    width: 480
    height: mainColumn.height + 30
    visible: true

    onStatusChanged: status => root.downloadStatus = status
    onDownloadError: msg => {
        errorDialog.text = msg
        errorDialog.visible = true
    }
    onTotalProgressChanged: (bytesReceived, total) => {
        progressBar.value = total > 0 ? bytesReceived / total : 0
        progressText.text = root.progressLabel(bytesReceived, total)
    }

    MivoTheme { id: theme }

    ColumnLayout {
        id: mainColumn
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 15
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: panelContent.height + 30
            color: Qt.lighter(theme.default_bg_color, 1.6)

            ColumnLayout {
                id: panelContent
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 15
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: "Status: "
                        color: theme.default_text_header_color
                        font: theme.default_font
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "statusText"
                        Layout.fillWidth: true
                        text: root.downloadStatus
                        color: theme.default_text_header_color
                        font: theme.default_font
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    FlatProgressBar {
                        id: progressBar
                        objectName: "progressBar"
                        Layout.preferredWidth: 300
                        value: 0
                    }
                    Text {
                        id: progressText
                        objectName: "progressText"
                        color: theme.default_text_color
                        font: theme.default_font
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        FlatButton {
            objectName: "cancelButton"
            Layout.topMargin: 15
            Layout.alignment: Qt.AlignHCenter
            text: "Cancel"
            onClicked: root.cancel()
        }
    }

    FlatDialogWindow {
        id: errorDialog
        objectName: "errorDialog"
        title: "Error"
        type: "ERROR"
        onAccepted: root.downloadErrorAcknowledged()
    }
}
