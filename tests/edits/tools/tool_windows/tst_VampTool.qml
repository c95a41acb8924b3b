import QtQuick
import QtTest
import com.quillmere.musical_ui

// The vamp window's count input: "∞" for 0, the limits, text it refuses, and a
// count above the limit read from a changelog held to it.
TestCase {
    id: test
    name: "VampTool"
    when: windowShown

    Component {
        id: vampComponent
        VampTool {}
    }

    SignalSpy { id: created; signalName: "createVampRequest" }
    SignalSpy { id: changed; signalName: "changeVampRequest" }

    function makeTool() {
        const tool = createTemporaryObject(vampComponent, test)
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

    function press(tool, name) {
        const button = child(tool, name)
        verify(button.enabled, name + " is enabled")
        button.clicked()
    }

    function typeText(tool, text) {
        const input = child(tool, "countInput")
        input.value = text
        input.textEdited()
        input.editingFinished()
    }

    function ok(tool) {
        child(tool, "okButton").clicked()
    }

    function test_newVampStartsInfinite() {
        const tool = makeTool()
        const input = child(tool, "countInput")
        compare(input.value, "∞")
        compare(tool.intValue, 0)
        verify(!child(tool, "minusButton").enabled)
        verify(child(tool, "plusButton").enabled)
        ok(tool)
        compare(created.count, 1)
        compare(created.signalArguments[0][4], 0)
        compare(changed.count, 0)
    }

    function test_plusFromInfiniteAndMinusBackToIt() {
        const tool = makeTool()
        const input = child(tool, "countInput")
        press(tool, "plusButton")
        compare(input.value, "1")
        compare(tool.intValue, 1)
        verify(child(tool, "minusButton").enabled)
        press(tool, "minusButton")
        compare(input.value, "∞")
        compare(tool.intValue, 0)
        verify(!child(tool, "minusButton").enabled)
    }

    function test_minusThenPlusFromFive() {
        const tool = makeTool()
        const input = child(tool, "countInput")
        typeText(tool, "5")
        press(tool, "minusButton")
        compare(input.value, "4")
        press(tool, "plusButton")
        compare(input.value, "5")
        compare(tool.intValue, 5)
    }

    function test_typedText_data() {
        const advice = "Enter a count from 1 to 500, or 0 for ∞."
        return [
            { tag: "above the limit", text: "600", sent: 500, shown: "500", minus: true, plus: false },
            { tag: "the limit", text: "500", sent: 500, shown: "500", minus: true, plus: false },
            { tag: "in range", text: " 42 ", sent: 42, shown: "42", minus: true, plus: true },
            { tag: "zero", text: "0", sent: 0, shown: "∞", minus: false, plus: true },
            { tag: "negative", text: "-5", sent: 0, shown: "∞", minus: false, plus: true },
            { tag: "infinite", text: "∞", sent: 0, shown: "∞", minus: false, plus: true },
            { tag: "letters", text: "abc", refused: "\"abc\" is not a whole number. " + advice },
            { tag: "number then letters", text: "12abc", refused: "\"12abc\" is not a whole number. " + advice },
            { tag: "fraction", text: "2.5", refused: "\"2.5\" is not a whole number. " + advice },
            { tag: "empty", text: "", refused: advice }
        ]
    }

    // A whole number is taken, held to the limits; other text stays in the
    // field, OK is refused and the window says why.
    function test_typedText(data) {
        const tool = makeTool()
        typeText(tool, data.text)
        if (data.refused !== undefined) {
            compare(child(tool, "countInput").value, data.text)
            compare(tool.inputMessage, data.refused)
            ok(tool)
            compare(created.count, 0)
            return
        }
        compare(child(tool, "countInput").value, data.shown)
        compare(child(tool, "minusButton").enabled, data.minus)
        compare(child(tool, "plusButton").enabled, data.plus)
        compare(tool.inputMessage, "")
        ok(tool)
        compare(created.count, 1)
        compare(created.signalArguments[0][4], data.sent)
    }

    function test_plusStopsAtTheLimit() {
        const tool = makeTool()
        typeText(tool, "499")
        press(tool, "plusButton")
        compare(tool.intValue, 500)
        verify(!child(tool, "plusButton").enabled)
    }

    // Typing over the limit and pressing OK at once (no editing finished first)
    // still sends the limit.
    function test_okChecksTheTypedText() {
        const tool = makeTool()
        const input = child(tool, "countInput")
        input.value = "9999"
        input.textEdited()
        ok(tool)
        compare(created.signalArguments[0][4], 500)
    }

    // A count above the limit read from a changelog is held to it as a typed
    // one is: shown as 500 when the controller shows the window, sent as 500.
    function test_editHoldsALargerCountFromTheChangelogToTheLimit() {
        const tool = makeTool()
        tool.isEdit = true
        tool.intValue = 600
        tool.value = "600"
        tool.checkInput() // as the controller does before it shows the window
        compare(child(tool, "countInput").value, "500")
        verify(!child(tool, "plusButton").enabled)
        ok(tool)
        compare(created.count, 0)
        compare(changed.count, 1)
        compare(changed.signalArguments[0][4], 500)
    }

    function test_editedLargerCountIsHeldToTheLimit() {
        const tool = makeTool()
        tool.isEdit = true
        tool.intValue = 600
        tool.value = "600"
        press(tool, "minusButton")
        compare(tool.intValue, 599)
        ok(tool)
        compare(changed.signalArguments[0][4], 500)
    }

    function test_titleFollowsTheMode() {
        const tool = makeTool()
        compare(tool.title, "Create Vamp")
        tool.isEdit = true
        compare(tool.title, "Edit Vamp")
    }
}
