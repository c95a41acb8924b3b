import QtQuick
import QtTest
import com.quillmere.musical_ui

// The transpose and tempo-scale windows' number inputs: limits, the "-" and "+"
// buttons, typed text, and what OK sends.
Item {
    id: top
    width: 400
    height: 300

    ListModel {
        id: bars
        ListElement { bar: "1" }
        ListElement { bar: "2" }
        ListElement { bar: "3" }
    }

    Component {
        id: transposeComponent
        TransposeTool {
        }
    }

    Component {
        id: tempoComponent
        TempoTool {
        }
    }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "ValueTools"
        when: windowShown

        function makeTool(component, requestName) {
            const tool = createTemporaryObject(component, top)
            verify(tool !== null)
            findChild(tool, "inBarInput").model = bars
            findChild(tool, "outBarInput").model = bars
            findChild(tool, "inBeatInput").model = [1, 2, 3, 4]
            findChild(tool, "outBeatInput").model = [1, 2, 3, 4]
            spy.target = null
            spy.signalName = requestName
            spy.target = tool
            spy.clear()
            return tool
        }

        function type(tool, text) {
            const input = findChild(tool, "countInput")
            input.value = text
            input.editingFinished()
        }

        function press(tool, name, times) {
            const button = findChild(findChild(tool, "countInput"), name)
            for (let i = 0; i < times; ++i) {
                if (button.enabled)
                    button.clicked()
            }
            return button
        }

        // The count OK sends.
        function confirm(tool) {
            findChild(tool, "okButton").clicked()
            compare(spy.count, 1)
            return spy.signalArguments[0][4]
        }

        function test_transposeStartsAtZeroAndStopsAtItsLimits() {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            compare(tool.title, "Transpose Key")
            compare(tool.intValue, 0)
            compare(tool.value, "0")
            const minus = press(tool, "minusButton", 9)
            compare(tool.intValue, -6)
            compare(tool.value, "-6")
            verify(!minus.enabled)
            const plus = press(tool, "plusButton", 20)
            compare(tool.intValue, 6)
            verify(!plus.enabled)
            verify(minus.enabled)
        }

        // A whole number is taken, held to the limits; other text stays in the
        // field, OK is refused and the window says why.
        function test_transposeTypedText_data() {
            return [
                { tag: "in range", text: "-3", sends: -3, shows: "-3" },
                { tag: "above", text: "9", sends: 6, shows: "6" },
                { tag: "below", text: "-40", sends: -6, shows: "-6" },
                { tag: "plus sign", text: "+2", sends: 2, shows: "2" },
                { tag: "letters", text: "abc", refused: "\"abc\" is not a whole number. Enter half steps from -6 to 6." },
                { tag: "trailing letters", text: "4x", refused: "\"4x\" is not a whole number. Enter half steps from -6 to 6." },
                { tag: "fraction", text: "1.5", refused: "\"1.5\" is not a whole number. Enter half steps from -6 to 6." },
                { tag: "empty", text: "", refused: "Enter half steps from -6 to 6." },
            ]
        }

        function test_transposeTypedText(data) {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            press(tool, "plusButton", 1)
            type(tool, data.text)
            if (data.refused !== undefined) {
                compare(tool.value, data.text)
                compare(tool.inputMessage, data.refused)
                verify(findChild(tool, "inputMessage").visible)
                findChild(tool, "okButton").clicked()
                compare(spy.count, 0)
                compare(tool.inputMessage, data.refused)
                // Typing again takes the message away.
                findChild(tool, "countInput").textEdited()
                compare(tool.inputMessage, "")
                return
            }
            compare(tool.value, data.shows)
            compare(tool.inputMessage, "")
            compare(confirm(tool), data.sends)
        }

        function test_transposeTypedLimitSetsTheButtons() {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            type(tool, "7")
            verify(!findChild(tool, "plusButton").enabled)
            verify(findChild(tool, "minusButton").enabled)
            type(tool, "-7")
            verify(!findChild(tool, "minusButton").enabled)
            verify(findChild(tool, "plusButton").enabled)
        }

        function test_transposeOkChecksTextNotYetFinished() {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            findChild(tool, "countInput").value = "12"
            compare(confirm(tool), 6)
        }

        function test_tempoStartsAtOneHundred() {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            compare(tool.title, "Scale Tempo")
            compare(tool.percent, 100)
            compare(tool.value, "100")
            compare(confirm(tool), 100)
        }

        // A number is taken to the hundredth and held to the limits, with the
        // decimal point of the locale (the tests' is the C locale's); other text
        // stays, OK is refused and the window says why.
        function test_tempoTypedText_data() {
            const advice = "Enter a percentage from 50 to 200, such as 87.5."
            return [
                { tag: "in range", text: "117", sends: 117, shows: "117" },
                { tag: "decimal", text: "87.5", sends: 87.5, shows: "87.5" },
                { tag: "hundredths", text: " 99.25 ", sends: 99.25, shows: "99.25" },
                { tag: "rounded to the hundredth", text: "99.256", sends: 99.26, shows: "99.26" },
                { tag: "trailing zeros", text: "120.50", sends: 120.5, shows: "120.5" },
                { tag: "below", text: "20", sends: 50, shows: "50" },
                { tag: "above", text: "250", sends: 200, shows: "200" },
                { tag: "negative", text: "-100", sends: 50, shows: "50" },
                { tag: "letters", text: "fast", refused: "\"fast\" is not a number. " + advice },
                { tag: "trailing letters", text: "120%", refused: "\"120%\" is not a number. " + advice },
                { tag: "decimal comma", text: "87,5", refused: "\"87,5\" is not a number. " + advice },
                { tag: "empty", text: "  ", refused: advice },
            ]
        }

        function test_tempoTypedText(data) {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            press(tool, "plusButton", 1)
            type(tool, data.text)
            if (data.refused !== undefined) {
                compare(tool.value, data.text)
                compare(tool.inputMessage, data.refused)
                findChild(tool, "okButton").clicked()
                compare(spy.count, 0)
                verify(findChild(tool, "inputMessage").visible)
                return
            }
            compare(tool.value, data.shows)
            compare(tool.inputMessage, "")
            compare(confirm(tool), data.sends)
        }

        function test_tempoButtonsStepFromADecimal() {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            type(tool, "87.5")
            press(tool, "plusButton", 1)
            compare(tool.value, "88.5")
            press(tool, "minusButton", 2)
            compare(tool.value, "86.5")
            type(tool, "199.5")
            verify(findChild(tool, "plusButton").enabled)
            press(tool, "plusButton", 1)
            compare(tool.value, "200")
            verify(!findChild(tool, "plusButton").enabled)
            compare(confirm(tool), 200)
        }

        function test_tempoButtonsStopAtTheLimits() {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            const plus = press(tool, "plusButton", 150)
            compare(tool.percent, 200)
            verify(!plus.enabled)
            const minus = press(tool, "minusButton", 200)
            compare(tool.percent, 50)
            compare(tool.value, "50")
            verify(!minus.enabled)
            verify(plus.enabled)
        }

        // A percentage written by the controller (an edit) is shown as it is, and
        // held to the limits when the controller shows the window.
        function test_tempoFromTheControllerIsShownAndHeldToTheLimits() {
            const tool = makeTool(tempoComponent, "changeTempoRequest")
            tool.isEdit = true
            tool.percent = 117.5
            compare(tool.value, "117.5")
            tool.percent = 300
            compare(tool.value, "300")
            tool.checkInput() // as the controller does before it shows the window
            compare(tool.value, "200")
            compare(confirm(tool), 200)
        }

        function test_editModeSendsTheChangeRequestWithThePanelsChoice() {
            const tool = makeTool(tempoComponent, "changeTempoRequest")
            tool.isEdit = true
            compare(tool.title, "Edit Tempo Scale")
            findChild(tool, "inBarInput").currentIndex = 1
            findChild(tool, "inBeatInput").currentIndex = 2
            findChild(tool, "outBarInput").currentIndex = 2
            findChild(tool, "outBeatInput").currentIndex = 3
            tool.percent = 117
            findChild(tool, "okButton").clicked()
            compare(spy.count, 1)
            const sent = spy.signalArguments[0]
            compare([sent[0], sent[1], sent[2], sent[3], sent[4]], ["2", 3, "3", 4, 117])
        }

        function test_selectAllTakesTheWholeRange() {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            verify(findChild(tool, "selectAllButton").visible)
            findChild(tool, "selectAllButton").clicked()
            compare(findChild(tool, "inBarInput").currentIndex, 0)
            compare(findChild(tool, "outBarInput").currentIndex, 2)
            compare(findChild(tool, "outBeatInput").currentIndex, 3)
        }
    }
}
