import QtQuick
import QtTest
import com.quillmere.musical_ui

// Zoom, scrolling, clicks and range selection of the song timeline.
Item {
    id: top
    width: 800
    height: 260

    Component {
        id: timelineComponent
        TimeLine {
            width: 800
            height: 220
            baseWidth: 2000
        }
    }

    SignalSpy {
        id: clickSpy
        signalName: "timelineClicked"
    }

    SignalSpy {
        id: scaleSpy
        signalName: "timelineScaleChanged"
    }

    TestCase {
        name: "TimeLine"
        when: windowShown

        function makeTimeline() {
            const view = createTemporaryObject(timelineComponent, top)
            verify(view !== null)
            clickSpy.target = view
            clickSpy.clear()
            scaleSpy.target = view
            scaleSpy.clear()
            return view
        }

        // Window x of a timeline unit at the view's scale and scroll.
        function xOfUnit(view, unit) {
            return 90 + view.paddingBeforeTimelineStart + unit * view.viewScale - view.viewStart * view.viewScale
        }

        // The shader effect items (the effects' own and their sources) under an item.
        function shaderEffectItems(item) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (String(child).startsWith("QQuickShaderEffect"))
                    found.push(child)
                found = found.concat(shaderEffectItems(child))
            }
            return found
        }

        // Qt's software renderer draws no shader effect, and it walks every item of
        // the window at each frame, the playhead's too: the label column's and the
        // right edge's shadows are not made there.
        function test_noShadowsWhereEffectsAreUnavailable() {
            const view = makeTimeline()
            compare(view.GraphicsInfo.api, GraphicsInfo.Software)
            waitForRendering(view)
            compare(shaderEffectItems(view).length, 0)
        }

        function test_zoom_limits_data() {
            return [
                { tag: "in below the limit", start: 1.0, zoomIn: true, expected: 1.6 },
                { tag: "in up to the limit", start: 3.6, zoomIn: true, expected: 4.0 },
                { tag: "out above the limit", start: 1.0, zoomIn: false, expected: 0.4 },
                { tag: "out down to the limit", start: 0.7, zoomIn: false, expected: 0.15 }
            ]
        }

        function test_zoom_limits(data) {
            const view = makeTimeline()
            view.viewScale = data.start
            scaleSpy.clear()
            if (data.zoomIn) {
                view.zoomin(0.6, true)
            } else {
                view.zoomout(0.6, true)
            }
            verify(!view.enableZoomAnimation)
            tryCompare(view, "viewScale", data.expected)
            // Each animation step reports the scale.
            verify(scaleSpy.count >= 1)
            fuzzyCompare(scaleSpy.signalArguments[scaleSpy.count - 1][0], data.expected, 1e-9)
            compare(scaleSpy.signalArguments[scaleSpy.count - 1][1], false)
        }

        function test_set_view_start_scrolls_in_scaled_units() {
            const view = makeTimeline()
            view.viewScale = 2
            view.setViewStart(100)
            compare(view.viewStart, 100)
            // 800 - 90 wide, minus the scroll bar: the right edge is (200 - 30 + 710) / 2.
            compare(view.viewEnd, 440)
        }

        function test_rows_are_set_when_complete() {
            const view = makeTimeline()
            const rows = [view.keyMarkersBar, view.tempoMarkersBar, view.meterMarkersBar,
                          view.markersBar, view.editsBar, view.effectBar]
            for (let i = 0; i < rows.length; ++i) {
                verify(rows[i] !== undefined && rows[i] !== null)
                compare(rows[i].height, 16)
            }
            verify(view.editsBar.y > view.markersBar.y)
            verify(view.barsRegion !== undefined)
            verify(view.playheadItem !== undefined)
            compare(view.calculateScaledPosition(40), 1000)
        }

        function test_click_seeks_and_clears_a_range() {
            const view = makeTimeline()
            mouseClick(view, xOfUnit(view, 120), 150)
            compare(clickSpy.count, 1)
            compare(clickSpy.signalArguments[0][0], 120)
            verify(!view.selectionActive)

            view.selectionStart = 100
            view.selectionEnd = 200
            view.selectionActive = true
            mouseClick(view, xOfUnit(view, 150), 150, Qt.LeftButton, Qt.NoModifier, 1000)
            compare(clickSpy.count, 2)
            verify(!view.selectionActive)
        }

        function test_drag_selects_without_seeking() {
            const view = makeTimeline()
            mousePress(view, xOfUnit(view, 100), 150)
            mouseMove(view, xOfUnit(view, 150), 150)
            mouseMove(view, xOfUnit(view, 200), 150)
            mouseRelease(view, xOfUnit(view, 200), 150)
            compare(clickSpy.count, 0)
            verify(view.selectionActive)
            compare(view.selectionStart, 100)
            compare(view.selectionEnd, 200)
        }

        function test_drag_to_the_left_makes_the_press_point_the_end() {
            const view = makeTimeline()
            mousePress(view, xOfUnit(view, 300), 150)
            mouseMove(view, xOfUnit(view, 250), 150)
            mouseMove(view, xOfUnit(view, 200), 150)
            mouseRelease(view, xOfUnit(view, 200), 150)
            verify(view.selectionActive)
            compare(view.selectionStart, 200)
            compare(view.selectionEnd, 300)
        }

        function test_wheel_scroll_stops_at_the_ends() {
            const view = makeTimeline()
            mouseWheel(view, 400, 150, 0, -120)
            compare(view.viewStart, 0)
            mouseWheel(view, 400, 150, 0, 120)
            compare(view.viewStart, 25)
            // 2000 units plus the padding, less the visible 710 pixels.
            for (let i = 0; i < 100; ++i) {
                mouseWheel(view, 400, 150, 0, 120)
            }
            compare(view.viewStart, 2000 + 30 - 710)
        }

        function test_ctrl_wheel_zooms_without_animation() {
            const view = makeTimeline()
            mouseWheel(view, 400, 150, 0, 120, Qt.NoButton, Qt.ControlModifier)
            fuzzyCompare(view.viewScale, 1 + 1 / 12, 1e-9)
        }

        function test_playhead_follows_the_scale() {
            const view = makeTimeline()
            view.playheadItem.basePos = 50
            view.viewScale = 2
            compare(view.playheadItem.x, 100)
        }
    }
}
