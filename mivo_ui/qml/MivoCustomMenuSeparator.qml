import QtQuick
import QtQuick.Controls

// A line across an 8-pixel band of the menu colour.
MenuSeparator {
    MivoTheme { id: theme }

    contentItem: Rectangle {
        implicitHeight: 1
        color: theme.light_border_color
    }

    background: Rectangle {
        implicitHeight: 8
        color: theme.lighter_bg_color_popup
    }
}
