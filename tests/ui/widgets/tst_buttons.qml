import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 400
    height: 300

    MivoTheme { id: theme }

    Column {
        spacing: 4

        FlatButton { id: before; text: "Before" }
        FlatButton { id: flat; text: "Flat" }
        GraphicButton { id: graphic; text: "Cut"; imageSource: "qrc:/images/arrow_drop_down.svg" }
        BubbleButton { id: bubble; imageSource: "qrc:/images/arrow_drop_down.svg" }
        BubbleButtonBar {
            id: bar
            pad: 4
            BubbleButton { id: barButton }
        }
    }

    Component {
        id: bubbleComponent
        BubbleButton { x: 200; imageSource: "qrc:/images/arrow_drop_down.svg" }
    }

    // The main window's Space: Play/Pause.
    property int played: 0
    Shortcut {
        sequence: "Space"
        onActivated: root.played++
    }

    SignalSpy { id: flatClicks; target: flat; signalName: "clicked" }
    SignalSpy { id: graphicClicks; target: graphic; signalName: "clicked" }
    SignalSpy { id: bubbleClicks; target: bubble; signalName: "clicked" }
    SignalSpy { id: holds; target: bubble; signalName: "shortPressAndHold" }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            flat.isDefault = false
            flat.isCancel = false
            flat.enabled = true
            graphic.showImage = true
            graphic.imageSource = "qrc:/images/arrow_drop_down.svg"
            bubble.enabled = true
            bubble.toggled = false
            bubble.radiant = false
            bubble.colorToggledOn = false
            bubble.toggledOnImageSource = undefined
            bubble.shortPressAndHoldDelay = 500
            graphicClicks.clear()
            bubbleClicks.clear()
            holds.clear()
            mouseMove(root, root.width - 1, root.height - 1)
            root.forceActiveFocus()
        }

        // Space presses the focused flat button, before a window shortcut on
        // Space; with the focus elsewhere the shortcut runs.
        function test_spaceIsTheFocusedFlatButtonsBeforeAShortcut() {
            root.played = 0
            flatClicks.clear()
            flat.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(flatClicks.count, 1)
            compare(root.played, 0)
            root.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(flatClicks.count, 1)
            compare(root.played, 1)
        }

        function test_flatButtonColours_data() {
            return [
                { tag: "default", isDefault: true, isCancel: false, normal: "#26a5de", active: "#186a8e", hover: "#42c4ff" },
                { tag: "cancel", isDefault: false, isCancel: true, normal: "#de2926", active: "#8e1a18", hover: "#ff4542" },
                // Qt 6.4 lightens #525252 by 1.25 to #666666.
                { tag: "other", isDefault: false, isCancel: false, normal: "#525252", active: "#353535", hover: "#666666" },
                { tag: "default wins over cancel", isDefault: true, isCancel: true, normal: "#26a5de", active: "#186a8e", hover: "#42c4ff" },
            ]
        }

        function test_flatButtonColours(data) {
            flat.isDefault = data.isDefault
            flat.isCancel = data.isCancel
            compare(String(flat.normalColor), data.normal)
            compare(String(flat.activeColor), data.active)
            compare(String(flat.hoverColor), data.hover)
            compare(String(flat.background.color), data.normal)

            mouseMove(flat)
            tryCompare(flat, "hovered", true)
            compare(String(flat.background.color), data.hover)
            mousePress(flat)
            compare(String(flat.background.color), data.active)
            mouseRelease(flat)

            flat.enabled = false
            compare(String(flat.backgroundColorToUse), "#424242")
            compare(String(flat.background.color), "#424242")
        }

        function test_flatButtonFocusShowsTheHoverColour() {
            const highlight = flat.background.children[0]
            flat.forceActiveFocus()
            verify(!flat.hovered)
            compare(String(flat.background.color), "#666666")
            verify(highlight.visible)
            root.forceActiveFocus()
            compare(String(flat.background.color), "#525252")
            verify(!highlight.visible)
        }

        function test_toolTipShowsWhileHoveredWithText() {
            mouseMove(flat)
            tryCompare(flat, "hovered", true)
            wait(600)
            verify(!flat.toolTip.visible)
            flat.toolTip.text = "Select every event"
            compare(flat.toolTip.delay, 500)
            tryCompare(flat.toolTip, "visible", true)
            mouseMove(root, root.width - 1, root.height - 1)
            tryCompare(flat.toolTip, "visible", false)
            flat.toolTip.text = ""
        }

        function test_graphicButtonHeightFollowsItsImage() {
            compare(graphic.height, 42)
            graphic.showImage = false
            compare(graphic.height, 18)
            graphic.showImage = true
            graphic.imageSource = ""
            compare(graphic.height, 18)
        }

        function test_graphicButtonTakesFocusFromTabOnly() {
            const inner = findChild(graphic, "graphicButtonControl")
            mouseClick(graphic)
            compare(graphicClicks.count, 1)
            verify(!inner.activeFocus)

            flat.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(inner.activeFocus)
            keyClick(Qt.Key_Return)
            compare(graphicClicks.count, 2)
        }

        function test_graphicButtonSitsOnItsShadowWhilePressed() {
            const inner = findChild(graphic, "graphicButtonControl")
            mousePress(graphic)
            compare([inner.x, inner.y], [2, 2])
            mouseRelease(graphic)
            compare([inner.x, inner.y], [0, 0])
        }

        function test_bubbleButtonShortHoldStaysQuiet() {
            bubble.shortPressAndHoldDelay = 5000
            mousePress(bubble)
            wait(50)
            mouseRelease(bubble)
            compare(bubbleClicks.count, 1)
            wait(100)
            compare(holds.count, 0)
        }

        function test_bubbleButtonLongHoldSignalsOnce() {
            bubble.shortPressAndHoldDelay = 50
            mousePress(bubble)
            tryCompare(holds, "count", 1)
            wait(200)
            compare(holds.count, 1)
            mouseRelease(bubble)
            compare(holds.count, 1)
        }

        function test_bubbleButtonReturnClicks() {
            flat.forceActiveFocus()
            keyClick(Qt.Key_Tab) // the graphic button
            keyClick(Qt.Key_Tab)
            verify(bubble.activeFocus)
            keyClick(Qt.Key_Return)
            compare(bubbleClicks.count, 1)
        }

        function test_bubbleButtonToggledImageAndTint() {
            const icon = findChild(bubble, "icon")
            bubble.toggled = true
            compare(String(icon.source), "qrc:/images/arrow_drop_down.svg")
            bubble.toggledOnImageSource = "qrc:/images/info_icon.svg"
            compare(String(icon.source), "qrc:/images/info_icon.svg")
            // The tint is made the first time it shows.
            verify(!findChild(bubble, "toggledTint"))
            bubble.colorToggledOn = true
            const tint = findChild(bubble, "toggledTint")
            verify(tint && tint.visible)
            compare([tint.width, tint.height], [icon.width, icon.height])
            bubble.enabled = false
            verify(!tint.visible)
            bubble.enabled = true
            verify(tint.visible)
        }

        function test_disabledBubbleButtonNeverGlows() {
            bubble.radiant = true
            const glow = findChild(bubble, "glow")
            verify(glow && glow.visible)
            bubble.enabled = false
            verify(!glow.visible)
        }

        // The tests run on Qt's software renderer, which draws neither tint nor
        // glow: a toggled or radiant button must still look different.
        function test_bubbleButtonStatesShowWhereEffectsAreUnavailable() {
            const bubble = createTemporaryObject(bubbleComponent, root)
            const wash = findChild(bubble, "stateWash")
            compare(bubble.GraphicsInfo.api, GraphicsInfo.Software)
            const plain = grabImage(bubble).pixel(3, 3)
            verify(!wash.visible)
            bubble.toggled = true
            verify(!wash.visible)
            bubble.colorToggledOn = true
            verify(wash.visible)
            const toggled = grabImage(bubble).pixel(3, 3)
            verify(toggled.b > plain.b + 0.1 && toggled.b > toggled.r, String(toggled))
            bubble.toggled = false
            verify(!wash.visible)
            bubble.radiant = true
            verify(wash.visible)
            bubble.enabled = false
            verify(!wash.visible)
        }

        // Each pulse step repaints the window on the software renderer: the wash
        // pulses in steps a dozen times a second, only while the button is
        // radiant, from 0.45 down to 0.2 and back, and starts afresh each time.
        function test_radiantWashPulsesInSteps() {
            const bubble = createTemporaryObject(bubbleComponent, root)
            const wash = findChild(bubble, "stateWash")
            const pulse = findChild(bubble, "washPulse")
            verify(!pulse.running)
            bubble.colorToggledOn = true
            bubble.toggled = true
            verify(wash.visible && !pulse.running)
            bubble.radiant = true
            verify(pulse.running)
            verify(pulse.interval >= 50 && pulse.interval <= 100, String(pulse.interval))
            const steps = [[0, 0.45], [5, 0.325], [10, 0.2], [15, 0.325], [20, 0.45], [25, 0.325]]
            let done = 0
            for (const [step, opacity] of steps) {
                for (; done < step; ++done)
                    pulse.triggered()
                fuzzyCompare(wash.opacity, opacity, 1e-9, "after " + step + " steps")
            }
            bubble.radiant = false
            verify(wash.visible && !pulse.running)
            compare(wash.opacity, 0.45)
            bubble.radiant = true
            bubble.enabled = false
            verify(!wash.visible && !pulse.running)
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
        // the window at each frame: the shadows are not made there.
        function test_noShadowsWhereEffectsAreUnavailable_data() {
            return [
                { tag: "graphic button", item: graphic },
                { tag: "bubble button bar", item: bar },
            ]
        }

        function test_noShadowsWhereEffectsAreUnavailable(data) {
            compare(data.item.GraphicsInfo.api, GraphicsInfo.Software)
            waitForRendering(data.item)
            compare(shaderEffectItems(data.item).length, 0)
        }

        function test_bubbleButtonBarWrapsItsButtons() {
            const frame = findChild(bar, "frame")
            compare([bar.width, bar.height], [barButton.width + 4, barButton.height + 4])
            compare([frame.width, frame.height], [barButton.width + 2, barButton.height + 2])
            compare([frame.x, frame.y], [2, 2])
        }
    }
}
