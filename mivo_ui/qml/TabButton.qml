import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// An older image-and-label tab. `TabButton` below is Qt Quick Controls' type:
// the document's explicit imports come before its own folder.
TabButton {
    id: control

    property bool isSelected: TabBar.tabBar !== null && TabBar.tabBar.currentIndex === TabBar.index
    property int imageMargin: 5
    property url source: ""
    property color overlayColor

    text: qsTr("Tab")
    font.bold: true
    width: 1.2 * implicitWidth

    MivoTheme { id: theme }

    contentItem: Item {
        implicitHeight: label.implicitHeight
        implicitWidth: label.implicitWidth + tabIcon.width + control.imageMargin

        Image {
            id: tabIcon
            anchors.verticalCenter: parent.verticalCenter
            source: control.source
            sourceSize.height: 0.8 * label.implicitHeight
            // Qt's software renderer draws no shader effect: there a disabled
            // icon keeps its colours rather than vanishing.
            layer.enabled: !control.enabled && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ColorOverlay {
                color: "gray"
            }
        }

        Text {
            id: label
            x: tabIcon.width + control.imageMargin
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.isSelected ? theme.tab_selected_text_color : theme.default_text_header_color
        }
    }

    background: Rectangle {
        color: control.hovered ? theme.default_bg_hover_color
             : control.isSelected ? theme.default_bg_color
             : theme.default_bg_unselected_color

        Column {
            anchors.bottom: parent.bottom
            width: parent.width
            visible: !control.isSelected

            Rectangle {
                width: parent.width
                height: 1
                color: theme.bevel_dark_color
            }
            Rectangle {
                width: parent.width
                height: 1
                color: theme.bevel_light_color
            }
        }

        BasicBevel {
        }
    }
}
