import QtQuick
import QtTest
import com.quillmere.musical_ui

// The transport buttons: each asks with its own signal; fade with its times.
Item {
    id: top
    width: 800
    height: 200

    Component {
        id: controlComponent
        PlayControl {
        }
    }

    Component {
        id: spyComponent
        SignalSpy {
        }
    }

    TestCase {
        name: "PlayControl"
        when: windowShown

        function test_buttonsAsk_data() {
            return [
                { tag: "prev", button: "prevButton", signal: "prevSong" },
                { tag: "next", button: "nextButton", signal: "nextSong" },
                { tag: "stop", button: "stopButton", signal: "stop" },
                { tag: "play", button: "playButton", signal: "play" },
                { tag: "pause", button: "pauseButton", signal: "pause" },
                { tag: "exit vamp", button: "exitVampButton", signal: "continueFlow" }
            ]
        }

        function test_buttonsAsk(data) {
            const control = createTemporaryObject(controlComponent, top)
            control.pauseEnabled = true
            const spy = createTemporaryObject(spyComponent, top, { target: control, signalName: data.signal })
            mouseClick(findChild(control, data.button))
            compare(spy.count, 1)
        }

        function test_initialState() {
            const control = createTemporaryObject(controlComponent, top)
            verify(!control.pauseEnabled)
            verify(!control.pauseToggled)
            verify(!control.stopToggled)
            verify(!control.fadeEnabled)
            compare(control.height, 52)
        }

        function test_fadeClickFadesOverThreeSeconds() {
            const control = createTemporaryObject(controlComponent, top)
            control.fadeEnabled = true
            const spy = createTemporaryObject(spyComponent, top, { target: control, signalName: "fade" })
            mouseClick(findChild(control, "fadeButton"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 3000)
        }

        function test_fadeHiddenWithoutShowFade() {
            const control = createTemporaryObject(controlComponent, top, { showFade: false })
            const bar = findChild(control, "fadeBar")
            verify(!bar.visible)
            compare(bar.width, 0)
        }

        function test_exitVampGlowsWhileHighlighted() {
            const control = createTemporaryObject(controlComponent, top)
            const button = findChild(control, "exitVampButton")
            verify(!button.radiant)
            control.highlightContinueButton = true
            verify(button.radiant)
            verify(button.toggled)
            control.highlightContinueButton = false
            verify(!button.radiant)
        }
    }
}
