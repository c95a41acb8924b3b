import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 500
    height: 400

    MivoTheme { id: theme }

    MivoCustomMenu {
        id: appMenu
        Action { id: undoAction; text: "Undo"; shortcut: "Ctrl+Z" }
        Action { text: "Disabled"; enabled: false }
        MivoCustomMenuSeparator { id: separator }
        MivoCustomMenu {
            title: "View"
            Action { text: "Zoom" }
        }
    }

    CustomContextMenu {
        id: fadeMenu
        MenuItem { padding: 6; contentItem: Item { implicitWidth: 80 } }
        MenuItem { padding: 6; contentItem: Item { implicitWidth: 120 } }
    }

    Component {
        id: wideEntry
        MenuItem { padding: 4; contentItem: Item { implicitWidth: 200 } }
    }

    TestCase {
        name: "Menus"
        when: windowShown

        function test_shortcutNotation_data() {
            return [
                { tag: "windows chord", os: "windows", shortcut: "Ctrl+Shift+z", shown: "Ctrl+Shift+Z" },
                { tag: "windows space", os: "windows", shortcut: "Shift+ ", shown: "Shift+Space" },
                { tag: "windows right", os: "windows", shortcut: "Right", shown: "Right Arrow" },
                { tag: "windows backspace", os: "windows", shortcut: "Backspace", shown: "Backspace" },
                { tag: "windows alt", os: "windows", shortcut: "Alt+x", shown: "Alt+X" },
                { tag: "windows cmd", os: "windows", shortcut: "Cmd+Q", shown: "INVALID+Q" },
                { tag: "windows empty", os: "windows", shortcut: "", shown: "" },
                { tag: "osx cmd", os: "osx", shortcut: "Cmd+Q", shown: "⌘Q" },
                { tag: "osx chord", os: "osx", shortcut: "Ctrl+Shift+z", shown: "^⇧Z" },
                { tag: "osx alt backspace", os: "osx", shortcut: "Alt+Backspace", shown: "⌥⌫" },
                { tag: "osx space", os: "osx", shortcut: "Shift+ ", shown: "⇧Space" },
                { tag: "osx right", os: "osx", shortcut: "Right", shown: "▶" },
                { tag: "osx upper-case name", os: "OSX", shortcut: "Cmd+Q", shown: "⌘Q" },
                { tag: "osx empty", os: "osx", shortcut: "", shown: "" },
                // Every other platform spells shortcuts the Windows way.
                { tag: "linux chord", os: "linux", shortcut: "Ctrl+Shift+z", shown: "Ctrl+Shift+Z" },
                { tag: "linux right", os: "linux", shortcut: "Right", shown: "Right Arrow" },
                { tag: "unknown", os: "haiku", shortcut: "Alt+ ", shown: "Alt+Space" },
            ]
        }

        function test_shortcutNotation(data) {
            compare(appMenu.formatShortCutAsNativeString(data.shortcut, data.os), data.shown)
        }

        function test_shortcutNotationDefaultsToThisPlatform() {
            compare(appMenu.formatShortCutAsNativeString("Ctrl+Shift+z"),
                    appMenu.formatShortCutAsNativeString("Ctrl+Shift+z", Qt.platform.os))
            compare(appMenu.formatShortCutAsNativeString(undefined), "")
        }

        function test_entriesShowShortcutsButSubmenusAnArrow() {
            appMenu.open()
            tryCompare(appMenu, "opened", true)
            const undoEntry = appMenu.itemAt(0)
            compare(findChild(undoEntry, "entryText").text, "Undo")
            const shortcut = findChild(undoEntry, "shortcutText")
            verify(shortcut.visible)
            compare(shortcut.text, appMenu.formatShortCutAsNativeString("Ctrl+Z"))
            verify(!findChild(undoEntry, "submenuArrow").visible)
            compare(undoEntry.height, 40)

            compare(String(findChild(appMenu.itemAt(1), "entryText").color), "#5d5d5d")
            compare(String(findChild(undoEntry, "entryText").color), "#e8e8e8")

            const viewEntry = appMenu.itemAt(3)
            compare(findChild(viewEntry, "entryText").text, "View")
            verify(findChild(viewEntry, "submenuArrow").visible)
            verify(!findChild(viewEntry, "shortcutText").visible)

            compare(String(undoEntry.background.color), "#2e2e2e")
            undoEntry.highlighted = true
            compare(String(undoEntry.background.color), "#363636")
            appMenu.close()
        }

        function test_separatorIsALineOnAnEightPixelBand() {
            compare(separator.background.implicitHeight, 8)
            compare(String(separator.background.color), "#2e2e2e")
            compare(separator.contentItem.implicitHeight, 1)
            compare(String(separator.contentItem.color), "#3c3c3c")
        }

        function test_contextMenuIsAsWideAsItsWidestEntry() {
            compare(fadeMenu.width, 120 + 2 * 6 + 20)
            const entry = createTemporaryObject(wideEntry, root)
            fadeMenu.addItem(entry)
            compare(fadeMenu.width, 200 + 2 * 6 + 20)
            fadeMenu.removeItem(entry)
            compare(fadeMenu.width, 152)
        }
    }
}
