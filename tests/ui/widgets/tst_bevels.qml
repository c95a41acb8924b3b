import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    width: 200
    height: 200

    Rectangle {
        id: raisedHost
        x: 20; y: 20; width: 60; height: 30
        color: "#202020"
        BasicBevel { id: raised }
    }

    Rectangle {
        id: recessedHost
        x: 100; y: 20; width: 60; height: 30
        color: "#202020"
        RecessedBevel { id: recessed }
    }

    TestCase {
        name: "Bevels"
        when: windowShown

        function edge(bevel, name) {
            const found = findChild(bevel, name)
            verify(found, name)
            return found
        }

        function geometry(item) {
            return [item.x, item.y, item.width, item.height]
        }

        function init() {
            for (const bevel of [raised, recessed]) {
                bevel.bevel_width = 1
                bevel.hide_left = false
                bevel.hide_top = false
                bevel.hide_bottom = false
            }
        }

        function test_raisedBevelTakesTheBottomEdgeWidthOnly() {
            raised.bevel_width = 3
            compare(geometry(edge(raised, "rightEdge")), [59, 0, 1, 30])
            compare(geometry(edge(raised, "leftEdge")), [0, 0, 1, 30])
            compare(geometry(edge(raised, "topEdge")), [0, 0, 60, 1])
            compare(geometry(edge(raised, "bottomEdge")), [0, 30, 60, 3])
        }

        function test_edgeColoursDeriveFromTheParent() {
            for (const bevel of [raised, recessed]) {
                compare(String(bevel.bevel_light_color), "#2a2a2a")
                compare(String(bevel.bevel_dark_color), "#1d1d1d")
            }
            compare(String(edge(raised, "leftEdge").color), "#2a2a2a")
            compare(String(edge(raised, "rightEdge").color), "#1d1d1d")
            compare(String(edge(recessed, "leftEdge").color), "#1d1d1d")
            compare(String(edge(recessed, "rightEdge").color), "#2a2a2a")
            compare(String(edge(recessed, "topEdge").color), "#1d1d1d")
            compare(String(edge(recessed, "bottomEdge").color), "#2a2a2a")
        }

        function test_recessedBevelEdgesLieOutsideButTheTopLine() {
            recessed.bevel_width = 2
            compare(geometry(edge(recessed, "leftEdge")), [-1, 0, 1, 30])
            compare(geometry(edge(recessed, "rightEdge")), [60, 0, 1, 30])
            compare(geometry(edge(recessed, "bottomEdge")), [0, 30, 60, 1])
            compare(geometry(edge(recessed, "topEdge")), [0, 0, 60, 2])
        }

        function test_flags_data() {
            return [
                { tag: "no flag", flag: "", raisedHidden: [], recessedHidden: [] },
                { tag: "hide_left", flag: "hide_left", raisedHidden: ["leftEdge"], recessedHidden: ["rightEdge"] },
                { tag: "hide_top", flag: "hide_top", raisedHidden: ["topEdge"], recessedHidden: ["bottomEdge"] },
                { tag: "hide_bottom", flag: "hide_bottom", raisedHidden: ["bottomEdge"], recessedHidden: ["topEdge"] },
            ]
        }

        function test_flags(data) {
            const edges = ["leftEdge", "rightEdge", "topEdge", "bottomEdge"]
            for (const bevel of [raised, recessed]) {
                if (data.flag !== "")
                    bevel[data.flag] = true
                const hidden = bevel === raised ? data.raisedHidden : data.recessedHidden
                for (const name of edges)
                    compare(edge(bevel, name).visible, hidden.indexOf(name) < 0, name)
            }
        }

        function test_backgroundIsOffUntilAskedFor() {
            const background = edge(raised, "background")
            verify(!background.visible)
            raised.bgvisible = true
            raised.bgcolor = "#123456"
            verify(background.visible)
            compare(String(background.color), "#123456")
            compare(geometry(background), [0, 0, 60, 30])
            raised.bgvisible = false
        }
    }
}
