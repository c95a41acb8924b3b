import QtQuick
import QtTest
import com.quillmere.musical_ui

// The caesura, marker and OSC cue windows on their own: what OK sends in each
// mode, the microshift limits, the note, and texts shown as plain text.
Item {
    id: top
    width: 400
    height: 300

    ListModel {
        id: bars
        ListElement { bar: "1" }
        ListElement { bar: "2" }
    }

    ListModel {
        id: destinations
        ListElement { name: "Sound desk"; networkId: "NETWORK0" }
        ListElement { name: "<b>Lights</b>"; networkId: "NETWORK1" }
    }

    Component {
        id: caesuraComponent
        CaesuraTool {
        }
    }

    Component {
        id: markerComponent
        MarkerTool {
        }
    }

    Component {
        id: oscComponent
        OscTool {
        }
    }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "PointTools"
        when: windowShown

        function makeTool(component, requestName) {
            const tool = createTemporaryObject(component, top)
            verify(tool !== null)
            findChild(tool, "inBarInput").model = bars
            findChild(tool, "inBeatInput").model = [1, 2, 3, 4]
            findChild(tool, "inBarInput").currentIndex = 1
            findChild(tool, "inBeatInput").currentIndex = 2
            spy.target = null
            spy.signalName = requestName
            spy.target = tool
            spy.clear()
            return tool
        }

        function confirm(tool) {
            findChild(tool, "okButton").clicked()
            compare(spy.count, 1)
            return spy.signalArguments[0]
        }

        function test_caesuraSendsBarBeatAndShift_data() {
            return [
                { tag: "create", edit: false, request: "createCaesuraRequest", title: "Create Caesura" },
                { tag: "change", edit: true, request: "changeCaesuraRequest", title: "Edit Caesura" },
            ]
        }

        function test_caesuraSendsBarBeatAndShift(data) {
            const tool = makeTool(caesuraComponent, data.request)
            tool.isEdit = data.edit
            compare(tool.title, data.title)
            tool.inShiftMax = 120
            tool.inShiftEnabled = true
            tool.inShift = 10.7
            const sent = confirm(tool)
            compare(String(sent[0]), "2")
            compare(Number(sent[1]), 3)
            fuzzyCompare(sent[2], 10.7, 0.001)
        }

        function test_caesuraSliderKeepsInsideItsLimits() {
            const tool = makeTool(caesuraComponent, "createCaesuraRequest")
            tool.inShiftMax = 40
            tool.inShiftMin = 15
            tool.inShift = 100
            compare(tool.inShift, 40)
            tool.inShift = 0
            compare(tool.inShift, 15)
            const slider = findChild(tool, "inShiftSlider")
            compare(slider.from, 15)
            compare(slider.to, 40)
        }

        function test_caesuraNoteShowsOnlyWithText() {
            const tool = makeTool(caesuraComponent, "createCaesuraRequest")
            const note = findChild(tool, "toolNote")
            verify(!note.visible)
            compare(note.textFormat, Text.PlainText)
            tool.toolNote = "Note: This caesura will only occur in Cor|vane."
            compare(note.text, "Note: This caesura will only occur in Cor|vane.")
            tool.toolNote = ""
            verify(!note.visible)
        }

        function test_markerSendsItsText_data() {
            return [
                { tag: "create", edit: false, request: "createMarkerRequest", title: "Create Marker" },
                { tag: "change", edit: true, request: "changeMarkerRequest", title: "Edit Marker" },
            ]
        }

        function test_markerSendsItsText(data) {
            const tool = makeTool(markerComponent, data.request)
            tool.isEdit = data.edit
            compare(tool.title, data.title)
            tool.strValue = "<i>Letter B</i>"
            const sent = confirm(tool)
            compare(sent[0], "2")
            compare(sent[1], 3)
            compare(sent[2], "<i>Letter B</i>")
        }

        function test_markerIsInertUntilShown() {
            const tool = makeTool(markerComponent, "createMarkerRequest")
            verify(!tool.visible)
            compare(tool.strValue, "")
            verify(!findChild(tool, "eventIdLabel").visible)
        }

        function test_oscSendsCommandDestinationAndShift_data() {
            return [
                { tag: "first destination", index: 0, id: "NETWORK0", edit: false, request: "createRequest" },
                { tag: "second destination", index: 1, id: "NETWORK1", edit: true, request: "changeRequest" },
                { tag: "none chosen", index: -1, id: "", edit: false, request: "createRequest" },
            ]
        }

        function test_oscSendsCommandDestinationAndShift(data) {
            const tool = makeTool(oscComponent, data.request)
            tool.isEdit = data.edit
            compare(tool.title, data.edit ? "Edit OSC Command" : "Create OSC Command")
            tool.networkModel = destinations
            tool.networkCurrentIndex = data.index
            tool.strValue = "/mivo/volume -6"
            tool.inShiftMax = 50
            tool.inShift = 20
            const sent = confirm(tool)
            compare(sent[0], "2")
            compare(sent[1], 3)
            compare(sent[2], "/mivo/volume -6")
            compare(sent[3], data.id)
            compare(sent[4], 20)
        }

        function test_oscShowsTextsPlain() {
            const tool = makeTool(oscComponent, "createRequest")
            tool.networkModel = destinations
            tool.networkCurrentIndex = 1
            const box = findChild(tool, "networkInput")
            compare(box.displayText, "<b>Lights</b>")
            compare(findChild(box, "mainLabel").textFormat, Text.PlainText)
            const examples = findChild(tool, "exampleCommands")
            compare(examples.textFormat, TextEdit.PlainText)
            verify(examples.readOnly)
            compare(examples.text, "/mivo/volume (-#db)\n/mivo/fadeout (#time)\n/mivo/fadeto (-#db) (#time)")
        }

        function test_cancelSendsNothing_data() {
            return [
                { tag: "caesura", component: caesuraComponent, request: "createCaesuraRequest" },
                { tag: "marker", component: markerComponent, request: "createMarkerRequest" },
                { tag: "osc", component: oscComponent, request: "createRequest" },
            ]
        }

        function test_cancelSendsNothing(data) {
            const tool = makeTool(data.component, data.request)
            findChild(tool, "cancelButton").clicked()
            compare(spy.count, 0)
        }
    }
}
