import QtQuick
import QtTest
import com.quillmere.musical_ui

// The edit panel: its bar, tabs, version label and relays.
Item {
    id: top
    width: 1200
    height: 400

    Component {
        id: panelComponent
        EditPanel {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "EditPanel"
        when: windowShown

        // Retargets a spy without it looking for the old signal on the new target.
        function watch(aSpy, target, signalName) {
            aSpy.target = null
            aSpy.signalName = signalName
            aSpy.target = target
            aSpy.clear()
        }

        function makePanel() {
            const panel = createTemporaryObject(panelComponent, top)
            verify(panel !== null)
            return panel
        }

        function test_versionLabelStartsAtZero() {
            const panel = makePanel()
            const label = findChild(panel, "logVersionLabel")
            compare(label.text, "Log v0.0")
            compare(label.textFormat, Text.PlainText)
            panel.logVersionText = "Log v2.3"
            compare(label.text, "Log v2.3")
        }

        function test_permissionDisablesOnlyTheBar() {
            const panel = makePanel()
            panel.setAdminPermission(false)
            verify(!panel.editBarControl.enabled)
            verify(!findChild(panel, "edit_cut").enabled)
            verify(panel.songListControl.enabled)
            verify(panel.markerListControl.enabled)
            verify(panel.eventListControl.enabled)
            panel.setAdminPermission(true)
            verify(panel.editBarControl.enabled)
        }

        function test_mixerTab_data() {
            return [{ tag: "without mixer", showMixer: false, index: 0 },
                    { tag: "with mixer", showMixer: true, index: 1 }]
        }

        function test_mixerTab(data) {
            const panel = makePanel()
            panel.showMixer = data.showMixer
            compare(findChild(panel, "middleTabs").currentIndex, data.index)
            compare(findChild(panel, "mixerTab").visible, data.showMixer)
            compare(panel.markerListControl.visible, !data.showMixer)
            verify(panel.mixerControl !== null)
        }

        function test_oscFollowsThePanel() {
            const panel = makePanel()
            const osc = findChild(panel, "edit_osc")
            verify(osc.enabled)
            compare(osc.toolTip.text, "Send an OSC command")
            panel.oscEnable = false
            verify(!osc.enabled)
            verify(!panel.eventListControl.enableOsc)
            compare(osc.toolTip.text, "Send an OSC command.<br><i>Unavailable in Bell|wyn.</i>")
        }

        function test_toolButtonsRelay_data() {
            return [
                { tag: "caesura", button: "edit_caesura", signal: "caesuraButtonPressed" },
                { tag: "click", button: "edit_click", signal: "clickButtonPressed" },
                { tag: "cut", button: "edit_cut", signal: "cutButtonPressed" },
                { tag: "marker", button: "edit_marker", signal: "markerButtonPressed" },
                { tag: "repeat", button: "edit_repeat", signal: "repeatButtonPressed" },
                { tag: "skip", button: "edit_skip", signal: "skipButtonPressed" },
                { tag: "tempo", button: "edit_tempo", signal: "tempoButtonPressed" },
                { tag: "transpose", button: "edit_transpose", signal: "transposeButtonPressed" },
                { tag: "vamp", button: "edit_vamp", signal: "vampButtonPressed" },
                { tag: "osc", button: "edit_osc", signal: "oscButtonPressed" }
            ]
        }

        function test_toolButtonsRelay(data) {
            const panel = makePanel()
            watch(spy, panel, data.signal)
            const button = findChild(panel, data.button)
            mouseClick(button)
            compare(spy.count, 1)
        }

        function test_rightHandButtonsStartDisabled() {
            const panel = makePanel()
            const bar = panel.editBarControl
            for (const control of [bar.editButtonControl, bar.deleteButtonControl, bar.undoButtonControl,
                                   bar.redoButtonControl, bar.saveControl, bar.shareControl])
                verify(!control.enabled)
            compare(bar.height, 56)
            compare(bar.objectName, "editBar")
        }

        function test_markerClickBecomesMarkerSelected() {
            const panel = makePanel()
            panel.showMixer = false
            panel.markerListControl.model = markerModel
            watch(spy, panel, "markerSelected")
            const list = findChild(panel.markerListControl, "markerList")
            waitForRendering(list)
            mouseClick(list, 20, 25 + 12)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 1)
            spy.signalName = "editSelectedMarkerItem"
            spy.clear()
            mouseDoubleClickSequence(list, 20, 12)
            compare(spy.count, 1)
        }
    }

    ListModel {
        id: markerModel
        ListElement { name: "Intro"; location: "1" }
        ListElement { name: "Verse"; location: "5" }
    }
}
