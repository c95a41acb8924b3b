import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates an output path or renames and re-maps the selected one.
EditTool {
    id: tool

    property alias pathName: nameInput.text
    property alias pathDevice: deviceInput.currentValue
    property alias pathDeviceIndex: deviceInput.currentIndex
    property var deviceList: ['Speaker 1', 'Speaker 2']

    signal changePathRequest(string pathName, string pathDevice)
    signal createPathRequest(string pathName, string pathDevice)
    signal pathToolClosing()

    function selectDevice(pathDevice) {
        for (let i = 0; i < deviceList.length; ++i) {
            if (deviceList[i] === pathDevice) {
                deviceInput.currentIndex = i
                return
            }
        }
    }

    function confirm() {
        const device = deviceInput.currentIndex >= 0 ? deviceList[deviceInput.currentIndex] : ""
        if (isEdit)
            changePathRequest(nameInput.text, device)
        else
            createPathRequest(nameInput.text, device)
        close()
    }

    title: isEdit ? "Edit Output Path" : "Create Output Path"
    width: 250
    height: 250
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: pathToolClosing()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 15
        anchors.bottomMargin: 10
        spacing: 8

        // From the name field or the device box: Escape is Cancel, as in the
        // edit tools.
        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) tool.close() }

        Label {
            text: "Output Path Name"
            color: theme.default_text_color
            font: theme.default_font
        }
        RecessedTextInput {
            id: nameInput
            objectName: "pathNameInput"
            Layout.fillWidth: true
            Component.onCompleted: forceActiveFocus()
        }
        Label {
            text: "Output Device"
            color: theme.default_text_color
            font: theme.default_font
        }
        CustomComboBox {
            id: deviceInput
            objectName: "pathDeviceInput"
            Layout.fillWidth: true
            implicitHeight: 25
            model: tool.deviceList
        }
        Item { Layout.fillHeight: true }
        StandardEditButtons {
            objectName: "editButtons"
            Layout.fillWidth: true
            onOkayClicked: tool.confirm()
            onCancelClicked: tool.close()
        }
    }
}
