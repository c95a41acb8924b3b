import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The "Event Log Manager": local and server changelog versions side by side;
// one selection across both lists picks the version to load.
Window {
    id: root

    property alias localModel: localList.model
    property alias serverModel: serverList.model
    // What the web service answered when it is not a list, or what is under way.
    property alias serverStatus: serverList.status
    property alias serverStatusIsProblem: serverList.statusIsProblem

    signal loadSelectedLocal(int index)
    signal loadSelectedServer(int index)

    visible: false
    width: 650
    height: 400
    minimumWidth: 500
    minimumHeight: 300
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    modality: Qt.ApplicationModal
    title: "Event Log Manager"
    color: theme.default_bg_color

    MivoTheme { id: theme }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        // Holds the keys (and hands them on from a focused button): Escape
        // closes the window, as it does every manager window.
        focus: true

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) root.close() }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            ChangelogList {
                id: localList
                objectName: "localList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: "Local Logs"
                isLocal: true
                onListHasFocus: serverList.index = -1
            }
            ChangelogList {
                id: serverList
                objectName: "serverList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: "Server Logs"
                isLocal: false
                onListHasFocus: localList.index = -1
            }
        }

        Text {
            objectName: "problemText"
            Layout.fillWidth: true
            visible: text !== ""
            text: localList.isSelected() ? localList.selectedProblem : ""
            font.pixelSize: 14
            color: localList.damagedColor
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        FlatButton {
            objectName: "loadSelectedButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Load Selected"
            font.pixelSize: 14
            // A file that cannot be read would not load: the text above says why.
            enabled: (localList.isSelected() && localList.selectedProblem === "") || serverList.isSelected()
            onClicked: {
                if (localList.isSelected())
                    root.loadSelectedLocal(localList.index)
                else
                    root.loadSelectedServer(serverList.index)
            }
        }
    }
}
