import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// A bevelled panel tab with an icon recoloured by its state. Its width is
// measured with the plain theme font, so it keeps its width when selected
// (bold).
TabButton {
    id: control

    property bool isSelected: TabBar.tabBar !== null && TabBar.tabBar.currentIndex === TabBar.index
    property url source: ""
    property bool showHoverEffect: false
    property alias toolTip: toolTip
    property real iconScale: 1.0
    property color selectedColor: "transparent"
    property color hoverColor: "dimgray"

    text: qsTr("Tab")
    font.bold: isSelected
    width: Math.floor(1.3 * contentItem.implicitWidth)

    MivoTheme { id: theme }

    TextMetrics {
        id: plainMetrics
        font: theme.default_font
        text: control.text
    }

    MivoToolTip {
        id: toolTip
        delay: 500
        visible: control.hovered && text !== ""
    }

    contentItem: Item {
        implicitHeight: Math.floor(1.5 * label.implicitHeight)
        implicitWidth: Math.floor(tabIcon.width + 1.2 * plainMetrics.advanceWidth)

        RowLayout {
            anchors.fill: parent

            Item {
                Layout.fillWidth: true
            }

            Image {
                id: tabIcon
                objectName: "icon"
                // The colour every visible pixel of the icon is painted in.
                readonly property color overlayColor: !control.enabled ? "dimgray"
                                                    : (control.isSelected ? "white" : "gray")
                source: control.source
                sourceSize.height: label.implicitHeight * 0.8 * control.iconScale
                Layout.alignment: Qt.AlignVCenter
                // Qt's software renderer draws no shader effect: there the icon
                // shows in its own colours rather than not at all.
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.smooth: true
                layer.effect: ColorOverlay {
                    color: tabIcon.overlayColor
                }
            }

            Text {
                id: label
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: control.isSelected ? theme.tab_selected_text_color : theme.default_text_header_color
            }

            Item {
                Layout.fillWidth: true
            }
        }
    }

    background: Rectangle {
        color: control.showHoverEffect && control.hovered ? theme.default_bg_hover_color
             : control.isSelected ? theme.default_bg_color
             : theme.default_bg_unselected_color

        Rectangle {
            objectName: "topStripe"
            anchors.top: parent.top
            width: parent.width
            height: 3
            visible: control.isSelected || control.hovered
            color: control.showHoverEffect && control.hovered && control.isSelected ? "white"
                 : control.isSelected ? control.selectedColor
                 : control.showHoverEffect && control.hovered ? control.hoverColor
                 : "transparent"
        }

        Column {
            objectName: "bottomLines"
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
            hide_bottom: true
        }
    }
}
