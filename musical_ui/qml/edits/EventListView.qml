import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// The "Event List" tab: the song's changelog events with an icon, where each
// starts and ends, its kind and a short value. A click picks an event, a
// double-click edits it (OSC cues only while OSC is on). Values come from
// changelogs: plain text only.
Item {
    id: root

    property alias model: listView.model
    property alias currentIndex: listView.currentIndex
    property bool enableOsc: true
    property var headerNames: ["", "In", "Out", "Type", "Value"]
    property var headerWidths: [0.07, 0.22, 0.22, 0.19, 0.3]
    property real headerBarWidth: listView.width - scrollBar.width - 10
    readonly property int rowHeight: 25
    readonly property int headerHeight: 35

    signal currentItemChanged(int index)
    signal editSelectedItem()

    function getSourceImage(type) {
        switch (type) {
        case "Caesura": return "qrc:/images/caesura.svg";
        case "Click": return "qrc:/images/click_event.svg";
        case "Cut": return "qrc:/images/cut.svg";
        case "Fermata":
        case "Skip": return "qrc:/images/fermata_event.svg";
        case "Repeat": return "qrc:/images/repeat_event.svg";
        case "Tempo":
        case "TempoScale": return "qrc:/images/tempo_event.svg";
        case "Vamp": return "qrc:/images/vamp_event.svg";
        case "Transpose": return "qrc:/images/transpose_event.svg";
        case "Sfx": return "qrc:/images/sfx.svg";
        case "Ambient Sfx": return "qrc:/images/ambient_audio_event.svg";
        case "OSC": return "qrc:/images/lan.svg";
        default: return "";
        }
    }

    function columnWidth(column) {
        return Math.floor(root.headerWidths[column] * root.headerBarWidth);
    }

    MivoTheme {
        id: theme
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.headerHeight
        color: theme.default_bg_color

        Row {
            anchors.fill: parent

            Repeater {
                model: root.headerNames

                Text {
                    required property int index
                    required property string modelData
                    width: root.columnWidth(index)
                    height: header.height
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    color: theme.default_text_header_color
                    font: theme.default_font
                }
            }
        }
    }

    Column {
        id: bevels
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        Rectangle {
            width: parent.width
            height: theme.bevel_width
            color: theme.bevel_dark_color
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.ArrowCursor
            }
        }
        Rectangle {
            width: parent.width
            height: theme.bevel_width
            color: theme.bevel_light_color
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.ArrowCursor
            }
        }
    }

    Rectangle {
        anchors.top: bevels.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: theme.default_bg_color

        ListView {
            id: listView
            objectName: "eventList"
            anchors.fill: parent
            clip: true
            currentIndex: -1
            highlightFollowsCurrentItem: false
            preferredHighlightBegin: 0
            preferredHighlightEnd: 80
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: CustomScrollBar {
                id: scrollBar
            }

            onCurrentItemChanged: root.currentItemChanged(currentIndex)

            highlight: Rectangle {
                width: listView.currentItem ? listView.currentItem.width : 0
                height: listView.currentItem ? listView.currentItem.height : 0
                color: theme.default_selected_color
                y: listView.currentItem ? listView.currentItem.y : 0
                Behavior on y {
                    SmoothedAnimation {
                        duration: 250
                    }
                }
            }

            delegate: Item {
                id: row
                required property int index
                required property string inbeat
                required property string out
                required property string type
                required property string count
                width: listView.width - scrollBar.width
                height: root.rowHeight

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        listView.currentIndex = row.index;
                        root.currentItemChanged(row.index);
                    }
                    onDoubleClicked: {
                        if (row.type === "OSC" && !root.enableOsc)
                            return;
                        root.editSelectedItem();
                    }
                }

                Row {
                    anchors.fill: parent

                    Item {
                        width: root.columnWidth(0)
                        height: parent.height

                        Image {
                            objectName: "typeIcon"
                            anchors.centerIn: parent
                            width: inText.contentHeight
                            height: inText.contentHeight
                            sourceSize.width: 32
                            sourceSize.height: 32
                            fillMode: Image.PreserveAspectFit
                            source: root.getSourceImage(row.type)
                        }
                    }
                    Text {
                        id: inText
                        width: root.columnWidth(1)
                        height: parent.height
                        text: row.inbeat
                        textFormat: Text.PlainText
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        width: root.columnWidth(2)
                        height: parent.height
                        text: row.out
                        textFormat: Text.PlainText
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        width: root.columnWidth(3)
                        height: parent.height
                        text: row.type
                        textFormat: Text.PlainText
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        objectName: "valueText"
                        width: root.columnWidth(4) - scrollBar.width
                        height: parent.height
                        text: row.count
                        textFormat: Text.PlainText
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
