import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 500
    height: 300

    MivoTheme { id: theme }

    ListModel {
        id: destinations
        ListElement { first: "Lighting desk"; second: "192.168.1.20:53000 with a long description that cannot fit" }
        ListElement { first: "Sound desk"; second: "192.168.1.21:53000" }
        ListElement { first: "Stage manager"; second: "192.168.1.22:53000" }
    }

    CustomTwoColumnListView {
        id: list
        x: 10
        y: 10
        width: 400
        height: 200
        model: destinations
    }

    CustomTwoColumnListView {
        id: empty
        x: 10
        y: 220
        width: 400
        height: 60
        model: ListModel {}
    }

    Component {
        id: listComponent
        CustomTwoColumnListView { width: 400; height: 100 }
    }

    Component {
        id: preselectedComponent
        CustomTwoColumnListView { width: 400; height: 100; model: destinations; currentIndex: 1 }
    }

    TestCase {
        name: "CustomTwoColumnListView"
        when: windowShown

        function highlight(view) { return view.highlightItem }

        // No current row: no highlight, or one of no size.
        function verifyNoHighlight(view) {
            const bar = view.highlightItem
            verify(bar === null || (bar.width === 0 && bar.height === 0))
        }

        function init() {
            root.forceActiveFocus()
        }

        function test_startsWithNoCurrentRow() {
            compare(list.currentIndex, -1)
            verifyNoHighlight(list)
        }

        // Users fill the list after creating it and expect no row chosen.
        function test_aModelSetLaterChoosesNoRow() {
            const later = createTemporaryObject(listComponent, root)
            compare(later.count, 0)
            later.model = destinations
            compare(later.count, 3)
            compare(later.currentIndex, -1)

            const preselected = createTemporaryObject(preselectedComponent, root)
            compare(preselected.currentIndex, 1)

            // Rows arriving in a model the list already shows.
            empty.model.append({ first: "Monitor", second: "10.0.0.5:53000" })
            compare(empty.count, 1)
            compare(empty.currentIndex, -1)
            empty.model.clear()
        }

        function test_keysStopAtTheEndsAndTheBarGlides() {
            list.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, -1)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 0)
            list.currentIndex = 2
            tryCompare(highlight(list), "y", 60)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)

            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 1)
            // The bar is on its way, not there yet.
            verify(highlight(list).y > 30)
            tryCompare(highlight(list), "y", 30)
            compare(highlight(list).height, 30)
            compare(highlight(list).width, 400)
            compare(String(highlight(list).color), "#363636")
            list.currentIndex = -1
        }

        function test_emptyListIgnoresKeys() {
            empty.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            compare(empty.currentIndex, -1)
            verifyNoHighlight(empty)
        }

        function test_clickPicksARowAndTakesTheFocus() {
            verify(!list.activeFocus)
            mouseClick(list, 50, 45)
            compare(list.currentIndex, 1)
            verify(list.activeFocus)
            const row = list.itemAtIndex(1)
            compare(findChild(row, "firstText").color, Qt.color("white"))
            compare(findChild(list.itemAtIndex(0), "firstText").color, Qt.color("#a4a4a4"))
            list.currentIndex = -1
        }

        function test_defaultColumnsSplitTheWidth() {
            const row = list.itemAtIndex(0)
            const first = findChild(row, "firstText")
            const second = findChild(row, "secondText")
            compare(first.width, 200)
            compare(second.width, 200)
            compare(first.x, 10)
            compare(first.text, "Lighting desk")
            verify(second.truncated)
            verify(!findChild(list.itemAtIndex(1), "secondText").truncated)
        }
    }
}
