import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 100
    height: 100

    WaitIndicator {
        id: indicator
    }

    TestCase {
        name: "WaitIndicator"
        when: windowShown

        function cleanup() {
            indicator.stop()
        }

        function test_idleAndHiddenUntilStarted() {
            compare(indicator.visible, false)
            compare(indicator.timer.running, false)
            compare(indicator.width, 32)
            compare(indicator.height, 32)
        }

        function test_startWithoutTimeDoesNothing_data() {
            return [ { tag: "zero", time: 0 }, { tag: "negative", time: -2 }, { tag: "not a number", time: NaN } ]
        }

        function test_startWithoutTimeDoesNothing(data) {
            const totalTime = indicator.totalTime
            indicator.start(data.time)
            compare(indicator.visible, false)
            compare(indicator.timer.running, false)
            compare(indicator.totalTime, totalTime)
        }

        function test_fillsThenHidesItself() {
            indicator.start(0.3)
            compare(indicator.visible, true)
            verify(indicator.timer.running)
            compare(indicator.totalTime, 0.3)
            tryCompare(indicator, "visible", false, 3000)
            compare(indicator.progress, 1)
            compare(indicator.angle, 360)
            compare(indicator.timer.running, false)
        }

        function test_stopHides() {
            indicator.start(30)
            verify(indicator.visible)
            indicator.stop()
            compare(indicator.visible, false)
            compare(indicator.timer.running, false)
        }

        function test_startingAgainKeepsTheStartTime() {
            indicator.start(30)
            const startedAt = indicator.startTime
            verify(startedAt > 0)
            wait(60)
            indicator.start(60)
            compare(indicator.totalTime, 60)
            compare(indicator.startTime, startedAt)
        }

        function test_aNewRunStartsFromAnEmptyPie() {
            indicator.start(0.1)
            tryCompare(indicator, "visible", false, 3000)
            compare(indicator.progress, 1)
            indicator.start(30)
            compare(indicator.progress, 0)
            compare(indicator.angle, 0)
        }
    }
}
