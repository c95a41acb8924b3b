import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// The "Playlist" tab: every song with its number and attacca state. Clicking a
// row asks for the song; clicking a state icon asks for the next state.
// Song names come from the show's files: plain text only.
Item {
    id: root

    property alias model: listView.model
    property alias currentIndex: listView.currentIndex
    readonly property int stateColumnWidth: 60
    readonly property int numberColumnWidth: 45
    readonly property int rowHeight: 25
    readonly property int headerHeight: 35

    signal attaccaStateChanged(string song_number)
    signal itemClicked(int index)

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

            Text {
                width: root.numberColumnWidth
                height: parent.height
                text: "#"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                width: root.stateColumnWidth
                height: parent.height
                text: "State"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: theme.default_text_header_color
                font: theme.default_font

                MouseArea {
                    id: stateHeaderArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
                MivoToolTip {
                    text: "Click icons below to change the playback state"
                    delay: 500
                    visible: stateHeaderArea.containsMouse
                }
            }
            Text {
                height: parent.height
                text: "Song Name"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: theme.default_text_header_color
                font: theme.default_font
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
        }
        Rectangle {
            width: parent.width
            height: theme.bevel_width
            color: theme.bevel_light_color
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
            objectName: "songList"
            anchors.fill: parent
            clip: true
            highlightFollowsCurrentItem: false
            preferredHighlightBegin: 0
            preferredHighlightEnd: 80
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: CustomScrollBar {
            }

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
                required property string song_number
                required property var status
                required property string song_name
                width: listView.width
                height: root.rowHeight

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        listView.currentIndex = row.index;
                        root.itemClicked(row.index);
                    }
                }

                Row {
                    anchors.fill: parent

                    Text {
                        width: root.numberColumnWidth
                        height: parent.height
                        text: NumberText.localeDigits(row.song_number, Qt.locale())
                        textFormat: Text.PlainText
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Item {
                        width: root.stateColumnWidth
                        height: parent.height

                        Image {
                            objectName: "stateIcon"
                            anchors.centerIn: parent
                            sourceSize.width: 20
                            sourceSize.height: 20
                            fillMode: Image.PreserveAspectFit
                            source: row.status === "x" ? "qrc:/images/x.svg"
                                  : row.status === "continue" ? "qrc:/images/down.svg"
                                  : "qrc:/images/check.svg"
                        }
                        MouseArea {
                            id: stateArea
                            objectName: "stateArea"
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: root.attaccaStateChanged(row.song_number)
                        }
                        MivoToolTip {
                            delay: 500
                            visible: stateArea.containsMouse
                            text: row.status === "x" ? "Skip song"
                                : row.status === "continue" ? "Auto-play next song (attacca)"
                                : "Play song when cued"
                        }
                    }
                    Text {
                        width: row.width - root.numberColumnWidth - root.stateColumnWidth - 40
                        height: parent.height
                        text: row.song_name
                        textFormat: Text.PlainText
                        color: "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
