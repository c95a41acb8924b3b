import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 600
    height: 400

    MivoTheme { id: theme }

    Item {
        id: host
        width: 500
        height: 300

        BarAndBeatPanel {
            id: panel
            anchors.top: parent.top
            anchors.left: parent.left
        }
    }

    TestCase {
        name: "BarAndBeatPanel"
        when: windowShown

        function labels() {
            const names = ["inBarLabel", "outBarLabel", "inBeatLabel", "outBeatLabel", "inShiftLabel", "outShiftLabel"]
            return names.map(name => findChild(panel, name)).filter(label => label.visible).map(label => label.text)
        }

        function test_labelsAndSliders_data() {
            return [
                { tag: "range", duration: true, microshift: false,
                  labels: ["In Bar", "Out Bar", "In Beat", "Out Beat"], inSlider: false, outSlider: false },
                { tag: "range with shift", duration: true, microshift: true,
                  labels: ["In Bar", "Out Bar", "In Beat", "Out Beat", "In Shift", "Out Microshift"],
                  inSlider: true, outSlider: true },
                { tag: "point", duration: false, microshift: false,
                  labels: ["Bar", "Beat"], inSlider: false, outSlider: false },
                { tag: "point with shift", duration: false, microshift: true,
                  labels: ["Bar", "Beat", "Microshift"], inSlider: true, outSlider: false },
            ]
        }

        function test_labelsAndSliders(data) {
            panel.hasDuration = data.duration
            panel.hasMicroshift = data.microshift
            compare(labels(), data.labels)
            compare(findChild(panel, "inShiftSlider").visible, data.inSlider)
            compare(findChild(panel, "outShiftSlider").visible, data.outSlider)
            compare(findChild(panel, "outBarInput").visible, data.duration)
            compare(findChild(panel, "outBeatInput").visible, data.duration)
        }

        function test_microshiftRanges() {
            panel.setInMicroshiftMinMax(-3, 12)
            const inSlider = findChild(panel, "inShiftSlider")
            compare([inSlider.from, inSlider.to], [-3, 12])
            compare(panel.inShift, 0)
            panel.setOutMicroshiftMinMax(2, 9)
            const outSlider = findChild(panel, "outShiftSlider")
            compare([outSlider.from, outSlider.to], [2, 9])
            compare(panel.outShift, 2)
            panel.inShiftEnabled = false
            verify(!inSlider.enabled)
            panel.inShiftEnabled = true
        }

        function test_marginsMirror() {
            panel.topMargin = 12
            panel.leftMargin = 7
            compare(panel.anchors.topMargin, 12)
            compare(panel.anchors.bottomMargin, 12)
            compare(panel.bottomMargin, 12)
            compare(panel.anchors.leftMargin, 7)
            compare(panel.rightMargin, 7)
            compare([panel.x, panel.y], [7, 12])
            panel.anchors.topMargin = 3
            compare(panel.topMargin, 3)
            panel.topMargin = 0
            panel.leftMargin = 0
        }

        function test_sizeAndSelectAllButton() {
            compare(panel.width, host.width)
            compare(panel.comboBoxWidth, 100)
            const button = findChild(panel, "selectAllButton")
            verify(!button.visible)
            panel.showSelectAll = true
            verify(button.visible)
            findChild(panel, "inBeatInput").model = [1, 2, 3]
            findChild(panel, "outBeatInput").model = [1, 2, 3]
            findChild(panel, "inBeatInput").currentIndex = 2
            mouseClick(button)
            compare(findChild(panel, "inBeatInput").currentIndex, 0)
            compare(findChild(panel, "outBeatInput").currentIndex, 2)
            compare(panel.inBeat, "1")
            compare(panel.outBeat, "3")
            panel.showSelectAll = false
        }
    }
}
