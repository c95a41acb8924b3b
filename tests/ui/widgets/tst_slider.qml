import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 500
    height: 300

    property var movedValues: []

    Column {
        spacing: 20
        x: 10
        y: 10

        MivoCustomSlider {
            id: slider
            width: 220
            onMoved: root.movedValues.push(value)
        }

        MivoCustomVolumeSlider {
            id: volume
            width: 220
        }

        MivoCustomVolumeSlider {
            id: lazyVolume
            width: 220
            toolTipOnDemand: true
        }

        MivoCustomDial {
            id: dial
        }
    }

    // The main window's Right: Advance.
    property int advanced: 0
    Shortcut {
        sequence: "Right"
        onActivated: root.advanced++
    }

    SignalSpy { id: sliderMoves; target: slider; signalName: "moved" }
    SignalSpy { id: volumeMoves; target: volume; signalName: "moved" }

    TestCase {
        name: "Slider"
        when: windowShown

        function init() {
            for (const control of [slider, volume]) {
                const popup = findChild(control, "valuePopup")
                if (popup.opened)
                    popup.close()
                tryCompare(popup, "visible", false)
            }
            slider.from = 0
            slider.to = 1
            slider.zeroMark = 0.5
            slider.showZeroMark = true
            slider.step = 5.0
            slider.value = 0.8
            volume.value = 0.5
            dial.showZeroMark = true
            dial.value = 0
            root.movedValues = []
            sliderMoves.clear()
            volumeMoves.clear()
            root.forceActiveFocus()
        }

        function handleCentreAt(control, value) {
            const hw = control.handle.width
            const position = (value - control.from) / (control.to - control.from)
            return control.leftPadding + hw / 2 + position * (control.availableWidth - hw)
        }

        function dragTo(control, value) {
            const y = control.height / 2
            const start = control.handle.x + control.handle.width / 2
            const end = handleCentreAt(control, value)
            mousePress(control, start, y)
            for (let step = 1; step <= 10; ++step)
                mouseMove(control, start + (end - start) * step / 10, y)
            mouseRelease(control, end, y)
        }

        // Types into the value pop-up and confirms. A text that is refused keeps
        // the pop-up open with a message: `refused` is that message, and Escape
        // then closes the pop-up.
        function enterInPopup(control, text, useButton, refused) {
            mouseClick(control, control.width / 2, control.height / 2, Qt.RightButton)
            const popup = findChild(control, "valuePopup")
            tryCompare(popup, "opened", true)
            const field = findChild(control, "valueField")
            verify(field.field.activeFocus)
            compare(field.field.selectedText, field.text)
            compare(popup.message, "")
            if (text === "")
                keyClick(Qt.Key_Delete)
            for (const character of text)
                keyClick(character)
            compare(field.text, text)
            if (useButton)
                mouseClick(findChild(control, "valueOkButton"))
            else
                keyClick(Qt.Key_Return)
            if (refused !== undefined) {
                verify(popup.visible)
                compare(popup.message, refused)
                verify(findChild(control, "valueMessage").visible)
                // Typing again takes the message away.
                field.field.forceActiveFocus()
                keyClick("1")
                compare(popup.message, "")
                keyClick(Qt.Key_Escape)
            }
            tryCompare(popup, "visible", false)
        }

        // The shader effect items (the effects' own and their sources) under an item.
        function shaderEffectItems(item) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (String(child).startsWith("QQuickShaderEffect"))
                    found.push(child)
                found = found.concat(shaderEffectItems(child))
            }
            return found
        }

        // Qt's software renderer draws no shader effect, and it walks every item of
        // the window at each frame: the handle's halo is not made there (a mixer
        // has a slider per track).
        function test_noHaloWhereEffectsAreUnavailable() {
            compare(slider.GraphicsInfo.api, GraphicsInfo.Software)
            waitForRendering(slider)
            compare(shaderEffectItems(slider).length, 0)
            compare(shaderEffectItems(volume).length, 0)
        }

        function test_dragNearTheZeroMarkSnaps() {
            dragTo(slider, 0.52)
            compare(slider.value, 0.5)
            dragTo(slider, 0.62)
            fuzzyCompare(slider.value, 0.62, 0.01)
            // The users' handlers see the snapped value.
            compare(root.movedValues.indexOf(0.5) >= 0, true)
        }

        function test_snapToleranceIsAFractionOfTheRange_data() {
            return [
                { tag: "0.52 snaps", from: 0, to: 1, value: 0.52, show: true, expected: 0.5 },
                { tag: "0.53 stays", from: 0, to: 1, value: 0.53, show: true, expected: 0.53 },
                { tag: "0.48 snaps", from: 0, to: 1, value: 0.48, show: true, expected: 0.5 },
                { tag: "wide range snaps", from: -10, to: 10, value: 1.0, show: true, expected: 0.5 },
                { tag: "hidden mark never snaps", from: 0, to: 1, value: 0.5001, show: false, expected: 0.5001 },
            ]
        }

        function test_snapToleranceIsAFractionOfTheRange(data) {
            slider.from = data.from
            slider.to = data.to
            slider.showZeroMark = data.show
            slider.value = data.value
            slider.moved()
            compare(slider.value, data.expected)
        }

        // A focused slider or dial takes the arrows before a window shortcut on
        // them; with the focus elsewhere the shortcut runs.
        function test_theArrowsAreTheFocusedControlsBeforeAShortcut() {
            root.advanced = 0
            slider.step = 0.1
            slider.value = 0.2
            for (const control of [slider, dial]) {
                control.forceActiveFocus()
                const before = control.value
                keyClick(Qt.Key_Right)
                const right = control.value
                verify(right > before, String(control))
                keyClick(Qt.Key_Left)
                verify(control.value < right, String(control))
                compare(root.advanced, 0)
            }
            root.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(root.advanced, 1)
        }

        function test_arrowKeysStepAndClamp() {
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(slider.value, 1)
            keyClick(Qt.Key_Left)
            compare(slider.value, 0)
            compare(sliderMoves.count, 2)

            // 0.48 is within a drag's snapping distance of the zero mark: a key
            // steps on all the same, and over the mark.
            slider.step = 0.1
            slider.value = 0.38
            keyClick(Qt.Key_Right)
            fuzzyCompare(slider.value, 0.48, 1e-9)
            keyClick(Qt.Key_Right)
            fuzzyCompare(slider.value, 0.58, 1e-9)
        }

        // Near the zero mark a key moves the value by one step, whichever way:
        // away from the mark, towards it, and past it.
        function test_keysStepByOneStepNearTheZeroMark() {
            volume.value = volume.zeroMark
            volume.forceActiveFocus()
            for (let n = 1; n <= 2; ++n) {
                keyClick(Qt.Key_Right)
                fuzzyCompare(volume.value, volume.zeroMark + n * 0.01, 1e-9)
            }
            for (let n = 1; n >= -1; --n) {
                keyClick(Qt.Key_Left)
                fuzzyCompare(volume.value, volume.zeroMark + n * 0.01, 1e-9)
            }
            compare(volumeMoves.count, 5)
        }

        // A mixer slider at -5.1 dB, just above the -6 dB mark: Left takes it
        // one step down (to -5.4 dB), not to the mark.
        function test_leftNearTheMarkIsOneStepNotAJumpToIt() {
            const toolTip = findChild(volume, "volumeToolTip")
            volume.value = Math.exp(-5.1 / 25)
            volume.forceActiveFocus()
            keyClick(Qt.Key_Left)
            fuzzyCompare(volume.value, Math.exp(-5.1 / 25) - 0.01, 1e-9)
            compare(toolTip.text, "Value: -5.4 dB")
        }

        function test_altRightClickResets_data() {
            return [
                { tag: "to the zero mark", show: true, from: 0, expected: 0.5 },
                { tag: "to zero without a mark", show: false, from: 0, expected: 0 },
                { tag: "to zero clamped into the range", show: false, from: 0.25, expected: 0.25 },
            ]
        }

        function test_altRightClickResets(data) {
            slider.from = data.from
            slider.showZeroMark = data.show
            mouseClick(slider, slider.width / 2, slider.height / 2, Qt.RightButton, Qt.AltModifier)
            compare(slider.value, data.expected)
            compare(sliderMoves.count, 1)
            verify(!findChild(slider, "valuePopup").visible)
        }

        function test_valuePopup_data() {
            const advice = "Enter a number such as 12.5."
            return [
                { tag: "number", text: "0.25", expected: 0.25 },
                { tag: "beyond the range", text: "7", expected: 1 },
                { tag: "not a number", text: "abc", expected: 0.8, refused: "\"abc\" is not a number. " + advice },
                { tag: "number then text", text: "0.25x", expected: 0.8, refused: "\"0.25x\" is not a number. " + advice },
                { tag: "decimal comma", text: "0,25", expected: 0.8, refused: "\"0,25\" is not a number. " + advice },
                { tag: "empty", text: "", expected: 0.8, refused: advice },
                { tag: "number by OK", text: "0.25", expected: 0.25, useButton: true },
                { tag: "not a number by OK", text: "abc", expected: 0.8, useButton: true,
                  refused: "\"abc\" is not a number. " + advice },
            ]
        }

        function test_valuePopup(data) {
            enterInPopup(slider, data.text, data.useButton === true, data.refused)
            compare(slider.value, data.expected)
            compare(sliderMoves.count, data.refused === undefined ? 1 : 0)

            // Opened again, the field shows the value, not what was typed.
            mouseClick(slider, slider.width / 2, slider.height / 2, Qt.RightButton)
            const popup = findChild(slider, "valuePopup")
            tryCompare(popup, "opened", true)
            compare(findChild(slider, "valueField").text, data.expected.toFixed(3))
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
        }

        function test_escapeClosesThePopupWithoutAChange() {
            mouseClick(slider, slider.width / 2, slider.height / 2, Qt.RightButton)
            const popup = findChild(slider, "valuePopup")
            tryCompare(popup, "opened", true)
            compare(findChild(slider, "valueField").text, "0.800")
            keyClick("3")
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(slider.value, 0.8)
            compare(sliderMoves.count, 0)
        }

        function test_zeroMarkLiesUnderTheHandleAtZero() {
            const mark = findChild(slider, "zeroMark")
            for (const zero of [0.5, 0.2, 0.9]) {
                slider.zeroMark = zero
                slider.value = zero
                const markCentre = slider.background.x + mark.x + mark.width / 2
                fuzzyCompare(markCentre, slider.handle.x + slider.handle.width / 2, 1e-6)
            }
            slider.showZeroMark = false
            verify(!mark.visible)
        }

        function test_volumeSliderReadsInDecibels() {
            const toolTip = findChild(volume, "volumeToolTip")
            enterInPopup(volume, "-6")
            compare(volume.value, volume.zeroMark)
            compare(volume.value, 0.7866278611)
            compare(toolTip.text, "Value: -6.0 dB")
            compare(findChild(volume, "valueField").text, "-6.000")

            volume.value = volume.from
            compare(toolTip.text, "Value: -80.0 dB")
            compare(findChild(volume, "valueField").text, "-80.000")
            volume.value = 1
            compare(toolTip.text, "Value: 0.0 dB")

            enterInPopup(volume, "abc", false, "\"abc\" is not a number. Enter a number such as 12.5.")
            compare(volume.value, 1)
            enterInPopup(volume, "-200")
            compare(volume.value, volume.from)
            compare(volumeMoves.count, 2)
        }

        function test_volumeSliderStepsByAHundredth() {
            volume.value = 0.5
            volume.forceActiveFocus()
            keyClick(Qt.Key_Right)
            fuzzyCompare(volume.value, 0.51, 1e-9)
            const toolTip = findChild(volume, "volumeToolTip")
            tryCompare(toolTip, "visible", true)
        }

        function test_volumeToolTipOnDemandComesWithTheFirstHover() {
            lazyVolume.value = 1
            verify(!findChild(lazyVolume, "volumeToolTip"))
            mouseMove(lazyVolume, lazyVolume.width / 2, lazyVolume.height / 2)
            tryVerify(() => findChild(lazyVolume, "volumeToolTip") !== null)
            const toolTip = findChild(lazyVolume, "volumeToolTip")
            compare(toolTip.text, "Value: 0.0 dB")
            tryCompare(toolTip, "visible", true)
            mouseMove(root, 5, root.height - 5)
            tryCompare(toolTip, "visible", false)
        }

        // After a drag the slider keeps the focus; its tip goes with the pointer.
        function test_volumeToolTipGoesAfterADrag() {
            const toolTip = findChild(volume, "volumeToolTip")
            dragTo(volume, 0.9)
            verify(volume.activeFocus)
            tryCompare(toolTip, "visible", true)
            mouseMove(root, 5, root.height - 5)
            tryCompare(toolTip, "visible", false)
            // Stepped from the keyboard afterwards, it tells the value again.
            root.forceActiveFocus()
            volume.forceActiveFocus()
            keyClick(Qt.Key_Left)
            tryCompare(toolTip, "visible", true)
        }

        function test_dialSnapsToItsNotch_data() {
            return [
                { tag: "0.04 snaps", value: 0.04, show: true, expected: 0 },
                { tag: "-0.09 snaps", value: -0.09, show: true, expected: 0 },
                { tag: "0.12 stays", value: 0.12, show: true, expected: 0.12 },
                { tag: "hidden notch", value: 0.04, show: false, expected: 0.04 },
            ]
        }

        function test_dialSnapsToItsNotch(data) {
            dial.showZeroMark = data.show
            dial.value = data.value
            dial.moved()
            compare(dial.value, data.expected)
        }

        // The arrows turn the dial by one step also beside its notch, where a
        // turn by the mouse would snap.
        function test_dialKeysTurnByOneStepBesideTheNotch() {
            dial.value = 0.15
            dial.forceActiveFocus()
            keyClick(Qt.Key_Left)
            fuzzyCompare(dial.value, 0.05, 1e-9)
            keyClick(Qt.Key_Left)
            fuzzyCompare(dial.value, -0.05, 1e-9)
            keyClick(Qt.Key_Right)
            fuzzyCompare(dial.value, 0.05, 1e-9)
            // A turn by the mouse near the notch snaps to it still.
            dial.moved()
            compare(dial.value, 0)
        }
    }
}
