import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 100
    height: 100

    ListModel { id: sources }
    ListModel { id: instances }

    Component {
        id: managerComponent
        SfxManagerTool { }
    }

    SignalSpy { id: plays; signalName: "playSfx" }
    SignalSpy { id: stops; signalName: "stopSfx" }
    SignalSpy { id: creates; signalName: "addSoundEffectInstanceClicked" }
    SignalSpy { id: edits; signalName: "editSoundEffectInstanceClicked" }
    SignalSpy { id: deletes; signalName: "deleteSoundEffectInstanceClicked" }
    SignalSpy { id: updates; signalName: "playStateUpdated" }

    TestCase {
        name: "SfxManagerTool"
        when: windowShown

        property var manager: null

        function makeManager(sourceCount, instanceRows) {
            sources.clear()
            instances.clear()
            for (let i = 0; i < sourceCount; ++i)
                sources.append({ sfxid: "src" + i, displayname: "Source " + i })
            for (const row of instanceRows)
                instances.append(row)
            manager = createTemporaryObject(managerComponent, root, {
                availableSoundEffectsModel: sources, soundEffectInstancesModel: instances })
            verify(manager)
            for (const spy of [plays, stops, creates, edits, deletes, updates]) {
                spy.target = manager
                spy.clear()
            }
            manager.requestActivate()
            tryCompare(manager, "active", true)
            waitForRendering(manager.contentItem)
            return manager
        }

        function rows(n) {
            const result = []
            for (let i = 0; i < n; ++i)
                result.push({ eventId: "S" + i, summary: "Instance " + i, isReady: true })
            return result
        }

        function instanceRow(i) {
            const list = findChild(manager.contentItem, "instanceList")
            list.positionViewAtIndex(i, 1)
            return list.itemAtIndex(i)
        }
        function button(name) { return findChild(manager.contentItem, name) }
        function clickRow(i) { mouseClick(findChild(instanceRow(i), "selectArea")) }
        function clickPlay(i) { mouseClick(findChild(instanceRow(i), "playArea")) }
        function clearSpies() { for (const spy of [plays, stops, creates, edits, deletes, updates]) spy.clear() }

        function test_createNeedsSourcesAndNothingPlaying() {
            makeManager(0, rows(1))
            verify(!button("createButton").enabled)
            sources.append({ sfxid: "src0", displayname: "Door" })
            tryVerify(() => button("createButton").enabled)
            compare(manager.selectedSfxEffectId, "src0")
            mouseClick(button("createButton"))
            compare(creates.count, 1)
            compare(creates.signalArguments[0][0], "src0")
        }

        function test_playingDisablesTheButtonsUntilEveryInstanceStops() {
            makeManager(2, rows(3))
            clickRow(0)
            verify(button("editButton").enabled)
            clickPlay(0)
            clickPlay(1)
            compare(plays.count, 2)
            compare(manager.playing, ["S0", "S1"])
            verify(findChild(instanceRow(0), "playButton").playing)
            for (const name of ["createButton", "editButton", "deleteButton"])
                verify(!button(name).enabled, name)
            clickPlay(0)
            compare(stops.signalArguments[0][0], "S0")
            verify(!button("createButton").enabled)
            manager.sfxFinished("S1")
            compare(manager.playing, [])
            for (const name of ["createButton", "editButton", "deleteButton"])
                verify(button(name).enabled, name)
        }

        // The buttons keep following their rules after the first report.
        function test_buttonsKeepTheirRulesAfterAnUpdate() {
            makeManager(0, rows(1))
            manager.playStateUpdated()
            verify(!button("createButton").enabled)
            sources.append({ sfxid: "src0", displayname: "Door" })
            tryVerify(() => button("createButton").enabled)
            clickRow(0)
            manager.playStateUpdated()
            manager.selectedSfxInstanceEventId = ""
            verify(!button("editButton").enabled)
        }

        function test_deleteClearsTheSelection() {
            makeManager(1, rows(2))
            clickRow(1)
            mouseClick(button("deleteButton"))
            compare(stops.signalArguments[0][0], "S1")
            compare(deletes.signalArguments[0][0], "S1")
            compare(manager.selectedSfxInstanceEventId, "")
            verify(!button("editButton").enabled)
            verify(!button("deleteButton").enabled)
        }

        function test_clickOnTheSelectedRowEmitsNothing() {
            makeManager(1, rows(2))
            clickRow(1)
            compare(manager.selectedSfxInstanceEventId, "S1")
            clearSpies()
            clickRow(1)
            compare(updates.count, 0)
        }

        function test_doubleClickEditsOnlyWhileNothingPlays_data() {
            return [ { tag: "nothing playing", playing: false, edits: 1 }, { tag: "one playing", playing: true, edits: 0 } ]
        }

        function test_doubleClickEditsOnlyWhileNothingPlays(data) {
            makeManager(1, rows(2))
            if (data.playing)
                clickPlay(1)
            clickRow(0)
            clearSpies()
            mouseDoubleClickSequence(findChild(instanceRow(0), "selectArea"))
            compare(edits.count, data.edits)
            compare(stops.count, data.edits)
        }

        function test_notReadyRowTakesNoMouseAndTheArrowsSkipIt() {
            makeManager(1, [{ eventId: "S0", summary: "a", isReady: true },
                            { eventId: "S1", summary: "b", isReady: false },
                            { eventId: "S2", summary: "c", isReady: true }])
            verify(findChild(instanceRow(1), "notReadyCover").visible)
            mouseClick(instanceRow(1), 10, 20)
            compare(manager.selectedSfxInstanceEventId, "")
            mouseClick(instanceRow(1), instanceRow(1).width - 20, 20)
            compare(plays.count, 0)
            clickRow(0)
            windowKeys.click(manager, Qt.Key_Down)
            compare(manager.selectedSfxInstanceEventId, "S2")
            windowKeys.click(manager, Qt.Key_Up)
            compare(manager.selectedSfxInstanceEventId, "S0")
        }

        // Space follows the buttons' rules: nothing while a sound plays or
        // with no instance selected.
        function test_spaceFollowsTheButtonRules_data() {
            return [
                { tag: "instance list, selected, idle", list: "instance", select: true, play: false, edits: 1, creates: 0 },
                { tag: "instance list, playing", list: "instance", select: true, play: true, edits: 0, creates: 0 },
                { tag: "instance list, nothing selected", list: "instance", select: false, play: false, edits: 0, creates: 0 },
                { tag: "source list, idle", list: "source", select: false, play: false, edits: 0, creates: 1 },
                { tag: "source list, playing", list: "source", select: false, play: true, edits: 0, creates: 0 },
            ]
        }

        function test_spaceFollowsTheButtonRules(data) {
            makeManager(1, rows(2))
            if (data.play)
                clickPlay(1)
            if (data.select)
                clickRow(0)
            findChild(manager.contentItem, data.list + "List").forceActiveFocus()
            if (!data.select)
                manager.selectedSfxInstanceEventId = ""
            clearSpies()
            windowKeys.click(manager, Qt.Key_Space)
            compare(edits.count, data.edits)
            compare(creates.count, data.creates)
        }

        function test_finishedSoundLeavesTheRecordOnce_data() {
            return [
                { tag: "playing instance", playId: "S0", finished: "S0", remaining: [] },
                { tag: "instance not playing", playId: "S0", finished: "S3", remaining: ["S0"] },
            ]
        }

        function test_finishedSoundLeavesTheRecordOnce(data) {
            makeManager(1, rows(5))
            clickPlay(0)
            clearSpies()
            manager.sfxFinished(data.finished)
            compare(manager.playing, data.remaining)
            compare(updates.count, 1)
        }

        // A row scrolled out of view has no delegate to hear the report.
        function test_finishedWhileScrolledOutOfView() {
            makeManager(1, rows(60))
            clickPlay(0)
            const list = findChild(manager.contentItem, "instanceList")
            list.positionViewAtEnd()
            waitForRendering(list)
            manager.sfxFinished("S0")
            compare(manager.playing, [])
            verify(button("createButton").enabled)
        }

        function test_rowCreatedWhilePlayingShowsStop() {
            makeManager(1, rows(1))
            manager.playing = ["S9"]
            instances.append({ eventId: "S9", summary: "late", isReady: true })
            verify(findChild(instanceRow(1), "playButton").playing)
        }

        function test_tabMovesBetweenTheLists() {
            makeManager(1, rows(1))
            const sourceList = findChild(manager.contentItem, "sourceList")
            sourceList.forceActiveFocus()
            windowKeys.click(manager, Qt.Key_Tab)
            verify(findChild(manager.contentItem, "instanceList").activeFocus)
            sourceList.forceActiveFocus()
            windowKeys.click(manager, Qt.Key_Backtab, Qt.ShiftModifier)
            verify(button("closeButton").activeFocus)
        }

        function test_escapeClosesAndRequestsClose() {
            makeManager(1, rows(1))
            let requested = 0
            manager.requestClose.connect(() => requested++)
            windowKeys.click(manager, Qt.Key_Escape)
            tryCompare(manager, "visible", false)
            compare(requested, 1)
        }
    }
}
