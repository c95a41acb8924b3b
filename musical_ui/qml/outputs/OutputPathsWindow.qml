import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The show's output paths and the device that plays each on this machine.
Window {
    id: window

    property alias model: pathList.model
    property alias currentIndex: pathList.currentIndex
    property alias showOutputPathTool: pathTool.visible
    property alias deviceList: pathTool.deviceList
    property var titles: ["Name", "Output Device"]
    property int rowHeight: 30
    property var colWidths: [pathList.width / 2, pathList.width / 2]
    property int leftSpacerWidth: 10

    signal newOutputPath()
    signal editOutputPath()
    signal deleteOutputPath()
    signal closeWindow()
    signal createPathRequest(string pathName, string pathDevice)
    signal changePathRequest(string pathName, string pathDevice)

    title: "Output Paths"
    visible: false
    modality: Qt.ApplicationModal
    width: 600
    height: width / 1.618
    color: theme.default_bg_color
    flags: Qt.WindowCloseButtonHint | Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint

    MivoTheme { id: theme }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        // Holds the keys (and hands them on from a focused control): Escape
        // is Close, as in every manager window.
        focus: true

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) window.closeWindow() }

        // The column widths follow the list's width: the header must not feed
        // its own width back into the layout that sizes the list.
        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight

            Row {
                id: header
                Item { width: window.leftSpacerWidth; height: 1 }
                Repeater {
                    model: window.titles
                    Label {
                        required property string modelData
                        required property int index
                        width: window.colWidths[index] - (index === 0 ? window.leftSpacerWidth : 0)
                        text: modelData
                        font.pixelSize: 14
                        color: theme.default_text_header_color
                    }
                }
            }
        }

        ListView {
            id: pathList
            objectName: "pathList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: -1
            highlightMoveDuration: 250
            highlight: Rectangle {
                width: pathList.width
                color: theme.default_selected_color
            }

            Rectangle {
                z: -1
                anchors.fill: parent
                color: Qt.lighter(theme.default_bg_color, 1.25)
            }

            ScrollBar.vertical: CustomScrollBar {
                policy: ScrollBar.AlwaysOn
            }

            delegate: Item {
                id: row
                required property int index
                required property string path_name
                required property string path_device_name
                width: pathList.width
                height: window.rowHeight

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Item { width: window.leftSpacerWidth; height: 1 }
                    Repeater {
                        model: [row.path_name, row.path_device_name]
                        Label {
                            required property string modelData
                            required property int index
                            width: window.colWidths[index] - (index === 0 ? window.leftSpacerWidth : 0)
                            text: modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: theme.default_font
                            color: row.ListView.isCurrentItem ? "white" : theme.default_text_color
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: pathList.currentIndex = row.index
                }
            }
        }

        Label {
            Layout.fillWidth: true
            text: "Output paths are used to name a location on the stage where a sound should be played.\nYou can then map that location to a physical speaker specific to the machine you run it on.\nThe named location will be available everywhere, but the output device must be selected on\neach machine you run.\nThat way, you can practice at different locations and still hear your music and sound effects."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: theme.small_font
            color: theme.default_text_color
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            FlatButton {
                objectName: "newButton"
                text: "New Path"
                onClicked: {
                    pathTool.pathName = ""
                    pathTool.pathDeviceIndex = 0
                    pathTool.isEdit = false
                    pathTool.visible = true
                }
            }
            FlatButton {
                objectName: "editButton"
                text: "Edit"
                enabled: pathList.currentIndex >= 0 && pathList.currentIndex < pathList.count
                onClicked: {
                    pathTool.pathName = window.model.PathName(pathList.currentIndex)
                    pathTool.selectDevice(window.model.PathDeviceName(pathList.currentIndex))
                    pathTool.isEdit = true
                    pathTool.visible = true
                }
            }
            FlatButton {
                objectName: "deleteButton"
                text: "Delete"
                enabled: pathList.currentIndex >= 0 && pathList.currentIndex < pathList.count
                onClicked: window.deleteOutputPath()
            }
            FlatButton {
                objectName: "closeButton"
                text: "Close"
                onClicked: window.closeWindow()
            }
        }
    }

    OutputPathTool {
        id: pathTool
        objectName: "outputPathTool"
        visible: false
        onCreatePathRequest: (pathName, pathDevice) => window.createPathRequest(pathName, pathDevice)
        onChangePathRequest: (pathName, pathDevice) => window.changePathRequest(pathName, pathDevice)
    }
}
