import QtQuick
import QtTest
import com.quillmere.musical_ui

// The click window's resolution choice: it sends the chosen number (0 with no
// choices) and asks for new choices whenever a bar or beat input changes.
TestCase {
    id: test
    name: "ClickTool"
    when: windowShown

    Component {
        id: clickComponent
        ClickTool {}
    }

    SignalSpy { id: created; signalName: "createClickRequest" }
    SignalSpy { id: changed; signalName: "changeClickRequest" }
    SignalSpy { id: updates; signalName: "updateAvailableClicks" }

    function makeTool() {
        const tool = createTemporaryObject(clickComponent, test)
        verify(tool)
        for (const spy of [created, changed, updates]) {
            spy.clear()
            spy.target = tool
        }
        return tool
    }

    function child(tool, name) {
        const item = findChild(tool.contentItem, name)
        verify(item, name)
        return item
    }

    function ok(tool) {
        child(tool, "okButton").clicked()
    }

    function test_sendsTheChosenResolution_data() {
        return [
            { tag: "first", choices: [4, 8, 2], index: 0, sent: 4 },
            { tag: "second", choices: [4, 8, 2], index: 1, sent: 8 },
            { tag: "none offered", choices: [], index: 0, sent: 0 }
        ]
    }

    function test_sendsTheChosenResolution(data) {
        const tool = makeTool()
        tool.clickCountModel = data.choices
        tool.clickCountIndex = data.index
        compare(tool.intValue, data.sent)
        ok(tool)
        compare(created.count, 1)
        compare(created.signalArguments[0][4], data.sent)
        compare(changed.count, 0)
    }

    function test_everyBarOrBeatChangeAsksForChoices() {
        const tool = makeTool()
        const bars = ["1", "2", "3"]
        for (const name of ["inBarInput", "outBarInput"])
            child(tool, name).model = bars
        for (const name of ["inBeatInput", "outBeatInput"])
            child(tool, name).model = [1, 2, 3, 4]
        updates.clear()
        let expected = 0
        for (const name of ["inBarInput", "inBeatInput", "outBarInput", "outBeatInput"]) {
            child(tool, name).currentIndex = 2
            compare(updates.count, ++expected, name)
        }
    }

    function test_titleFollowsTheMode() {
        const tool = makeTool()
        compare(tool.title, "Change Click Resolution")
        tool.isEdit = true
        compare(tool.title, "Edit Click Resolution")
        tool.clickCountModel = [4]
        ok(tool)
        compare(changed.count, 1)
    }

    // The note of a song without a click track stands between the resolution
    // and the buttons, so it is read before OK, wrapped inside the window. The
    // window's size is fixed (a window manager keeps to its limits): set before
    // the window shows, as the controller sets it, the note gets its room.
    function test_noteStandsBeforeTheButtonsInsideTheWindow() {
        const plain = makeTool()
        verify(!child(plain, "toolNote").visible)
        const tool = makeTool()
        tool.toolNote = "Note: This song has no click track, so the click will not sound."
        tool.show()
        waitForRendering(tool.contentItem)
        const note = child(tool, "toolNote")
        verify(note.visible)
        verify(tool.height > plain.height)
        compare(tool.minimumHeight, tool.height)
        compare(tool.maximumHeight, tool.height)
        const box = item => item.mapToItem(tool.contentItem, 0, 0, item.width, item.height)
        const noteBox = box(note)
        const inputBox = box(child(tool, "clickInput"))
        const okBox = box(child(tool, "okButton"))
        verify(noteBox.y >= inputBox.y + inputBox.height, "below the resolution")
        verify(noteBox.y + noteBox.height <= okBox.y, "above OK")
        verify(okBox.y + okBox.height <= tool.height, "OK inside the window")
        verify(noteBox.x >= 0 && noteBox.x + noteBox.width <= tool.width, "inside the window")
        verify(note.contentWidth <= note.width, "wrapped, not cut")
    }
}
