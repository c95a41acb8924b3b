import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 400
    height: 300

    ListModel {
        id: players
        property var calls: []
        function playTrack(playerId) { calls.push("play " + playerId) }
        function stopTrack(playerId, isUrgent) { calls.push("stop " + playerId + " " + isUrgent) }
    }

    ActiveAudioList { id: list; width: 400; height: 300; model: players }

    SignalSpy { id: seeks; target: list; signalName: "setPosition" }

    TestCase {
        name: "ActiveAudioList"
        when: windowShown

        function init() {
            players.clear()
            players.calls = []
            seeks.clear()
        }

        function addPlayer(values) {
            const row = { id: 7, name: "Thunder", isPlaying: false, isPinned: false, progress: 0, duration: 200 }
            for (const key in values)
                row[key] = values[key]
            players.append(row)
            waitForRendering(list)
            return findChild(list, "activeAudioList").itemAtIndex(players.count - 1)
        }

        function test_formatTime_data() {
            return [
                { tag: "59.9", time: 59.9, text: "0:59" },
                { tag: "60", time: 60, text: "1:00" },
                { tag: "605", time: 605, text: "10:05" },
                { tag: "3600", time: 3600, text: "60:00" },
            ]
        }

        function test_formatTime(data) {
            const row = addPlayer({})
            compare(row.formatTime(data.time), data.text)
        }

        function test_timeTextAndName() {
            let row = addPlayer({ progress: 0.5, duration: 200 })
            compare(findChild(row, "timeDisplay").text, "1:40 / 3:20")
            compare(findChild(row, "nameText").text, "Thunder")
            row = addPlayer({ name: "", duration: 0, progress: 0.25 })
            compare(findChild(row, "timeDisplay").text, "0:00 / 0:00")
            compare(findChild(row, "nameText").text, "Name not set")
            verify(findChild(row, "playedPortion").width > 0)
        }

        function test_seekClick_data() {
            return [
                { tag: "near the start snaps to 0", fraction: 0.003, expected: 0 },
                { tag: "near the end snaps to 1", fraction: 0.997, expected: 1 },
                { tag: "middle", fraction: 0.5, expected: 0.5 },
            ]
        }

        function test_seekClick(data) {
            const row = addPlayer({ duration: 200 })
            const area = findChild(row, "seekArea")
            mouseClick(area, area.width * data.fraction, area.height / 2)
            compare(seeks.count, 1)
            compare(seeks.signalArguments[0][0], 7)
            fuzzyCompare(seeks.signalArguments[0][1], data.expected, 0.01)
            fuzzyCompare(players.get(0).progress, data.expected, 0.01)
        }

        function test_noLengthIgnoresSeeks() {
            const row = addPlayer({ duration: 0 })
            const area = findChild(row, "seekArea")
            mouseClick(area, area.width / 2, area.height / 2)
            compare(seeks.count, 0)
            compare(players.get(0).progress, 0)
        }

        function test_playButtonAsksTheModel() {
            let row = addPlayer({ isPlaying: true })
            mouseClick(findChild(row, "playArea"))
            compare(players.calls, ["stop 7 false"])
            verify(findChild(row, "playButton").playing, "the symbol follows the model only")
            players.setProperty(0, "isPlaying", false)
            verify(!findChild(row, "playButton").playing)
            mouseClick(findChild(row, "playArea"))
            compare(players.calls, ["stop 7 false", "play 7"])
        }

        // The grey overlay shows an unpinned player, also for a row that
        // starts pinned.
        function test_pinOverlayFollowsThePinState() {
            const row = addPlayer({ isPinned: true })
            const overlay = findChild(row, "colorOverlay")
            verify(!overlay.visible)
            mouseClick(findChild(row, "pinArea"))
            compare(players.get(0).isPinned, false)
            verify(overlay.visible)
            mouseClick(findChild(row, "pinArea"))
            compare(players.get(0).isPinned, true)
            verify(!overlay.visible)
        }

        function test_rowsLeaveRoomForTheScrollBar() {
            const row = addPlayer({})
            const bar = findChild(list, "scrollBar")
            verify(bar.visible)
            compare(row.width, list.width - bar.width)
            compare(row.height, 40)
        }
    }
}
