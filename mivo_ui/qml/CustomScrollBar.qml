import QtQuick
import QtQuick.Controls

// The always-visible 20-pixel scroll bar of the program's lists. The scroll
// bar itself sizes and places the handle.
ScrollBar {
    id: vscroll

    policy: ScrollBar.AlwaysOn

    MivoTheme { id: theme }

    background: Rectangle {
        implicitWidth: 20
        implicitHeight: vscroll.height
        color: Qt.lighter(theme.default_bg_color, 0.7)
    }

    contentItem: Rectangle {
        color: vscroll.hovered ? theme.default_selected_color : theme.lighter_bg_color_popup

        BasicBevel {
        }
    }
}
