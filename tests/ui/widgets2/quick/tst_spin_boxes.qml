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
        x: 10
        y: 10
        spacing: 10

        CustomSpinBox { id: spin; width: 160 }
        CustomSpinBox { id: infiniteSpin; width: 160; underflowWithInfinite: true; from: 1; to: 8; intValue: 3 }
        CustomSpinBox { id: startSpin; width: 160; intValue: 78 }
        RecessedSpinBox { id: recessed; from: 0; to: 8 }
        RecessedSpinBox { id: recessedNumber; from: 1; to: 8; defaultValue: "2" }
        RecessedSpinBox { id: recessedAtFrom; from: 1; to: 8 }
    }

    SignalSpy { id: increments; target: recessed; signalName: "incrementValue" }
    SignalSpy { id: decrements; target: recessed; signalName: "decrementValue" }
    SignalSpy { id: recessedEdits; target: recessed; signalName: "textEdited" }
    SignalSpy { id: recessedFinished; target: recessed; signalName: "editingFinished" }

    TestCase {
        name: "SpinBoxes"
        when: windowShown

        function minus(box) { return findChild(box, "minusButton") }
        function plus(box) { return findChild(box, "plusButton") }

        // Types into the box's field as a user does, then leaves it.
        function typeInto(box, text) {
            const field = findChild(box, "field")
            mouseClick(field)
            field.text = ""
            for (const character of text)
                keyClick(character)
            root.forceActiveFocus()
        }

        function init() {
            spin.from = 0
            spin.to = 99
            spin.intValue = 5
            infiniteSpin.intValue = 3
            increments.clear()
            decrements.clear()
            recessedEdits.clear()
            recessedFinished.clear()
            root.forceActiveFocus()
        }

        // A whole number is taken, held to the limits; other text gives the
        // number back and the box says why.
        function test_typedValuesAreValidatedAndClamped_data() {
            const advice = "Enter a number from 0 to 99."
            return [
                { tag: "in range", typed: "42", shown: "42", number: 42, minus: true, plus: true, message: "" },
                { tag: "above to", typed: "150", shown: "99", number: 99, minus: true, plus: false, message: "" },
                { tag: "below from", typed: "-4", shown: "0", number: 0, minus: false, plus: true, message: "" },
                { tag: "not a number", typed: "abc", shown: "5", number: 5, minus: true, plus: true,
                  message: "\"abc\" is not a whole number. " + advice },
                { tag: "number then text", typed: " 17bars", shown: "5", number: 5, minus: true, plus: true,
                  message: "\"17bars\" is not a whole number. " + advice },
                { tag: "fraction", typed: "2.5", shown: "5", number: 5, minus: true, plus: true,
                  message: "\"2.5\" is not a whole number. " + advice },
                { tag: "sign without digits", typed: "-", shown: "5", number: 5, minus: true, plus: true,
                  message: "\"-\" is not a whole number. " + advice },
            ]
        }

        function test_typedValuesAreValidatedAndClamped(data) {
            typeInto(spin, data.typed)
            compare(spin.value, data.shown)
            compare(spin.intValue, data.number)
            compare(minus(spin).enabled, data.minus)
            compare(plus(spin).enabled, data.plus)
            const message = findChild(spin, "inputMessage")
            compare(message.text, data.message)
            compare(message.visible, data.message !== "")
        }

        function test_intValueFromCodeIsClamped() {
            spin.intValue = 120
            compare(spin.intValue, 99)
            compare(spin.value, "99")
            verify(!plus(spin).enabled)
            spin.intValue = -7
            compare(spin.intValue, 0)
            compare(spin.value, "0")
            verify(!minus(spin).enabled)
        }

        function test_completionShowsTheStartValue() {
            compare(startSpin.value, "78")
            verify(minus(startSpin).enabled && plus(startSpin).enabled)
        }

        function test_stepsBelowFromReachInfinite() {
            infiniteSpin.intValue = 1
            verify(minus(infiniteSpin).enabled)
            mouseClick(minus(infiniteSpin))
            compare(infiniteSpin.value, "Infinite")
            compare(infiniteSpin.intValue, 0)
            verify(!minus(infiniteSpin).enabled)
            mouseClick(plus(infiniteSpin))
            compare(infiniteSpin.value, "1")
            compare(infiniteSpin.intValue, 1)

            // Other text gives the number back; "Infinite" typed is taken.
            typeInto(infiniteSpin, "xyz")
            compare(infiniteSpin.value, "1")
            compare(infiniteSpin.intValue, 1)
            compare(findChild(infiniteSpin, "inputMessage").text,
                    "\"xyz\" is not a whole number. Enter a number from 1 to 8, or Infinite.")
            typeInto(infiniteSpin, "Infinite")
            compare(infiniteSpin.value, "Infinite")
            compare(infiniteSpin.intValue, 0)

            // Typing the number below from is a number, raised to from.
            typeInto(infiniteSpin, "0")
            compare(infiniteSpin.value, "1")
        }

        function test_doubleClickStepsTwice() {
            mouseDoubleClickSequence(plus(spin))
            compare(spin.intValue, 7)
            mouseDoubleClickSequence(minus(spin))
            compare(spin.intValue, 5)
            compare(spin.value, "5")

            recessed.intValue = 4
            mouseDoubleClickSequence(plus(recessed))
            compare(increments.count, 2)
            mouseDoubleClickSequence(minus(recessed))
            compare(decrements.count, 2)
            recessed.intValue = 0
        }

        function test_recessedStartValues() {
            compare(recessed.value, "∞")
            compare(recessed.intValue, 0)
            verify(!recessed.decrementButton.enabled)
            verify(recessed.incrementButton.enabled)

            compare(recessedNumber.value, "2")
            compare(recessedNumber.intValue, 2)
            verify(recessedNumber.decrementButton.enabled)

            // Starting at from although intValue already held that number.
            compare(recessedAtFrom.intValue, 1)
            verify(!recessedAtFrom.decrementButton.enabled)
        }

        // The user of a recessed box steps it; the box only enables the buttons.
        function test_recessedBoxReportsAndFollowsItsUser() {
            mouseClick(plus(recessed))
            compare(increments.count, 1)
            compare(recessed.intValue, 0)
            compare(recessed.value, "∞")

            recessed.intValue = 8
            verify(recessed.decrementButton.enabled)
            verify(!recessed.incrementButton.enabled)
            recessed.intValue = 4
            verify(recessed.decrementButton.enabled && recessed.incrementButton.enabled)

            recessed.inputFocus = true
            verify(findChild(recessed, "field").field.activeFocus)
            keyClick(Qt.Key_5)
            compare(recessed.value, "5")
            compare(recessedEdits.count, 1)
            keyClick(Qt.Key_Return)
            compare(recessedFinished.count, 1)
            recessed.value = "∞"
            recessed.intValue = 0
        }

        function test_recessedSizes() {
            compare(recessed.height, 25)
            compare(recessed.inputWidth, 50)
            compare(recessed.width, 25 + 50 + 25 + 2)
            compare(findChild(recessed, "field").width, 50 + 2)
        }
    }
}
