import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 300
    height: 300

    ListView {
        id: list
        width: 200
        height: 200
        clip: true
        model: 40
        delegate: Text { text: "Song " + index; height: 20 }
        ScrollBar.vertical: CustomScrollBar { id: bar }
    }

    TestCase {
        name: "CustomScrollBar"
        when: windowShown

        function test_alwaysShownTwentyWideWithAHandleSizedByTheList() {
            compare(bar.policy, ScrollBar.AlwaysOn)
            compare(bar.width, 20)
            compare(bar.height, list.height)
            verify(bar.visible)
            verify(bar.contentItem.visible)
            // 200 of 800 pixels visible: the handle covers a quarter of the track.
            fuzzyCompare(bar.contentItem.height / bar.availableHeight, 0.25, 0.01)
            compare(String(bar.background.color), "#171717")
            compare(String(bar.contentItem.color), "#2e2e2e")
            mouseMove(bar, 10, 10)
            tryCompare(bar, "hovered", true)
            compare(String(bar.contentItem.color), "#363636")
        }
    }
}
