import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dark application menu. Entries are Actions, nested MivoCustomMenus and
// MivoCustomMenuSeparators; each action entry shows its shortcut in the
// platform's notation.
Menu {
    id: menu

    property string backgroundColor: String(theme.lighter_bg_color_popup)

    // As wide as its widest entry (text and shortcut), never narrower than the
    // style's menu: an entry is never cut off.
    width: {
        let widest = implicitWidth
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }

    // Shortcut text in the notation of `platform` (Qt.platform.os when not
    // given): macOS symbols on "osx", the Windows spelling everywhere else.
    function formatShortCutAsNativeString(shortcut, platform) {
        if (shortcut === undefined || shortcut === null)
            return ""
        let text = String(shortcut)
        if (text === "")
            return ""
        const os = String(platform === undefined ? Qt.platform.os : platform).toLowerCase()
        text = text.toUpperCase()
        if (os === "osx") {
            return text.replace(/CMD/g, "⌘")
                       .replace(/CTRL/g, "^")
                       .replace(/SHIFT/g, "⇧")
                       .replace(/BACKSPACE/g, "⌫")
                       .replace(/ALT/g, "⌥")
                       .replace(/\+/g, "")
                       .replace(/ /g, "Space")
                       .replace(/RIGHT/g, "▶")
        }
        return text.replace(/CMD/g, "INVALID")
                   .replace(/CTRL/g, "Ctrl")
                   .replace(/SHIFT/g, "Shift")
                   .replace(/ALT/g, "Alt")
                   .replace(/BACKSPACE/g, "Backspace")
                   .replace(/ /g, "Space")
                   .replace(/RIGHT/g, "Right Arrow")
    }

    MivoTheme { id: theme }

    delegate: MenuItem {
        id: menuItem

        implicitHeight: 40

        arrow: Canvas {
            objectName: "submenuArrow"
            x: menuItem.width - width
            implicitWidth: 40
            implicitHeight: 40
            visible: menuItem.subMenu !== null
            onPaint: {
                const ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                ctx.fillStyle = lit ? "#ffffff" : "#AAAAAA"
                ctx.beginPath()
                ctx.moveTo(15, 15)
                ctx.lineTo(width - 15, height / 2)
                ctx.lineTo(15, height - 15)
                ctx.closePath()
                ctx.fill()
            }
            // Repaint when the entry is highlighted or left, so the arrow follows.
            readonly property bool lit: menuItem.highlighted
            onLitChanged: requestPaint()
        }

        contentItem: RowLayout {
            Text {
                objectName: "entryText"
                Layout.fillWidth: true
                text: menuItem.text
                textFormat: Text.PlainText
                font.pixelSize: theme.default_font.pixelSize
                color: menuItem.enabled ? theme.light_text_color : Qt.darker(theme.light_text_color, 2.5)
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            Text {
                objectName: "shortcutText"
                visible: menuItem.subMenu === null
                text: menuItem.action && menuItem.action.shortcut
                      ? menu.formatShortCutAsNativeString(menuItem.action.shortcut) : ""
                textFormat: Text.PlainText
                font.pixelSize: theme.default_font.pixelSize
                color: Qt.darker(theme.light_text_color, 2.5)
            }

            Item {
            }
        }

        background: Rectangle {
            implicitHeight: 40
            color: menuItem.highlighted ? theme.default_selected_color : menu.backgroundColor
        }
    }
}
