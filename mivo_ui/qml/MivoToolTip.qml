import QtQuick
import QtQuick.Controls

// The themed tool tip. It sets no delay, time-out or visibility: each control
// binds those itself.
ToolTip {
    id: control

    text: ""

    MivoTheme { id: theme }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: theme.default_font
        color: theme.light_text_color
    }

    background: Rectangle {
        color: theme.lighter_bg_color_popup
        border.color: theme.light_border_color
        border.width: 1
    }
}
