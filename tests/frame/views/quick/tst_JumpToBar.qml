import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.musical_ui

// The jump-to-bar prompt: Return asks and waits for the answer, OK asks and
// closes, Cancel only closes.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: promptComponent
        JumpToBar {
            rootWindow: top
        }
    }

    SignalSpy {
        id: okSpy
        signalName: "ok"
    }

    TestCase {
        name: "JumpToBar"
        when: windowShown

        function openPrompt() {
            const prompt = createTemporaryObject(promptComponent, top)
            verify(prompt !== null)
            okSpy.target = prompt
            okSpy.clear()
            prompt.open()
            const popup = findChild(prompt, "jumpToBarPopup")
            tryCompare(popup, "opened", true)
            const field = findChild(popup.contentItem, "barNumberField")
            verify(field !== null)
            tryCompare(field, "activeFocus", true)
            return { prompt: prompt, popup: popup, field: field }
        }

        function test_returnAsksAndWaitsForTheAnswer() {
            const p = openPrompt()
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Return)
            compare(okSpy.count, 1)
            compare(p.prompt.barNum, "12")
            compare(p.field.text, "")
            verify(p.popup.opened)

            p.prompt.result(false)
            compare(p.field.text, "Bar not found!")
            compare(p.field.selectedText, "Bar not found!")
            verify(p.popup.opened)

            // Typing replaces the message; a good answer closes the prompt.
            keyClick(Qt.Key_7)
            compare(p.field.text, "7")
            keyClick(Qt.Key_Enter)
            compare(okSpy.count, 2)
            compare(p.prompt.barNum, "7")
            p.prompt.result(true)
            tryCompare(p.popup, "visible", false)
        }

        function test_okAsksAndCloses() {
            const p = openPrompt()
            keyClick(Qt.Key_9)
            const ok = findChild(p.popup.contentItem, "okButton")
            mouseClick(ok)
            compare(okSpy.count, 1)
            compare(p.prompt.barNum, "9")
            tryCompare(p.popup, "visible", false)
            compare(p.field.text, "")
        }

        function test_cancelOnlyCloses() {
            const p = openPrompt()
            keyClick(Qt.Key_4)
            mouseClick(findChild(p.popup.contentItem, "cancelButton"))
            compare(okSpy.count, 0)
            tryCompare(p.popup, "visible", false)
            compare(p.field.text, "")
        }
    }
}
