import QtQuick
import QtTest
import com.quillmere.musical_ui

// The parts of the timeline's item views made only when first needed: they still
// show, with the right content, once they are.
Item {
    id: top
    width: 600
    height: 200

    Item {
        id: row
        y: 50
        width: 600
        height: 16
    }

    Component {
        id: regionComponent
        TimeRegion {
            basePosition: 100
            baseWidth: 100
        }
    }

    Component {
        id: markerComponent
        TimeLineMarker {
            basePosition: 100
            labelText: "Verse"
            editable: true
        }
    }

    Component {
        id: barComponent
        TimeBar {
            basePos: 100
            barLabel: "12"
        }
    }

    SignalSpy {
        id: clickSpy
        signalName: "clicked"
    }

    TestCase {
        name: "TimeLineViews"
        when: windowShown

        // Every visible item under `item` whose `name` is `value`.
        function shownWith(item, name, value) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible) {
                    continue
                }
                if (child[name] !== undefined && child[name] === value) {
                    found.push(child)
                }
                found = found.concat(shownWith(child, name, value))
            }
            return found
        }

        // The shown white frames (a selection) among the region's parts.
        function whiteFrames(item) {
            return shownWith(item, "opacity", 0.7).filter(frame => Qt.colorEqual(frame.border.color, "white"))
        }

        function test_region_selection_frame_follows_selected() {
            const region = createTemporaryObject(regionComponent, row)
            compare(whiteFrames(region).length, 0)
            region.selected = true
            compare(whiteFrames(region).length, 1)
            region.restore()
            compare(whiteFrames(region).length, 0)
            region.selected = true
            compare(whiteFrames(region).length, 1)
        }

        // A press on an edge of an editable region takes the edge; on a region
        // that may not be edited it is a click like any other.
        function test_region_edge_press_data() {
            return [
                { tag: "editable left edge", editable: true, x: 1, clicks: 0, cursor: Qt.SplitHCursor },
                { tag: "editable right edge", editable: true, x: 98.5, clicks: 0, cursor: Qt.SplitHCursor },
                { tag: "editable body", editable: true, x: 50, clicks: 1, cursor: Qt.PointingHandCursor },
                { tag: "locked left edge", editable: false, x: 1, clicks: 1, cursor: Qt.PointingHandCursor },
                { tag: "locked right edge", editable: false, x: 98.5, clicks: 1, cursor: Qt.PointingHandCursor }
            ]
        }

        function test_region_edge_press(data) {
            const region = createTemporaryObject(regionComponent, row, { editable: data.editable })
            clickSpy.target = region
            clickSpy.clear()
            mouseMove(region, data.x, 8)
            const body = region.children[0]
            compare(body.cursorShape, data.cursor)
            mouseClick(region, data.x, 8)
            compare(clickSpy.count, data.clicks)
            mouseMove(top, 5, 5)
        }

        // A marker made with its label hidden makes the label the first time
        // it shows, with the marker's text, and highlights it on hover.
        function test_marker_label_made_when_first_shown() {
            const marker = createTemporaryObject(markerComponent, row, { visibleLabel: false })
            compare(shownWith(marker, "text", "Verse ").length, 0)
            marker.visibleLabel = true
            compare(shownWith(marker, "text", "Verse ").length, 1)
            compare(marker.height, 20)
            mouseMove(marker, marker.width / 2, 10)
            tryVerify(() => shownWith(marker, "opacity", 0.7).length === 1)
            mouseMove(top, 5, 5)
            tryVerify(() => shownWith(marker, "opacity", 0.7).length === 0)
            // Hidden again, the diamond shows in its place.
            marker.visibleLabel = false
            compare(shownWith(marker, "text", "Verse ").length, 0)
            compare(shownWith(marker, "rotation", 45).length, 1)
        }

        function test_bar_end_line_made_when_asked() {
            const bar = createTemporaryObject(barComponent, row)
            compare(shownWith(bar, "x", 3).filter(item => item.width === 3).length, 0)
            bar.isEndBar = true
            compare(shownWith(bar, "x", 3).filter(item => item.width === 3).length, 1)
            bar.isEndBar = false
            compare(shownWith(bar, "x", 3).filter(item => item.width === 3).length, 0)
        }
    }
}
