import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 400
    height: 100

    FlatProgressBar {
        id: bar
        width: 300
    }

    TestCase {
        name: "FlatProgressBar"
        when: windowShown

        property var tip: findChild(bar, "fillBarTip")
        property var animation: findChild(bar, "gradAnimate")

        function init() {
            bar.value = 0
            animation.stop()
        }

        // 64 * position wide once that passes the corner radius (3); rounded
        // only where the fill is within the radius of either end of the bar.
        function test_tip_data() {
            return [
                { tag: "empty", value: 0, width: 0, radius: 3, animates: false },
                { tag: "at the radius", value: 3 / 64, width: 0, radius: 0, animates: false },
                { tag: "just past it", value: 0.05, width: 3.2, radius: 0, animates: true },
                { tag: "half", value: 0.5, width: 32, radius: 0, animates: true },
                { tag: "near the end", value: 0.995, width: 63.68, radius: 3, animates: true },
                { tag: "full", value: 1, width: 64, radius: 3, animates: true },
            ]
        }

        function test_tip(data) {
            bar.value = data.value
            fuzzyCompare(tip.width, data.width, 0.0001)
            compare(tip.radius, data.radius)
            compare(findChild(bar, "fillBar").width, bar.availableWidth * data.value)
            compare(animation.running, data.animates)
            if (data.animates) {
                fuzzyCompare(animation.to, (data.width - 1) / data.width, 0.0001)
                verify(isFinite(animation.to))
            }
        }

        function test_everyChangeRelightsTheTip() {
            bar.value = 0.5
            verify(animation.running)
            tryCompare(animation, "running", false, 3000)
            bar.value = 0.6
            verify(animation.running)
            fuzzyCompare(animation.to, (38.4 - 1) / 38.4, 0.0001)
        }
    }
}
