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
    }

    Component {
        id: toolComponent
        SfxPropertyTool { visible: true; effectModel: effects }
    }

    SignalSpy { id: updates; signalName: "updateCustomAudioEntry" }
    SignalSpy { id: closings; signalName: "toolClosing" }

    TestCase {
        name: "SfxPropertyTool"
        when: windowShown

        property var tool: null

        function makeTool(properties) {
            tool = createTemporaryObject(toolComponent, root, properties || {})
            for (const spy of [updates, closings]) {
                spy.target = tool
                spy.clear()
            }
            tool.requestActivate()
            tryCompare(tool, "active", true)
            return tool
        }
        function child(name) { return findChild(tool.contentItem, name) }
        function okButton() { return findChild(child("editButtons"), "okButton") }

        function test_freshDialogWithAFile() {
            makeTool()
            tool.fileUrl = testAudioUrl
            mouseClick(okButton())
            compare(updates.count, 1)
            const args = updates.signalArguments[0]
            compare(String(args[0]), String(testAudioUrl))
            compare(args[1], 0)
            fuzzyCompare(args[2], 0.501187, 1e-6)
            compare(args[3], 50)
            compare(args[6], false)
            compare(closings.count, 1)
            verify(!tool.visible)
        }

        // Without a chosen file OK would send the file control's own folder.
        function test_okWaitsForAFileWhenACustomFileIsUsed() {
            makeTool()
            compare(String(tool.fileUrl), "")
            verify(!okButton().enabled)
            tool.accept()
            compare(updates.count, 0)
            tool.usesCustomAudioFile = false
            verify(okButton().enabled)
            tool.usesCustomAudioFile = true
            tool.fileUrl = testAudioUrl
            verify(okButton().enabled)
        }

        function test_valuesSent_data() {
            return [
                { tag: "bottom, stop, fades, loop", volume: 0.04076220398, command: 1, fade: "1.5", loop: true, gain: 0.0001, ms: 1500 },
                { tag: "top, letters", volume: 1.0, command: 0, fade: "abc", loop: false, gain: 1.0, ms: 0 },
                { tag: "negative fade", volume: 1.0, command: 0, fade: "-1", loop: false, gain: 1.0, ms: -1000 },
                { tag: "huge fade", volume: 1.0, command: 0, fade: "99999999999", loop: false, gain: 1.0, ms: 2147483647 },
            ]
        }

        function test_valuesSent(data) {
            makeTool({ usesCustomAudioFile: false })
            tool.volume = data.volume
            tool.commandIndex = data.command
            tool.fadeIn = data.fade
            tool.fadeOut = data.fade
            tool.loop = data.loop
            mouseClick(okButton())
            const args = updates.signalArguments[0]
            compare(args[1], data.command)
            fuzzyCompare(args[2], data.gain, 1e-6)
            compare(args[4], data.ms)
            compare(args[5], data.ms)
            compare(args[6], data.loop)
        }

        function test_sourceControlsFollowTheMode_data() {
            return [ { tag: "custom file", custom: true }, { tag: "source file", custom: false } ]
        }

        function test_sourceControlsFollowTheMode(data) {
            makeTool({ usesCustomAudioFile: data.custom })
            compare(child("fileControl").visible, data.custom)
            compare(child("effectBox").visible, !data.custom)
            compare(child("eventIdLabel").visible, !data.custom)
        }

        function test_cancelAndCloseSendNothing_data() {
            return [ { tag: "Cancel", cancel: true }, { tag: "close button", cancel: false } ]
        }

        function test_cancelAndCloseSendNothing(data) {
            makeTool({ usesCustomAudioFile: false })
            tool.isNameDirty = true
            if (data.cancel)
                mouseClick(findChild(child("editButtons"), "cancelButton"))
            else
                tool.close()
            compare(updates.count, 0)
            compare(closings.count, 1)
            verify(!tool.isNameDirty)
            verify(!tool.visible)
        }

        function test_panIsSentAsSet() {
            makeTool({ usesCustomAudioFile: false })
            tool.pan = 20
            mouseClick(okButton())
            compare(updates.signalArguments[0][3], 20)
        }
    }
}
