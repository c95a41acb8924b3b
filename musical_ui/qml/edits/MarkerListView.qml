import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// The "Marker List" tab: the song's markers with their bars. The marker the
// playhead passed is shaded; a click picks a marker, a double-click edits it.
// Marker names come from changelogs: plain text only.
Item {
    id: root

    property alias model: listView.model
    property alias currentIndex: listView.currentIndex
    property int passedIndex: -1
    property int marker_loc_col_width: 100
    readonly property int rowHeight: 25
    readonly property int headerHeight: 35

    signal currentItemChanged(int index)
    signal editSelectedItem()
    signal itemClicked()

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
            anchors.leftMargin: 10

            Text {
                width: parent.width - root.marker_loc_col_width
                height: parent.height
                text: "Marker Name"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                width: root.marker_loc_col_width
                height: parent.height
                text: "Location"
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
            objectName: "markerList"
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
                color: Qt.lighter(theme.default_selected_color, 1.1)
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
                required property string name
                required property string location
                width: listView.width - scrollBar.width
                height: root.rowHeight

                Rectangle {
                    objectName: "passedShade"
                    anchors.fill: parent
                    color: row.index === root.passedIndex && row.index !== listView.currentIndex
                        ? Qt.darker(theme.default_selected_color, 1.3) : "transparent"
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        listView.currentIndex = row.index;
                        root.itemClicked();
                        root.currentItemChanged(listView.currentIndex);
                    }
                    onDoubleClicked: root.editSelectedItem()
                }

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 10

                    Text {
                        id: nameText
                        width: parent.width - root.marker_loc_col_width
                        height: parent.height
                        text: row.name
                        textFormat: Text.PlainText
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter

                        HoverHandler {
                            id: nameHover
                        }
                        MivoToolTip {
                            text: row.name
                            delay: 1000
                            timeout: 5000
                            visible: nameHover.hovered && nameText.truncated
                        }
                    }
                    Text {
                        id: locationText
                        width: root.marker_loc_col_width
                        height: parent.height
                        text: row.location
                        textFormat: Text.PlainText
                        color: "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter

                        HoverHandler {
                            id: locationHover
                        }
                        MivoToolTip {
                            text: row.location
                            delay: 1000
                            timeout: 5000
                            visible: locationHover.hovered && locationText.truncated
                        }
                    }
                }
            }
        }
    }
}
