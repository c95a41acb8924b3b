import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The OSC manager: incoming control on or off, the listening port, the show's
// OSC destinations and the QLab export. The controller reads the settings and
// the list when okay() arrives; Cancel and Escape only hide the window.
Window {
    id: window

    property alias oscListenPortString: portInput.text
    property alias oscEnabled: enableBox.checked
    property alias networkModel: networkList.model
    property string defaultQLabLocation: ""
    readonly property bool portValid: isPort(portInput.text)

    signal okay()
    signal exportQLab(string exportFolder)
    signal createNetwork(string ip, int port, string mode, string name)
    signal editNetwork(int index, string ip, int port, string mode, string name, string networkId)
    signal deleteButton()

    // A whole decimal number from 1 to 65535.
    function isPort(text) {
        return /^[0-9]{1,5}$/.test(text) && Number(text) >= 1 && Number(text) <= 65535
    }

    function confirm() {
        if (portValid)
            window.okay()
    }

    title: qsTr("OSC Manager")
    modality: Qt.ApplicationModal
    visible: false
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: theme.default_bg_color
    width: 550
    height: content.implicitHeight + 32
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onDeleteButton: {
        if (networkList.currentIndex >= 0 && networkModel)
            networkModel.removeRows(networkList.currentIndex, 1)
    }

    MivoTheme { id: theme }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) window.confirm() }
        Keys.onEnterPressed: (event) => { if (!HeldKey.repeated(event)) window.confirm() }
        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) window.close() }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            Text {
                text: qsTr("Application OSC Settings")
                font: theme.heavy_label
                color: theme.light_text_color
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: settingsColumn.implicitHeight + 16
                color: Qt.lighter(window.color, 1.25)

                ColumnLayout {
                    id: settingsColumn
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8

                    CustomCheckbox {
                        id: enableBox
                        objectName: "enableBox"
                        checkboxTextStr: qsTr("Allow incoming OSC connections")
                    }

                    RowLayout {
                        spacing: 8
                        Text {
                            text: qsTr("OSC Listening Port:")
                            font: theme.default_font
                            color: theme.default_text_color
                        }
                        CustomTextInput {
                            id: portInput
                            objectName: "portInput"
                            implicitWidth: 75
                            implicitHeight: 24
                            border.color: window.portValid ? "transparent" : "red"

                            InputMessage {
                                objectName: "portMessage"
                                text: window.portValid ? "" : qsTr("Enter a port from 1 to 65535.")
                            }
                        }
                        Text {
                            text: qsTr("(UDP)")
                            font: theme.default_font
                            color: theme.default_text_color
                        }
                    }

                    RowLayout {
                        spacing: 8
                        Text {
                            text: qsTr("Export QLab OSC Patch File")
                            font: theme.default_font
                            color: theme.default_text_color
                        }
                        FlatButton {
                            objectName: "exportButton"
                            text: qsTr("Export")
                            onClicked: exportDialog.open()
                        }
                    }
                }
            }

            Text {
                text: qsTr("Network Paths")
                font: theme.heavy_label
                color: theme.light_text_color
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: networkColumn.implicitHeight + 16
                color: Qt.lighter(window.color, 1.25)

                ColumnLayout {
                    id: networkColumn
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8

                    CustomTwoColumnListView {
                        id: networkList
                        objectName: "networkList"
                        Layout.fillWidth: true
                        implicitHeight: 200
                    }

                    RowLayout {
                        spacing: 8
                        FlatButton {
                            objectName: "newButton"
                            text: qsTr("New Network")
                            onClicked: {
                                editor.networkName = qsTr("New Network Destination")
                                editor.ipAddress = "127.0.0.1"
                                editor.port = 8000
                                editor.mode = "udp"
                                editor.networkId = ""
                                editor.isEdit = false
                                editor.show()
                            }
                        }
                        FlatButton {
                            objectName: "editButton"
                            text: qsTr("Edit")
                            enabled: networkList.currentIndex >= 0
                            onClicked: {
                                const row = networkList.currentIndex
                                editor.ipAddress = networkModel.dataStr(row, "ipAddress")
                                editor.port = networkModel.dataStr(row, "port")
                                editor.mode = networkModel.dataStr(row, "mode")
                                editor.networkName = networkModel.dataStr(row, "name")
                                editor.networkId = networkModel.dataStr(row, "networkId")
                                editor.isEdit = true
                                editor.show()
                            }
                        }
                        FlatButton {
                            objectName: "deleteButton"
                            text: qsTr("Delete")
                            enabled: networkList.currentIndex >= 0
                            onClicked: window.deleteButton()
                        }
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                FlatButton {
                    objectName: "managerCancelButton"
                    text: qsTr("Cancel")
                    isCancel: true
                    onClicked: window.close()
                }
                FlatButton {
                    objectName: "managerOkButton"
                    text: qsTr("OK")
                    isDefault: true
                    enabled: window.portValid
                    onClicked: window.confirm()
                }
            }
        }
    }

    FolderDialog {
        id: exportDialog
        objectName: "exportDialog"
        currentFolder: window.defaultQLabLocation
        onAccepted: window.exportQLab(selectedFolder.toString())
    }

    NetworkEditWindow {
        id: editor
        objectName: "networkEditor"
        transientParent: window
        onChangeRequest: (ip, port, mode, networkName, networkId) =>
            window.editNetwork(networkList.currentIndex, ip, port, mode, networkName, networkId)
        onCreateRequest: (ip, port, mode, name) => window.createNetwork(ip, port, mode, name)
    }
}
