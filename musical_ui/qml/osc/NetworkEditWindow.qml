import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// Creates or edits one OSC destination. OK is refused while the port is not a
// whole number from 1 to 65535.
Window {
    id: window

    property bool isEdit: false
    property alias networkName: nameInput.text
    property alias ipAddress: ipInput.text
    property string mode: "udp"
    property int port: 5501
    property string networkId: ""
    readonly property bool portValid: /^[0-9]{1,5}$/.test(portInput.text)
        && Number(portInput.text) >= 1 && Number(portInput.text) <= 65535

    signal changeRequest(string ip, int port, string mode, string networkName, string networkId)
    signal createRequest(string ip, int port, string mode, string name)

    function accept() {
        if (!portValid)
            return
        if (isEdit)
            window.changeRequest(ipInput.text, Number(portInput.text), mode, nameInput.text, networkId)
        else
            window.createRequest(ipInput.text, Number(portInput.text), mode, nameInput.text)
        window.close()
    }

    title: isEdit ? qsTr("Edit Network Destination") : qsTr("Create Network Destination")
    modality: Qt.ApplicationModal
    visible: false
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: theme.default_bg_color
    width: content.implicitWidth + 32
    height: content.implicitHeight + 32

    onVisibleChanged: {
        if (visible) {
            portInput.text = String(port)
            nameInput.forceActiveFocus()
        }
    }
    onPortChanged: portInput.text = String(port)

    MivoTheme { id: theme }

    Item {
        anchors.fill: parent
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) window.accept() }
        Keys.onEnterPressed: (event) => { if (!HeldKey.repeated(event)) window.accept() }
        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) window.close() }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            GridLayout {
                columns: 2
                columnSpacing: 12
                rowSpacing: 8

                Text {
                    text: qsTr("Display Name")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomTextInput {
                    id: nameInput
                    objectName: "nameInput"
                    implicitWidth: 200
                    implicitHeight: 24
                    text: "Network"
                }
                Text {
                    text: qsTr("Destination IP Address")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomTextInput {
                    id: ipInput
                    objectName: "ipInput"
                    implicitWidth: 125
                    implicitHeight: 24
                    text: "127.0.0.1"
                }
                Text {
                    text: qsTr("Port")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomTextInput {
                    id: portInput
                    objectName: "portInput"
                    implicitWidth: 60
                    implicitHeight: 24
                    text: String(window.port)
                    border.color: window.portValid ? "transparent" : "red"

                    InputMessage {
                        objectName: "portMessage"
                        text: window.portValid ? "" : qsTr("Enter a port from 1 to 65535.")
                    }
                }
                Text {
                    text: qsTr("Mode")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    objectName: "modeBox"
                    implicitWidth: 100
                    implicitHeight: 24
                    textRole: "text"
                    valueRole: "value"
                    model: [{ text: "UDP", value: "udp" }]
                    onEnterPressed: window.accept()
                }
            }

            StandardEditButtons {
                id: buttons
                objectName: "editButtons"
                Layout.fillWidth: true
                okButton.enabled: window.portValid
                onOkayClicked: window.accept()
                onCancelClicked: window.close()
            }
        }
    }
}
