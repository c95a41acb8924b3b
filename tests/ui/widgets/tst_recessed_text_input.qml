import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 300
    height: 200

    Column {
        x: 10
        y: 10
        spacing: 10
        RecessedTextInput { id: input; width: 200; text: "Verse two" }
        RecessedTextInput { id: other; width: 200 }
    }

    TestCase {
        name: "RecessedTextInput"
        when: windowShown

        function init() {
            input.text = "Verse two"
            input.editable = true
            root.forceActiveFocus()
        }

        function test_focusSelectsAllText() {
            input.forceActiveFocus()
            verify(input.field.activeFocus)
            compare(input.field.selectedText, "Verse two")
            verify(findChild(input, "focusRing").visible)
            keyClick(Qt.Key_Tab)
            verify(other.field.activeFocus)
            verify(!findChild(input, "focusRing").visible)
        }

        // A text longer than the field shows its start when the field takes the
        // focus, still all selected.
        function test_longTextShowsItsStart() {
            const name = "Reprise of the opening number, second ending, with the bows after it"
            input.text = name
            input.forceActiveFocus()
            compare(input.field.selectedText, name)
            compare(input.field.positionAt(1, input.field.height / 2), 0)
        }

        function test_contextMenuActsOnTheSelection() {
            const menu = findChild(input, "contextMenu")
            input.forceActiveFocus()
            mouseClick(input, 20, input.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            compare([menu.x, menu.y], [0, 0])
            // The menu takes the focus; the selection stays for Copy and Cut.
            compare(input.field.selectedText, "Verse two")
            verify(menu.itemAt(0).enabled)
            verify(menu.itemAt(1).enabled)
            mouseClick(menu.itemAt(1))
            tryCompare(menu, "visible", false)
            compare(input.text, "")

            mouseClick(input, 20, input.height / 2, Qt.RightButton)
            tryCompare(menu, "opened", true)
            verify(!menu.itemAt(0).enabled)
            verify(!menu.itemAt(1).enabled)
            verify(menu.itemAt(2).enabled)
            mouseClick(menu.itemAt(2))
            tryCompare(menu, "visible", false)
            compare(input.text, "Verse two")
        }

        function test_backgroundFollowsEditable() {
            compare(String(input.backgroundColor), "#282828")
            input.editable = false
            compare(String(input.backgroundColor), "#202020")
            verify(!input.field.enabled)
        }
    }
}
