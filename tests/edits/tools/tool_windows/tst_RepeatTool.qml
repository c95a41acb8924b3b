import QtQuick
import QtTest
import com.quillmere.musical_ui

// The repeat window's count input: starts at 2, held to 1 ... 500, text that is
// no number gives the count back.
TestCase {
    id: test
    name: "RepeatTool"
    when: windowShown

    Component {
        id: repeatComponent
        RepeatTool {}
    }

    SignalSpy { id: created; signalName: "createRepeatRequest" }
    SignalSpy { id: changed; signalName: "changeRepeatRequest" }

    function makeTool() {
        const tool = createTemporaryObject(repeatComponent, test)
        verify(tool)
        created.clear()
        changed.clear()
        created.target = tool
        changed.target = tool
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

    function test_newRepeatStartsAtTwo() {
        const tool = makeTool()
        compare(child(tool, "countInput").value, "2")
        compare(tool.intValue, 2)
        verify(child(tool, "minusButton").enabled)
        ok(tool)
        compare(created.count, 1)
        compare(created.signalArguments[0][4], 2)
    }

    function test_minusStopsAtOne() {
        const tool = makeTool()
        child(tool, "minusButton").clicked()
        compare(tool.intValue, 1)
        compare(child(tool, "countInput").value, "1")
        verify(!child(tool, "minusButton").enabled)
        verify(child(tool, "plusButton").enabled)
        child(tool, "plusButton").clicked()
        compare(tool.intValue, 2)
        verify(child(tool, "minusButton").enabled)
    }

    function test_plusStopsAtTheLimit() {
        const tool = makeTool()
        tool.intValue = 499
        tool.value = "499"
        child(tool, "plusButton").clicked()
        compare(tool.intValue, 500)
        verify(!child(tool, "plusButton").enabled)
    }

    // A whole number is held to 1 ... 500; other text stays, OK is refused and
    // the window says why.
    function test_typedText_data() {
        return [
            { tag: "zero", text: "0", sent: 1 },
            { tag: "negative", text: "-3", sent: 1 },
            { tag: "in range", text: "7", sent: 7 },
            { tag: "above the limit", text: "600", sent: 500 },
            { tag: "letters", text: "abc", refused: "\"abc\" is not a whole number. Enter a count from 1 to 500." },
            { tag: "fraction", text: "1.5", refused: "\"1.5\" is not a whole number. Enter a count from 1 to 500." },
            { tag: "number then letters", text: "3x", refused: "\"3x\" is not a whole number. Enter a count from 1 to 500." },
            { tag: "empty", text: "", refused: "Enter a count from 1 to 500." }
        ]
    }

    function test_typedText(data) {
        const tool = makeTool()
        const input = child(tool, "countInput")
        input.value = data.text
        input.textEdited()
        input.editingFinished()
        ok(tool)
        if (data.refused !== undefined) {
            compare(created.count, 0)
            compare(input.value, data.text)
            compare(tool.inputMessage, data.refused)
            return
        }
        compare(created.count, 1)
        compare(created.signalArguments[0][4], data.sent)
        compare(input.value, String(data.sent))
        compare(tool.inputMessage, "")
    }

    // A count outside the limits read from a changelog is held to them once the
    // window shows, as a typed one is.
    function test_editedCountFromTheChangelogIsHeldToTheLimits() {
        const tool = makeTool()
        tool.isEdit = true
        tool.intValue = 600
        tool.value = "600"
        tool.checkInput() // as the controller does before it shows the window
        compare(child(tool, "countInput").value, "500")
        ok(tool)
        compare(changed.signalArguments[0][4], 500)
    }

    function test_editShowsTheCount() {
        const tool = makeTool()
        tool.isEdit = true
        tool.intValue = 3
        tool.value = 3
        compare(child(tool, "countInput").value, "3")
        ok(tool)
        compare(changed.count, 1)
        compare(changed.signalArguments[0][4], 3)
        compare(tool.title, "Edit Repeat")
    }
}
