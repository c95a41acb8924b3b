import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A rounded panel of the mixer page with an optional title bar. The owner
// supplies `mainContent` (placed in the content area, as wide as it) and
// `preTitleContent` (placed at the start of the title bar).
Rectangle {
    id: section

    property string toolTipText: ""
    property string title: "Instrumentals"
    property Item mainContent
    property Item preTitleContent

    readonly property int _contentMargin: 15

    radius: 3
    clip: true
    antialiasing: true
    color: theme.default_bg_color_popup
    implicitHeight: (titleBar.visible ? titleBar.height : 0) + contentArea.height

    MivoTheme { id: theme }

    Component.onCompleted: {
        if (preTitleContent) {
            preTitleContent.parent = leadingSlot
            preTitleContent.y = Qt.binding(() => (leadingSlot.height - preTitleContent.height) / 2)
        }
        if (mainContent) {
            mainContent.parent = contentArea
            mainContent.x = Qt.binding(() => section._contentMargin)
            mainContent.y = Qt.binding(() => section._contentMargin)
            mainContent.width = Qt.binding(() => contentArea.width - 2 * section._contentMargin)
        }
    }

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        visible: section.title !== ""
        width: parent.width
        height: titleText.implicitHeight * 1.75
        radius: section.radius
        color: Qt.lighter(theme.default_bg_color_popup, 1.15)

        // Squares off the bottom corners, so only the top ones are rounded.
        Rectangle {
            width: parent.width
            height: parent.radius
            anchors.bottom: parent.bottom
            color: parent.color
        }

        Item {
            id: leadingSlot
            objectName: "leadingSlot"
            x: 5
            width: childrenRect.width
            height: parent.height
        }

        Text {
            id: titleText
            objectName: "titleText"
            x: leadingSlot.x + leadingSlot.width + (leadingSlot.width > 0 ? 10 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            textFormat: Text.PlainText
            color: "white"
            font: theme.default_font

            MouseArea {
                id: titleMouse
                anchors.fill: parent
                hoverEnabled: true
            }

            LazyToolTip {
                target: titleText
                shown: titleMouse.containsMouse && section.toolTipText !== ""
                text: section.toolTipText
            }
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        y: titleBar.visible ? titleBar.height : 0
        width: parent.width
        height: (section.mainContent ? section.mainContent.height : 0) + 2 * section._contentMargin
    }
}
