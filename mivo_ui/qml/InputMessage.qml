import QtQuick
import QtQuick.Controls
import QtQuick.Window

// Says why a field refused what was typed into it, over the field, until its
// user clears `text` (the empty text hides it). It floats, so that the fixed
// size of a tool window need not make room for it.
ToolTip {
    id: message

    // The widest it grows before it wraps.
    property int maximumWidth: 260

    delay: 0
    timeout: -1
    visible: text !== ""
    closePolicy: Popup.NoAutoClose
    // Within the window, whose edges a pop-up keeps to.
    width: Math.min(implicitWidth, maximumWidth, parent && parent.Window.width > 0 ? parent.Window.width - 12 : maximumWidth)

    MivoTheme { id: theme }

    contentItem: Text {
        text: message.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: theme.small_font
        color: theme.light_text_color
    }

    background: Rectangle {
        color: Qt.darker(theme.caesuraColor, 2.5)
        border.color: theme.caesuraColor
        border.width: 1
    }
}
