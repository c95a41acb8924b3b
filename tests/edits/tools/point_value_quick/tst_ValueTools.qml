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

        function test_transposeTypedText_data() {
            return [
                { tag: "in range", text: "-3", sends: -3, shows: "-3" },
                { tag: "above", text: "9", sends: 6, shows: "6" },
                { tag: "below", text: "-40", sends: -6, shows: "-6" },
                { tag: "plus sign", text: "+2", sends: 2, shows: "2" },
                { tag: "letters", text: "abc", sends: 1, shows: "abc" },
                { tag: "trailing letters", text: "4x", sends: 1, shows: "4x" },
                { tag: "fraction", text: "1.5", sends: 1, shows: "1.5" },
                { tag: "empty", text: "", sends: 1, shows: "" },
            ]
        }

        function test_transposeTypedText(data) {
            const tool = makeTool(transposeComponent, "createTransposeRequest")
            press(tool, "plusButton", 1)
            type(tool, data.text)
            compare(tool.value, data.shows)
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
            compare(tool.intValue, 100)
            compare(tool.value, "100")
            compare(confirm(tool), 100)
        }

        function test_tempoTypedText_data() {
            return [
                { tag: "in range", text: "117", sends: 117, shows: "117" },
                { tag: "below", text: "20", sends: 50, shows: "50" },
                { tag: "above", text: "250", sends: 200, shows: "200" },
                { tag: "negative", text: "-100", sends: 50, shows: "50" },
                { tag: "letters", text: "fast", sends: 101, shows: "101" },
                { tag: "trailing letters", text: "120%", sends: 101, shows: "101" },
                { tag: "fraction", text: "99.5", sends: 101, shows: "101" },
            ]
        }

        function test_tempoTypedText(data) {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            press(tool, "plusButton", 1)
            type(tool, data.text)
            compare(tool.value, data.shows)
            compare(confirm(tool), data.sends)
        }

        function test_tempoButtonsStopAtTheLimits() {
            const tool = makeTool(tempoComponent, "createTempoRequest")
            const plus = press(tool, "plusButton", 150)
            compare(tool.intValue, 200)
            verify(!plus.enabled)
            const minus = press(tool, "minusButton", 200)
            compare(tool.intValue, 50)
            compare(tool.value, "50")
            verify(!minus.enabled)
            verify(plus.enabled)
        }

        function test_editModeSendsTheChangeRequestWithThePanelsChoice() {
            const tool = makeTool(tempoComponent, "changeTempoRequest")
            tool.isEdit = true
            compare(tool.title, "Edit Tempo Scale")
            findChild(tool, "inBarInput").currentIndex = 1
            findChild(tool, "inBeatInput").currentIndex = 2
            findChild(tool, "outBarInput").currentIndex = 2
            findChild(tool, "outBeatInput").currentIndex = 3
            tool.intValue = 117
            tool.value = "117"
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
