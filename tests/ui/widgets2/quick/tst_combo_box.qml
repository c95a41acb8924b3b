import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 400
    height: 300

    MivoTheme { id: theme }

    ListModel {
        id: outputs
        ListElement { name: "Main"; path: 0 }
        ListElement { name: "Monitor"; path: 1 }
        ListElement { name: "Stage left"; path: 2 }
    }

    CustomComboBox {
        id: combo
        x: 10
        y: 10
        width: 150
        model: ["one", "two", "three", "four", "five"]
    }

    CustomComboBox {
        id: lowCombo
        x: 200
        y: 240
        width: 150
        model: ["a", "b", "c", "d", "e"]
    }

    CustomComboBox {
        id: tallCombo
        x: 200
        y: 100
        width: 150
        minimumPopupWidth: 190
        model: 20
    }

    CustomComboBox {
        id: shapes
        x: 10
        y: 60
        width: 150
    }

    // Window-wide shortcuts on keys the box uses, as the main window has them.
    property var shortcutKeys: []
    Repeater {
        model: ["Space", "Up", "Return", ",", "T"]
        Item {
            Shortcut {
                sequence: modelData
                onActivated: root.shortcutKeys.push(modelData)
            }
        }
    }

    SignalSpy { id: activations; target: combo; signalName: "activated" }
    SignalSpy { id: enters; target: combo; signalName: "enterPressed" }

    TestCase {
        name: "CustomComboBox"
        when: windowShown

        function list(box) { return box.choiceList }

        function rowTexts(box) {
            box.choices.open()
            tryCompare(box.choices, "opened", true)
            const texts = []
            for (let i = 0; i < box.count; ++i)
                texts.push(findChild(list(box).itemAtIndex(i), "rowText").text)
            box.choices.close()
            tryCompare(box.choices, "visible", false)
            return texts
        }

        function openWithSpace() {
            combo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(combo.choices, "opened", true)
        }

        function init() {
            combo.currentIndex = 0
            combo.choices.close()
            tryCompare(combo.choices, "visible", false)
            activations.clear()
            enters.clear()
            // Rows under a resting mouse would take the list's row on hover.
            mouseMove(root, 2, root.height - 2)
            root.forceActiveFocus()
        }

        function test_closedBoxKeys() {
            combo.currentIndex = 2
            combo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(combo.currentIndex, 2)
            verify(!combo.choices.visible)

            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(enters.count, 2)
            compare(activations.count, 0)
            verify(!combo.choices.visible)

            keyClick(Qt.Key_Space)
            tryCompare(combo.choices, "opened", true)
            compare(list(combo).currentIndex, 2)
            compare(activations.count, 0)
        }

        // The keys the focused box uses are its, before the window's shortcuts;
        // with the focus elsewhere the shortcuts run.
        function test_theFocusedBoxTakesItsKeysBeforeTheShortcuts() {
            root.shortcutKeys = []
            combo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_T)
            compare(combo.currentIndex, 1)
            keyClick(Qt.Key_Comma)
            // The open list starts a new search.
            keyClick(Qt.Key_Space)
            tryCompare(combo.choices, "opened", true)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            tryCompare(combo.choices, "visible", false)
            compare(combo.currentIndex, 0)
            compare(root.shortcutKeys, [])

            root.forceActiveFocus()
            for (const key of [Qt.Key_Space, Qt.Key_Up, Qt.Key_Return, Qt.Key_Comma])
                keyClick(key)
            compare(root.shortcutKeys, ["Space", "Up", "Return", ","])
            verify(!combo.choices.visible)
        }

        function test_openListKeysStopAtTheEnds() {
            openWithSpace()
            keyClick(Qt.Key_Up)
            compare(list(combo).currentIndex, 0)
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Down)
            compare(list(combo).currentIndex, 4)
            verify(combo.comboControl.arrowSelection)
            compare(combo.currentIndex, 0)

            keyClick(Qt.Key_Return)
            tryCompare(combo.choices, "visible", false)
            compare(combo.currentIndex, 4)
            compare(activations.count, 1)
            compare(activations.signalArguments[0][0], 4)
            compare(combo.displayText, "five")
        }

        function test_enterOnTheCurrentRowStillActivates() {
            combo.currentIndex = 3
            openWithSpace()
            keyClick(Qt.Key_Enter)
            tryCompare(combo.choices, "visible", false)
            compare(combo.currentIndex, 3)
            compare(activations.count, 1)
            compare(activations.signalArguments[0][0], 3)
            compare(enters.count, 0)
        }

        function test_spaceAdoptsTheRowWithoutActivated() {
            openWithSpace()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            tryCompare(combo.choices, "visible", false)
            compare(combo.currentIndex, 2)
            compare(activations.count, 0)
        }

        function test_activatedComesOnlyFromTheUser() {
            combo.currentIndex = 1
            combo.currentIndex = 4
            compare(activations.count, 0)

            mouseClick(combo)
            tryCompare(combo.choices, "opened", true)
            const row = list(combo).itemAtIndex(2)
            mouseMove(row, 20, row.height / 2)
            verify(!combo.comboControl.arrowSelection)
            mouseClick(row, 20, row.height / 2)
            tryCompare(combo.choices, "visible", false)
            compare(combo.currentIndex, 2)
            compare(activations.count, 1)
            compare(activations.signalArguments[0][0], 2)
        }

        // Typing in the open list moves its row; Return takes that row.
        function test_typingInTheOpenListChoosesTheRowReturnTakes() {
            tallCombo.currentIndex = 0
            tallCombo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(tallCombo.choices, "opened", true)
            keyClick(Qt.Key_7)
            compare(list(tallCombo).currentIndex, 7)
            keyClick(Qt.Key_Return)
            tryCompare(tallCombo.choices, "visible", false)
            compare(tallCombo.currentIndex, 7)
            compare(tallCombo.displayText, "7")
        }

        // Characters typed in quick succession make one text: "1", "2" finds 12.
        function test_typedCharactersMakeOneText() {
            tallCombo.currentIndex = 0
            tallCombo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(tallCombo.choices, "opened", true)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            compare(list(tallCombo).currentIndex, 12)
            keyClick(Qt.Key_Return)
            tryCompare(tallCombo.choices, "visible", false)
            compare(tallCombo.currentIndex, 12)
        }

        // A closed box takes the row typed as a user's choice.
        function test_typingInAClosedBoxChooses() {
            combo.comboControl.forceActiveFocus()
            keyClick(Qt.Key_T)
            compare(combo.currentIndex, 1)
            compare(activations.count, 1)
            compare(activations.signalArguments[0][0], 1)
            keyClick(Qt.Key_X)
            compare(combo.currentIndex, 1)
            compare(activations.count, 1)
            verify(!combo.choices.visible)
        }

        function test_rowColours() {
            combo.currentIndex = 1
            openWithSpace()
            const current = findChild(list(combo).itemAtIndex(1), "rowBackground")
            const other = findChild(list(combo).itemAtIndex(3), "rowBackground")
            compare(String(current.color), "#3f3f3f")
            compare(String(other.color), "#313131")

            // Hover lights a row until the arrows move the list again; it
            // does not move the list's row.
            const hovered = list(combo).itemAtIndex(3)
            mouseMove(hovered, 20, hovered.height / 2)
            compare(String(other.color), "#3f3f3f")
            compare(list(combo).currentIndex, 1)
            keyClick(Qt.Key_Down)
            compare(list(combo).currentIndex, 2)
            compare(String(other.color), "#313131")
            compare(String(current.color), "#313131")
        }

        // The box's bottom left corner on the screen.
        function underTheBox(box) {
            return box.mapToGlobal(0, box.height)
        }

        function openByMouse(box) {
            mouseClick(box)
            tryCompare(box.choices, "opened", true)
        }

        // A list opened near the bottom of a small window is not cut off by it:
        // it shows every row under the box, past the window's bottom edge.
        function test_listReachesPastTheWindowBottom() {
            openByMouse(lowCombo)
            const rows = list(lowCombo)
            compare(rows.height, 5 * 40)
            compare(rows.mapToGlobal(0, 0).y, underTheBox(lowCombo).y + 1)
            verify(rows.mapToGlobal(0, rows.height).y > root.mapToGlobal(0, root.height).y)
            verify(lowCombo.listWindow.visible)
            compare(lowCombo.listWindow.height, 5 * 40 + 2)
            lowCombo.choices.close()
            tryCompare(lowCombo.listWindow, "visible", false)
        }

        function test_listBelowWhenThereIsRoom() {
            openByMouse(combo)
            compare(combo.listWindow.y, underTheBox(combo).y)
            compare(combo.listWindow.x, underTheBox(combo).x)
            compare(combo.listWindow.width, combo.width)
        }

        // A long list shows ten rows, more than the window holds, and scrolls.
        function test_longListShowsTenRowsAndScrolls() {
            openByMouse(tallCombo)
            const rows = list(tallCombo)
            compare(rows.height, 10 * 40)
            verify(rows.height > root.height)
            compare(rows.width, 190 - 2)
            verify(rows.contentHeight > rows.height)
            tallCombo.choices.close()
            tryCompare(tallCombo.listWindow, "visible", false)
        }

        // The list does not stay behind where the window was.
        function test_listClosesWhenTheWindowMoves() {
            openByMouse(combo)
            verify(combo.listWindow.visible)
            const window = root.Window.window
            window.x += 10
            tryCompare(combo.listWindow, "visible", false)
            verify(!combo.choices.visible)
            window.x -= 10
        }

        // Near the screen's bottom the list opens above the box, where there
        // is more room.
        function test_listAboveWhereTheScreenEndsBelow() {
            const window = root.Window.window
            const placed = window.y
            window.y = root.Screen.virtualY + root.Screen.height - root.height
            tryVerify(() => underTheBox(tallCombo).y > root.Screen.virtualY + root.Screen.height - 200)
            openByMouse(tallCombo)
            const shown = tallCombo.listWindow
            compare(shown.y + shown.height, tallCombo.mapToGlobal(0, 0).y)
            compare(shown.height, 10 * 40 + 2)
            tallCombo.choices.close()
            tryCompare(shown, "visible", false)
            window.y = placed
        }

        // The Texts under `item` that are shown and read `text`.
        function shownTexts(item, text) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                if (child.text === text && child.textFormat !== undefined)
                    found.push(child)
                found = found.concat(shownTexts(child, text))
            }
            return found
        }

        // A row too long for the list shows whole when pointed at, as plain
        // text: rows name devices, ports and paths that come from outside.
        function test_aLongRowsToolTipIsPlainText() {
            const whole = "<img src='http://127.0.0.1:1/x.png'><b>USB</b> audio interface with a long name"
            shapes.model = [whole]
            openByMouse(shapes)
            const row = list(shapes).itemAtIndex(0)
            tryVerify(() => findChild(row, "rowText").truncated)
            mouseMove(row, 20, row.height / 2)
            let tips = []
            tryVerify(() => (tips = shownTexts(row.Overlay.overlay, whole)).length === 1, 3000)
            compare(tips[0].textFormat, Text.PlainText)
            shapes.choices.close()
            tryCompare(shapes.listWindow, "visible", false)
            shapes.model = []
        }

        function test_rowTextForEachModelShape_data() {
            return [
                { tag: "strings, no role", role: "", model: ["Main", "Monitor"], texts: ["Main", "Monitor"] },
                { tag: "strings with a role", role: "name", model: ["Main", "Monitor"], texts: ["Main", "Monitor"] },
                { tag: "maps", role: "name", model: [{ name: "Main", path: 0 }, { name: "Monitor", path: 1 }],
                  texts: ["Main", "Monitor"] },
                { tag: "list model with several roles", role: "name", model: outputs,
                  texts: ["Main", "Monitor", "Stage left"] },
                { tag: "numbers, no role", role: "", model: [1, 2, 3], texts: ["1", "2", "3"] },
            ]
        }

        function test_rowTextForEachModelShape(data) {
            shapes.textRole = data.role
            shapes.model = data.model
            compare(rowTexts(shapes), data.texts)
        }

        function test_rowTextRule() {
            shapes.textRole = "name"
            compare(shapes.rowText(["x"], undefined), undefined)
            compare(shapes.rowText({ name: "Main" }, { name: "other" }), "Main")
            compare(shapes.rowText(undefined, { name: "Monitor" }), "Monitor")
            compare(shapes.rowText(undefined, undefined), "Undefined")
            compare(shapes.rowText(null, null), "Undefined")
            shapes.textRole = ""
            compare(shapes.rowText("as is", undefined), "as is")
        }

        function test_indexOfValue_data() {
            return [
                { tag: "string in strings", model: ["10", "20", "030"], value: "030", index: 2 },
                { tag: "string is not read as a number", model: ["10", "20", "030"], value: 30, index: -1 },
                { tag: "number in numbers", model: [4, 8, 16], value: 8, index: 1 },
                { tag: "text of a number in numbers", model: [4, 8, 16], value: "16", index: 2 },
                { tag: "missing string", model: ["10", "20"], value: "99", index: -1 },
                { tag: "missing number", model: [4, 8], value: 5, index: -1 },
                { tag: "undefined", model: [4, 8], value: undefined, index: -1 },
            ]
        }

        function test_indexOfValue(data) {
            shapes.textRole = ""
            shapes.valueRole = ""
            shapes.model = data.model
            compare(shapes.indexOfValue(data.value), data.index)
        }

        function test_indexOfValueAndValueAtUseTheValueRole() {
            shapes.textRole = "name"
            shapes.valueRole = "path"
            shapes.model = [{ name: "Main", path: "7" }, { name: "Monitor", path: 9 }]
            compare(shapes.indexOfValue(9), 1)
            compare(shapes.indexOfValue("7"), 0)
            compare(shapes.valueAt(0), 7)
            compare(shapes.valueAt(1), 9)
            shapes.valueRole = ""
        }

        function test_completedAndLabel() {
            verify(combo.isCompleted)
            compare(combo.mainLabel.text, combo.displayText)
            compare(combo.height, 30)
        }
    }
}
