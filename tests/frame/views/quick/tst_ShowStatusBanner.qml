import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.musical_ui

// The status banner: bar and beat with leading zeros, show texts as plain text,
// and the MIDI and OSC lights.
Item {
    id: top
    width: 800
    height: 200

    Component {
        id: bannerComponent
        ShowStatusBanner {
            width: 700
        }
    }

    TestCase {
        name: "ShowStatusBanner"
        when: windowShown

        function makeBanner() {
            const banner = createTemporaryObject(bannerComponent, top)
            verify(banner !== null)
            return banner
        }

        function test_zeroFill_data() {
            return [
                { tag: "bar 7", number: 7, width: 4, expected: "0007" },
                { tag: "beat 3", number: 3, width: 2, expected: "03" },
                { tag: "decimal point", number: 1.5, width: 4, expected: "001.5" },
                { tag: "text", number: "12", width: 4, expected: "0012" },
                { tag: "already wide", number: "12345", width: 4, expected: "12345" }
            ]
        }

        function test_zeroFill(data) {
            compare(makeBanner().zeroFill(data.number, data.width), data.expected)
        }

        function test_initialValues() {
            const banner = makeBanner()
            compare(findChild(banner, "measureText").text, "0000")
            compare(findChild(banner, "beatText").text, "00")
            compare(banner.key, "TBD")
            compare(banner.tempo, "TBD")
            compare(banner.meter, "TBD")
            compare(banner.transpose, "TBD")
            compare(banner.tempoScale, "TBD")
            compare(banner.volumeLevelPercent, 1)
            verify(!banner.albumArtImageControl.visible)
        }

        function test_barAndBeatShowLeadingZeros() {
            const banner = makeBanner()
            banner.measure = "7"
            banner.beat = "3"
            compare(findChild(banner, "measureText").text, "0007")
            compare(findChild(banner, "beatText").text, "03")
        }

        function test_showTextsArePlainText() {
            const banner = makeBanner()
            banner.songTitle = "<img src='http://127.0.0.1:1/x.png'>Finale"
            const title = findChild(banner, "songTitleText")
            compare(title.textFormat, Text.PlainText)
            compare(title.text, "<img src='http://127.0.0.1:1/x.png'>Finale")
            banner.flowControlLabel = "<b>Vamp</b>"
            compare(findChild(findChild(banner, "flowControl"), "label").textFormat, Text.PlainText)
        }

        // The Text of a shown tool tip that reads `text`, or null.
        function shownTip(item, text) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible)
                    continue
                if (child.text === text && child.textFormat !== undefined)
                    return child
                const found = shownTip(child, text)
                if (found)
                    return found
            }
            return null
        }

        // A title too long for the banner is shown whole when pointed at, and
        // as plain text there too: a show's title is outside text.
        function test_aLongTitlesToolTipIsPlainText() {
            const banner = makeBanner()
            banner.songTitle = "<img src='http://127.0.0.1:1/x.png'><b>Finale</b> "
                + "and a title far too long for the banner to show in its two lines of room"
            const title = findChild(banner, "songTitleText")
            tryVerify(() => title.truncated)
            mouseMove(title, 10, 5)
            let tip = null
            tryVerify(() => (tip = shownTip(top.Overlay.overlay, banner.songTitle)) !== null, 3000)
            compare(tip.textFormat, Text.PlainText)
        }

        function test_midiLightStaysOnWhileNoticesKeepComing() {
            const banner = makeBanner()
            const midi = findChild(banner, "midiText")
            const timer = findChild(banner, "midiTimer")
            compare(midi.color, banner.defaultNotificationColor)
            banner.highlightMidiNotice()
            compare(midi.color, banner.highlightedNotificationColor)
            verify(timer.running)
            banner.highlightMidiNotice()
            verify(timer.running)
            compare(midi.color, banner.highlightedNotificationColor)
            tryCompare(midi, "color", banner.defaultNotificationColor, 3000)
        }

        function test_oscLightOutgoingThenIncoming() {
            const banner = makeBanner()
            const osc = findChild(banner, "oscText")
            banner.highlightOscOutgoingNotice()
            compare(osc.color, Qt.color("#FFD700"))
            banner.highlightOscNotice()
            compare(osc.color, banner.highlightedNotificationColor)
            verify(findChild(banner, "oscTimer").running)
            tryCompare(osc, "color", banner.defaultNotificationColor, 3000)
        }

        function test_barBeatClickAsksForAJump() {
            const banner = makeBanner()
            const spy = createTemporaryObject(spyComponent, top, { target: banner })
            mouseClick(findChild(banner, "measureText"))
            mouseClick(findChild(banner, "beatText"))
            compare(spy.count, 2)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {
            signalName: "barBeatClicked"
        }
    }
}
