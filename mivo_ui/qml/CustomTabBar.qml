import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The bevelled tab strip above the edit panel's lists. The tabs given as
// children go into the inner TabBar; the rest of the strip is filled with the
// unselected colour. A bottom bevel line runs under everything except the
// selected tab, which stays open towards the panel below.
Item {
    id: control

    default property alias contents: tabBar.contentData
    property alias currentIndex: tabBar.currentIndex

    implicitHeight: Math.floor(row.implicitHeight)

    MivoTheme { id: theme }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabBar
            objectName: "tabBar"
            currentIndex: 4
            spacing: 0
            Layout.fillHeight: true
            font: theme.default_font
            background: Rectangle {
                color: theme.default_bg_unselected_color
            }
        }

        Rectangle {
            objectName: "filler"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: tabBar.implicitHeight
            color: Qt.darker(theme.default_bg_unselected_color, 1.0)

            Column {
                anchors.bottom: parent.bottom
                width: parent.width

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
        }
    }

    Rectangle {
        objectName: "leftBottomLine"
        z: 10
        x: 0
        y: control.height - height
        width: tabBar.currentItem ? tabBar.currentItem.x : 0
        height: 1
        color: theme.bevel_light_color
    }

    Rectangle {
        objectName: "rightBottomLine"
        z: 10
        x: tabBar.currentItem ? tabBar.currentItem.x + tabBar.currentItem.width : 0
        y: control.height - height
        width: tabBar.currentItem
               ? tabBar.contentWidth - tabBar.currentItem.x - tabBar.currentItem.width + 1 : 0
        height: 1
        color: theme.bevel_light_color
    }
}
