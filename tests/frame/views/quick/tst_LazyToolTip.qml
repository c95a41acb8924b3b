import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.musical_ui

// The mixer's tips (mute and solo buttons, shortened names, section titles)
// are made the first time they are to show, and then show and hide as before.
Item {
    id: top
    width: 400
    height: 200

    Component {
        id: buttonComponent
        OutlineButton {
            width: 30
            height: 20
            text: "M"
            toolTipText: "Mute"
        }
    }

    TestCase {
        name: "LazyToolTip"
        when: windowShown

        function tipOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child instanceof Loader)
                    return child.item
            }
            return null
        }

        function test_tipIsMadeWhenFirstPointedAtThenShowsAndHides() {
            const button = createTemporaryObject(buttonComponent, top, { x: 10, y: 10 })
            verify(button)
            compare(tipOf(button), null)

            mouseMove(button, 5, 5)
            tryVerify(() => tipOf(button) !== null)
            const tip = tipOf(button)
            compare(tip.text, "Mute")
            tryVerify(() => tip.visible, 2000)

            mouseMove(top, 300, 150)
            tryVerify(() => !tip.visible)
            verify(tipOf(button) === tip) // kept for the next time
        }

        function test_buttonWithoutTipTextMakesNoTip() {
            const button = createTemporaryObject(buttonComponent, top, { x: 10, y: 10, toolTipText: "" })
            mouseMove(button, 5, 5)
            wait(50)
            compare(tipOf(button), null)
        }
    }
}
