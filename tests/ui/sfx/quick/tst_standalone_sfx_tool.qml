import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 100
    height: 100

    ListModel {
        id: effects
        ListElement { displayname: "Door Slam"; sfxid: "door" }
        ListElement { displayname: "Thunder"; sfxid: "thunder" }
    }
    ListModel {
        id: paths
        ListElement { path_name: "Pit"; path_id: "0b6c7c1e-5b1a-4c55-9d43-2d3c1c3f0a11" }
        ListElement { path_name: "Stage"; path_id: "10" }
    }

    Component {
        id: toolComponent
        StandaloneSfxTool { visible: true; effectModel: effects; outputPathsModel: paths }
    }

    SignalSpy { id: creates; signalName: "createRequest" }
    SignalSpy { id: changes; signalName: "changeRequest" }
    SignalSpy { id: closings; signalName: "toolClosing" }

    TestCase {
        name: "StandaloneSfxTool"
        when: windowShown

        property var tool: null

        function makeTool(properties) {
            tool = createTemporaryObject(toolComponent, root, properties || {})
            for (const spy of [creates, changes, closings]) {
                spy.target = tool
                spy.clear()
            }
            tool.requestActivate()
            tryCompare(tool, "active", true)
            return tool
        }
        function child(name) { return findChild(tool.contentItem, name) }
        function pressOk() { mouseClick(findChild(child("editButtons"), "okButton")) }
        function lastArgs() { return (tool.isEdit ? changes : creates).signalArguments[0] }

        function test_volumeGain_data() {
            return [
                { tag: "fresh dialog", position: -1, gain: 0.136008 },
                { tag: "bottom", position: 0.04076220398, gain: 0.0001 },
                { tag: "mark", position: 0.7866278611, gain: 0.501187 },
                { tag: "top", position: 1.0, gain: 1.0 },
            ]
        }

        function test_volumeGain(data) {
            makeTool()
            if (data.position >= 0)
                tool.volume = data.position
            pressOk()
            fuzzyCompare(lastArgs()[5], data.gain, 1e-6)
        }

        function test_volumeToolTip_data() {
            return [ { tag: "bottom", position: 0.04076220398, text: "Value: -80.0 dB" },
                     { tag: "mark", position: 0.7866278611, text: "Value: -6.0 dB" },
                     { tag: "top", position: 1.0, text: "Value: 0.0 dB" } ]
        }

        function test_volumeToolTip(data) {
            makeTool()
            tool.volume = data.position
            compare(findChild(child("volumeSlider"), "volumeToolTip").text, data.text)
        }

        function test_fadeRule_data() {
            return [
                { tag: "1.5", text: "1.5", ms: 1500 },
                { tag: "empty", text: "", ms: 0 },
                { tag: "letters", text: "abc", ms: 0 },
                { tag: "unit after the number", text: " 2.5 s", ms: 2500 },
                { tag: "-1", text: "-1", ms: -1000 },
                { tag: "huge stops at the int range", text: "1e12", ms: 2147483647 },
                { tag: "huge negative", text: "-1e12", ms: -2147483648 },
            ]
        }

        function test_fadeRule(data) {
            makeTool()
            tool.fadeIn = data.text
            tool.fadeOut = data.text
            pressOk()
            compare(lastArgs()[8], data.ms)
            compare(lastArgs()[9], data.ms)
        }

        function test_requestByMode_data() {
            return [ { tag: "create", isEdit: false, title: "Create Instance" },
                     { tag: "edit", isEdit: true, title: "Edit Instance" } ]
        }

        function test_requestByMode(data) {
            makeTool({ isEdit: data.isEdit })
            compare(tool.title, data.title)
            tool.loop = true
            tool.reverb = 50.7
            tool.effectIdIndex = 1
            tool.outputPathIndex = -1
            pressOk()
            compare(creates.count, data.isEdit ? 0 : 1)
            compare(changes.count, data.isEdit ? 1 : 0)
            compare(closings.count, 1)
            verify(!tool.visible)
            const args = lastArgs()
            compare(args[0], "Thunder")
            compare(args[2], -1)
            compare(args[1], "")
            compare(args[3], "thunder")
            compare(args[4], 1)
            compare(args[6], 50)
            compare(args[7], 50)
            compare(args[10], -1)
        }

        function test_cancelAndEscapeSendNothing_data() {
            return [ { tag: "Cancel", key: false }, { tag: "Escape", key: true } ]
        }

        function test_cancelAndEscapeSendNothing(data) {
            makeTool()
            if (data.key) {
                child("content").forceActiveFocus()
                windowKeys.click(tool, Qt.Key_Escape)
            } else {
                mouseClick(findChild(child("editButtons"), "cancelButton"))
            }
            compare(creates.count + changes.count, 0)
            compare(closings.count, 1)
            verify(!tool.visible)
        }

        function test_returnActsAsOk() {
            makeTool()
            child("content").forceActiveFocus()
            windowKeys.click(tool, Qt.Key_Return)
            compare(creates.count, 1)
            compare(closings.count, 1)
        }

        function test_nameFollowsTheSourceUntilTyped() {
            makeTool()
            tool.effectIdIndex = 0
            compare(tool.name, "Door Slam")
            tool.effectIdIndex = 1
            compare(tool.name, "Thunder")
            const field = child("nameField")
            field.forceActiveFocus()
            windowKeys.click(tool, Qt.Key_End)
            windowKeys.click(tool, Qt.Key_X)
            verify(tool.isNameDirty)
            tool.effectIdIndex = 0
            compare(tool.name, "Thunderx")
            mouseClick(findChild(child("editButtons"), "cancelButton"))
            compare(tool.name, "Thunderx")
            tool.visible = true
            tool.close()
            verify(!tool.isNameDirty)
            compare(tool.name, "Door Slam")
        }

        // Output path ids are UUID texts.
        function test_outputPathFromId_data() {
            return [ { tag: "uuid", id: "0b6c7c1e-5b1a-4c55-9d43-2d3c1c3f0a11", index: 0 },
                     { tag: "numeric text", id: "10", index: 1 },
                     { tag: "uuid prefix is no match", id: "0", index: -1 },
                     { tag: "unknown", id: "nope", index: -1 } ]
        }

        function test_outputPathFromId(data) {
            makeTool()
            tool.setOutputPathIndexFromName(data.id)
            compare(tool.outputPathIndex, data.index)
        }

        function test_hiddenRowsTakeNoRoomAndSizeFollowsTheContent() {
            makeTool()
            verify(!child("outputPathBox").visible)
            verify(!child("reverbSlider").visible)
            compare(tool.width, child("content").implicitWidth + 50)
            compare(tool.height, child("content").implicitHeight + 50)
        }
    }
}
