import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 200
    height: 100

    SfxPlayButton { id: button; x: 0; y: 0; width: 24; height: 24 }

    SignalSpy { id: paints; signalName: "paint" }

    TestCase {
        name: "SfxPlayButton"
        when: windowShown

        function init() {
            paints.target = findChild(button, "canvas")
            button.buttonManagesState = true
            button.playing = false
            waitForRendering(button)
            paints.clear()
        }

        function test_handleClick_data() {
            return [
                { tag: "managed, to playing", manages: true, start: false, click: true, expected: true },
                { tag: "managed, back to stopped", manages: true, start: true, click: false, expected: false },
                { tag: "not managed keeps its state", manages: false, start: false, click: true, expected: false },
            ]
        }

        function test_handleClick(data) {
            button.playing = data.start
            button.buttonManagesState = data.manages
            paints.clear()
            button.handleClick(data.click)
            compare(button.playing, data.expected)
            if (data.start === data.expected) {
                wait(50)
                compare(paints.count, 0)
            }
        }

        function test_sameValueDoesNotRepaint() {
            button.playing = false
            wait(50)
            compare(paints.count, 0)
            button.playing = true
            tryVerify(() => paints.count > 0)
        }

        // The symbols span the middle half of the box.
        function test_symbolsScaleWithTheItem_data() {
            return [
                { tag: "play triangle", playing: false, inside: [[8, 12], [7, 7], [14, 12]], outside: [[4, 12], [17, 7], [12, 20]] },
                { tag: "stop square", playing: true, inside: [[7, 7], [17, 17], [12, 12]], outside: [[4, 4], [19, 19], [12, 20]] },
            ]
        }

        function test_symbolsScaleWithTheItem(data) {
            button.playing = data.playing
            waitForRendering(button)
            wait(50)
            const image = grabImage(button)
            const colour = data.playing ? "red" : "green"
            for (const p of data.inside) {
                const pixel = image.pixel(p[0], p[1])
                if (colour === "red")
                    verify(pixel.r > 0.8 && pixel.g < 0.2, "red at " + p)
                else
                    verify(pixel.g > 0.4 && pixel.r < 0.2, "green at " + p)
            }
            // Outside the symbol the window's background shows.
            for (const p of data.outside) {
                const pixel = image.pixel(p[0], p[1])
                verify(Math.abs(pixel.r - pixel.g) < 0.1, "no symbol at " + p)
            }
        }
    }
}
