import QtQuick
import QtTest
import com.quillmere.musical_ui

// The cut and skip windows: OK sends the four inputs as shown (a change in edit
// mode), Cancel sends nothing, and both close the window and report it.
TestCase {
    id: test
    name: "RegionTools"
    when: windowShown

    Component {
        id: cutComponent
        CutTool {}
    }

    Component {
        id: skipComponent
        SkipTool {}
    }

    SignalSpy { id: created }
    SignalSpy { id: changed }
    SignalSpy { id: closing }

    function makeTool(kind) {
        const tool = createTemporaryObject(kind === "Cut" ? cutComponent : skipComponent, test)
        verify(tool)
        created.signalName = "create" + kind + "Request"
        changed.signalName = "change" + kind + "Request"
        closing.signalName = (kind === "Cut" ? "cut" : "skip") + "ToolClosing"
        for (const spy of [created, changed, closing]) {
            spy.clear()
            spy.target = tool
        }
        const bars = [{ bar: "1" }, { bar: "2" }, { bar: "3" }]
        findChild(tool.contentItem, "inBarInput").model = bars
        findChild(tool.contentItem, "outBarInput").model = bars
        findChild(tool.contentItem, "inBeatInput").model = [1, 2, 3, 4]
        findChild(tool.contentItem, "outBeatInput").model = [1, 2, 3, 4]
        findChild(tool.contentItem, "inBarInput").currentIndex = 1
        findChild(tool.contentItem, "inBeatInput").currentIndex = 2
        findChild(tool.contentItem, "outBarInput").currentIndex = 2
        findChild(tool.contentItem, "outBeatInput").currentIndex = 0
        tool.show()
        return tool
    }

    function test_okSendsTheInputs_data() {
        return [
            { tag: "cut, create", kind: "Cut", edit: false, title: "Create Cut" },
            { tag: "cut, change", kind: "Cut", edit: true, title: "Edit Cut" },
            { tag: "skip, create", kind: "Skip", edit: false, title: "Create Skip" },
            { tag: "skip, change", kind: "Skip", edit: true, title: "Edit Skip" }
        ]
    }

    function test_okSendsTheInputs(data) {
        const tool = makeTool(data.kind)
        tool.isEdit = data.edit
        compare(tool.title, data.title)
        findChild(tool.contentItem, "okButton").clicked()
        const sent = data.edit ? changed : created
        compare(sent.count, 1)
        compare((data.edit ? created : changed).count, 0)
        compare(sent.signalArguments[0][0], "2")
        compare(String(sent.signalArguments[0][1]), "3")
        compare(sent.signalArguments[0][2], "3")
        compare(String(sent.signalArguments[0][3]), "1")
        compare(closing.count, 1)
        verify(!tool.visible)
    }

    function test_cancelSendsNothing_data() {
        return [ { tag: "cut", kind: "Cut" }, { tag: "skip", kind: "Skip" } ]
    }

    function test_cancelSendsNothing(data) {
        const tool = makeTool(data.kind)
        findChild(tool.contentItem, "cancelButton").clicked()
        compare(created.count, 0)
        compare(changed.count, 0)
        compare(closing.count, 1)
        verify(!tool.visible)
    }

    // The id label stays hidden in these windows.
    function test_eventIdIsHidden() {
        const tool = makeTool("Cut")
        tool.eventId = "CUT2"
        const label = findChild(tool.contentItem, "eventIdLabel")
        compare(label.value, "CUT2")
        verify(!label.visible)
    }
}
