import QtQuick
import QtTest
import com.quillmere.musical_ui

// The song, marker and event list views and the edit bar on their own.
Item {
    id: top
    width: 600
    height: 400

    ListModel {
        id: songs
        ListElement { song_number: "1"; status: "plays"; song_name: "Overture" }
        ListElement { song_number: "2"; status: "continue"; song_name: "<img src='x.png'>Two" }
        ListElement { song_number: "10"; status: "x"; song_name: "Ten" }
    }

    ListModel {
        id: markers
        ListElement { name: "Intro"; location: "1" }
        ListElement { name: "Verse"; location: "5" }
        ListElement { name: "A marker name far too long to fit into the column it is shown in"; location: "9" }
    }

    ListModel {
        id: events
        ListElement { inbeat: "1"; out: "3"; type: "Cut"; count: "" }
        ListElement { inbeat: "2"; out: "-"; type: "OSC"; count: "<b>Fade</b> door" }
    }

    Component {
        id: songComponent
        SongListView {
            width: 400
            height: 300
            model: songs
        }
    }

    Component {
        id: markerComponent
        MarkerListView {
            width: 400
            height: 300
            model: markers
        }
    }

    Component {
        id: eventComponent
        EventListView {
            width: 500
            height: 300
            model: events
        }
    }

    Component {
        id: barComponent
        TimeLineEditorBar {
            width: 1100
        }
    }

    SignalSpy {
        id: spy
    }

    SignalSpy {
        id: spy2
    }

    TestCase {
        name: "EditLists"
        when: windowShown

        // Retargets a spy without it looking for the old signal on the new target.
        function watch(aSpy, target, signalName) {
            aSpy.target = null
            aSpy.signalName = signalName
            aSpy.target = target
            aSpy.clear()
        }

        function rowY(view, row) {
            return view.headerHeight + 2 + row * view.rowHeight + view.rowHeight / 2
        }

        function test_songRowClickLoads() {
            const view = createTemporaryObject(songComponent, top)
            watch(spy, view, "itemClicked")
            waitForRendering(view)
            mouseClick(view, 200, rowY(view, 2))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 2)
            compare(view.currentIndex, 2)
        }

        function test_stateIconCyclesWithoutSelecting() {
            const view = createTemporaryObject(songComponent, top)
            view.currentIndex = 0
            watch(spy, view, "attaccaStateChanged")
            watch(spy2, view, "itemClicked")
            waitForRendering(view)
            mouseClick(view, view.numberColumnWidth + view.stateColumnWidth / 2, rowY(view, 1))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "2")
            compare(spy2.count, 0)
            compare(view.currentIndex, 0)
        }

        function test_songIcons() {
            const view = createTemporaryObject(songComponent, top)
            waitForRendering(view)
            const list = findChild(view, "songList")
            const expected = ["qrc:/images/check.svg", "qrc:/images/down.svg", "qrc:/images/x.svg"]
            for (let row = 0; row < 3; ++row) {
                list.currentIndex = row
                const icon = findChild(list.currentItem, "stateIcon")
                compare(icon.source.toString(), expected[row])
            }
        }

        function test_markerClickOrder() {
            const view = createTemporaryObject(markerComponent, top)
            const order = []
            view.itemClicked.connect(function() { order.push("clicked") })
            view.currentItemChanged.connect(function(index) { order.push("current " + index) })
            waitForRendering(view)
            mouseClick(view, 50, rowY(view, 1))
            compare(view.currentIndex, 1)
            verify(order.indexOf("clicked") >= 0)
            compare(order[order.length - 1], "current 1")
        }

        function test_passedShadeLeavesTheCurrentRow() {
            const view = createTemporaryObject(markerComponent, top)
            const list = findChild(view, "markerList")
            view.passedIndex = 1
            list.currentIndex = 0
            waitForRendering(view)
            const passedShade = findChild(list.itemAtIndex(1), "passedShade")
            verify(passedShade.color.a > 0)
            list.currentIndex = 1
            compare(passedShade.color.a, 0)
            verify(findChild(list.itemAtIndex(0), "passedShade").color.a === 0)
        }

        function test_eventDoubleClick_data() {
            return [
                { tag: "cut", row: 0, enableOsc: false, edits: 1 },
                { tag: "osc while off", row: 1, enableOsc: false, edits: 0 },
                { tag: "osc while on", row: 1, enableOsc: true, edits: 1 }
            ]
        }

        function test_eventDoubleClick(data) {
            const view = createTemporaryObject(eventComponent, top)
            view.enableOsc = data.enableOsc
            watch(spy, view, "editSelectedItem")
            watch(spy2, view, "currentItemChanged")
            waitForRendering(view)
            mouseDoubleClickSequence(view, 100, rowY(view, data.row))
            compare(spy.count, data.edits)
            // A single click still picks the row.
            compare(view.currentIndex, data.row)
            verify(spy2.count >= 1)
        }

        function test_eventIcons_data() {
            return [
                { tag: "Caesura", image: "qrc:/images/caesura.svg" },
                { tag: "Click", image: "qrc:/images/click_event.svg" },
                { tag: "Cut", image: "qrc:/images/cut.svg" },
                { tag: "Fermata", image: "qrc:/images/fermata_event.svg" },
                { tag: "Skip", image: "qrc:/images/fermata_event.svg" },
                { tag: "Repeat", image: "qrc:/images/repeat_event.svg" },
                { tag: "Tempo", image: "qrc:/images/tempo_event.svg" },
                { tag: "TempoScale", image: "qrc:/images/tempo_event.svg" },
                { tag: "Vamp", image: "qrc:/images/vamp_event.svg" },
                { tag: "Transpose", image: "qrc:/images/transpose_event.svg" },
                { tag: "Sfx", image: "qrc:/images/sfx.svg" },
                { tag: "Ambient Sfx", image: "qrc:/images/ambient_audio_event.svg" },
                { tag: "OSC", image: "qrc:/images/lan.svg" },
                { tag: "Marker", image: "" }
            ]
        }

        function test_eventIcons(data) {
            const view = createTemporaryObject(eventComponent, top)
            compare(view.getSourceImage(data.tag), data.image)
        }

        function test_eventColumns() {
            const view = createTemporaryObject(eventComponent, top)
            compare(view.headerNames, ["", "In", "Out", "Type", "Value"])
            compare(view.columnWidth(1), Math.floor(0.22 * view.headerBarWidth))
            const list = findChild(view, "eventList")
            list.currentIndex = 1
            const value = findChild(list.currentItem, "valueText")
            compare(value.text, "<b>Fade</b> door")
            compare(value.textFormat, Text.PlainText)
        }

        function test_barButtons() {
            const bar = createTemporaryObject(barComponent, top)
            for (const name of ["edit_caesura", "edit_click", "edit_cut", "edit_marker", "edit_repeat",
                                "edit_skip", "edit_tempo", "edit_transpose", "edit_vamp", "edit_osc"])
                verify(findChild(bar, name).enabled, name)
            for (const name of ["edit_edit", "edit_delete", "undo", "redo", "edit_save", "edit_share"])
                verify(!findChild(bar, name).enabled, name)
            compare(findChild(bar, "edit_save").toolTip.text, "Save changes to local device only (not shared)")
            compare(findChild(bar, "undo").showImage, false)
        }
    }
}
