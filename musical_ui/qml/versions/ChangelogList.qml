import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// One list of changelog versions (version and modification time, or "Damaged"
// for a file a load refuses, "Unreadable" for one whose reading failed) of the
// "Event Log Manager" window. Nothing is selected at first.
Item {
    id: root

    property bool isLocal: true
    property alias model: listView.model
    property alias index: listView.currentIndex
    property var titles: ["Log Version", "Modified"]
    property int rowHeight: 30
    // From the item's own width (set by its parent), never from the list's:
    // the header row would otherwise feed its width back into the layout.
    property var colWidths: [(root.width - 10) * 0.35, (root.width - 10) * 0.65]
    property int leftSpacerWidth: 10
    property alias title: titleLabel.text
    // A line under the list: what is under way, or why the list is as it is.
    property string status: ""
    property bool statusIsProblem: false
    // The error colour of the message windows.
    readonly property color damagedColor: "#FF5757"
    // Why the chosen version's file cannot be read; empty when it can.
    readonly property string selectedProblem: listView.currentItem ? listView.currentItem.problem : ""

    signal listHasFocus(bool isLocal)

    function isSelected() {
        return root.index > -1
    }

    Component.onCompleted: root.index = -1

    MivoTheme { id: theme }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 5
        spacing: 5

        Text {
            id: titleLabel
            Layout.fillWidth: true
            font.pixelSize: 16
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
        }

        Row {
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            clip: true
            spacing: 1
            Item { width: root.leftSpacerWidth; height: 1 }
            Repeater {
                model: root.titles
                Text {
                    required property int index
                    required property string modelData
                    width: root.colWidths[index]
                    text: modelData
                    font.pixelSize: 14
                    font.bold: true
                    color: theme.default_text_header_color
                    textFormat: Text.PlainText
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Qt.lighter(theme.default_bg_color, 1.25)

            ListView {
                id: listView
                objectName: "listView"
                anchors.fill: parent
                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                highlightFollowsCurrentItem: false

                highlight: Rectangle {
                    width: listView.currentItem ? listView.currentItem.width : 0
                    height: listView.currentItem ? listView.currentItem.height : 0
                    y: listView.currentItem ? listView.currentItem.y : 0
                    color: theme.default_selected_color
                    Behavior on y { SmoothedAnimation { duration: 250 } }
                }

                delegate: Item {
                    id: row
                    required property int index
                    required property string version
                    required property string modified
                    required property bool damaged
                    required property string problem
                    readonly property bool current: ListView.isCurrentItem
                    width: listView.width
                    height: root.rowHeight

                    Row {
                        anchors.fill: parent
                        Item { width: root.leftSpacerWidth; height: 1 }
                        Text {
                            objectName: "versionText"
                            width: root.colWidths[0]
                            height: parent.height
                            text: row.version
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            color: row.current ? "white" : theme.default_text_color
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "modifiedText"
                            width: root.colWidths[1]
                            height: parent.height
                            // A file that cannot be read is listed all the same;
                            // choosing it tells why (selectedProblem).
                            text: row.damaged ? "Damaged" : row.problem !== "" ? "Unreadable" : row.modified
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            color: row.problem !== "" ? root.damagedColor
                                : row.current ? "white" : theme.default_text_color
                            textFormat: Text.PlainText
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton
                        onClicked: {
                            listView.currentIndex = row.index
                            root.listHasFocus(root.isLocal)
                        }
                    }

                }

                ScrollBar.vertical: ScrollBar {
                    id: vscroll
                    policy: listView.contentHeight > listView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    visible: listView.contentHeight > listView.height
                    background: Rectangle {
                        implicitWidth: 20
                        color: Qt.lighter(theme.default_bg_color, 0.7)
                    }
                    contentItem: Rectangle {
                        implicitWidth: 6
                        implicitHeight: 100
                        color: vscroll.hovered ? theme.default_bg_color : Qt.lighter(theme.default_bg_color, 0.90)
                        BasicBevel {}
                    }
                }
            }
        }

        Text {
            objectName: "statusText"
            Layout.fillWidth: true
            visible: root.status !== ""
            text: root.status
            font.pixelSize: 13
            color: root.statusIsProblem ? root.damagedColor : theme.default_text_color
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
