import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "NumberText.js" as NumberText

// The In/Out bar and beat choice boxes of an edit tool, with optional
// microshift sliders and a "Select All" button. The tool controller fills the
// boxes (found by object name) and listens to the panel's signals: a user's
// choice of a bar asks for that bar's beats (...UpdateRequest), every index
// change reports ...InputChanged, and Enter in a closed box is pressEnter().
// It reads `theme` from the document that places it.
Item {
    id: panel

    property int panelWidth: parent ? parent.width : 0
    property int panelHeight: column.implicitHeight
    property alias topMargin: panel.anchors.topMargin
    property alias leftMargin: panel.anchors.leftMargin
    property alias rightMargin: panel.anchors.rightMargin
    property alias bottomMargin: panel.anchors.bottomMargin
    property bool hasDuration: true
    property bool hasMicroshift: false
    property bool showSelectAll: false
    property int inMinMicroshift: 0
    property int inMaxMicroshift: 1
    property int outMinMicroshift: 0
    property int outMaxMicroshift: 1
    property alias comboBoxWidth: inBarInput.width
    property alias inBar: inBarInput.displayText
    property alias outBar: outBarInput.displayText
    property alias inBeat: inBeatInput.displayText
    property alias outBeat: outBeatInput.displayText
    property alias inShift: inSlider.value
    property alias outShift: outSlider.value
    property alias inMicroshiftValue: inSlider.value
    property alias outMicroshiftValue: outSlider.value
    property alias inShiftEnabled: inSlider.enabled
    property alias inBarModel: inBarInput.model
    // Why the region chosen was refused (it ends before it starts); empty while
    // it is taken. Shown under the boxes, where it covers none of them, until
    // the choice changes: the panel grows by its height meanwhile.
    property string rangeMessage: ""

    signal inBeatInputUpdateRequest(var index)
    signal outBeatInputUpdateRequest(var index)
    signal inBarInputChanged()
    signal inBeatInputChanged()
    signal outBarInputChanged()
    signal outBeatInputChanged()
    signal pressEnter()

    function setInMicroshiftMinMax(minValue: int, maxValue: int) {
        inMinMicroshift = minValue
        inMaxMicroshift = maxValue
    }

    function setOutMicroshiftMinMax(minValue: int, maxValue: int) {
        outMinMicroshift = minValue
        outMaxMicroshift = maxValue
    }

    // The whole range: first bar and beat In, last bar and beat Out. Each index
    // that changes reports its change; no beats are requested. Where the bar
    // boxes hold a bar list that knows each bar's beats, the beat boxes first
    // take the beats of the bars now chosen: otherwise they would still list the
    // beats of the bars shown before, and the range would end short of the song's
    // last position whenever those bars had fewer beats.
    function selectAll() {
        inBarInput.currentIndex = 0
        outBarInput.currentIndex = outBarInput.count - 1
        takeBeatsOfBar(inBeatInput, inBarInput)
        takeBeatsOfBar(outBeatInput, outBarInput)
        inBeatInput.currentIndex = 0
        outBeatInput.currentIndex = outBeatInput.count - 1
    }

    function takeBeatsOfBar(beatBox, barBox) {
        const bars = barBox.model
        if (!bars || typeof bars.getBeats !== "function" || barBox.currentIndex < 0)
            return
        const beats = bars.getBeats(barBox.currentIndex)
        if (beats && beats.length > 0)
            beatBox.model = beats
    }

    width: panelWidth
    height: panelHeight
    // Layouts that place the panel size it by these.
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    // The far margins mirror the near ones.
    anchors.bottomMargin: anchors.topMargin
    anchors.rightMargin: anchors.leftMargin

    ColumnLayout {
        id: column
        width: panel.width
        spacing: 15

        RowLayout {
            ColumnLayout {
                objectName: "barColumn"
                Layout.preferredWidth: 100
                Layout.fillWidth: false
                Layout.alignment: Qt.AlignTop

                Label {
                    objectName: "inBarLabel"
                    text: panel.hasDuration ? qsTr("In Bar") : qsTr("Bar")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    id: inBarInput
                    objectName: "inBarInput"
                    showsNumbers: true
                    textRole: "bar"
                    Layout.fillWidth: true
                    onActivated: (index) => panel.inBeatInputUpdateRequest(index)
                    onCurrentIndexChanged: {
                        panel.rangeMessage = ""
                        panel.inBarInputChanged()
                    }
                    onEnterPressed: panel.pressEnter()
                }
                Label {
                    objectName: "outBarLabel"
                    Layout.topMargin: 10
                    visible: panel.hasDuration
                    text: qsTr("Out Bar")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    id: outBarInput
                    objectName: "outBarInput"
                    showsNumbers: true
                    textRole: "bar"
                    visible: panel.hasDuration
                    Layout.fillWidth: true
                    onActivated: (index) => panel.outBeatInputUpdateRequest(index)

                    onCurrentIndexChanged: {
                        panel.rangeMessage = ""
                        panel.outBarInputChanged()
                    }
                    onEnterPressed: panel.pressEnter()
                }
            }

            ColumnLayout {
                id: beatColumn
                objectName: "beatColumn"
                Layout.preferredWidth: 100
                Layout.fillWidth: false
                Layout.alignment: Qt.AlignTop

                Label {
                    objectName: "inBeatLabel"
                    text: panel.hasDuration ? qsTr("In Beat") : qsTr("Beat")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    id: inBeatInput
                    objectName: "inBeatInput"
                    showsNumbers: true
                    Layout.fillWidth: true
                    onCurrentIndexChanged: {
                        panel.rangeMessage = ""
                        panel.inBeatInputChanged()
                    }
                    onEnterPressed: panel.pressEnter()
                }
                Label {
                    objectName: "outBeatLabel"
                    Layout.topMargin: 10
                    visible: panel.hasDuration
                    text: qsTr("Out Beat")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    id: outBeatInput
                    objectName: "outBeatInput"
                    showsNumbers: true
                    valueRole: "beats"
                    visible: panel.hasDuration
                    Layout.fillWidth: true
                    onCurrentIndexChanged: {
                        panel.rangeMessage = ""
                        panel.outBeatInputChanged()
                    }
                    onEnterPressed: panel.pressEnter()
                }
            }

            ColumnLayout {
                objectName: "microshiftColumn"
                Layout.preferredWidth: panel.hasMicroshift ? implicitWidth : 100
                Layout.fillWidth: false
                Layout.alignment: Qt.AlignTop

                Label {
                    objectName: "inShiftLabel"
                    visible: panel.hasMicroshift
                    text: panel.hasDuration ? qsTr("In Shift") : qsTr("Microshift")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                MivoCustomSlider {
                    id: inSlider
                    objectName: "inShiftSlider"
                    Layout.preferredWidth: 150
                    visible: panel.hasMicroshift
                    from: panel.inMinMicroshift
                    to: panel.inMaxMicroshift
                    value: 0
                    showZeroMark: false

                    MivoToolTip {
                        text: "Value: " + NumberText.write(Math.round(inSlider.value), Qt.locale(), 0)
                        delay: 500
                        visible: inSlider.hovered || inSlider.isFocused
                    }
                }
                Label {
                    objectName: "outShiftLabel"
                    Layout.topMargin: 10
                    visible: panel.hasDuration && panel.hasMicroshift
                    text: qsTr("Out Microshift")
                    font: theme.default_font
                    color: theme.default_text_color
                }
                MivoCustomSlider {
                    id: outSlider
                    objectName: "outShiftSlider"
                    Layout.preferredWidth: 150
                    visible: panel.hasDuration && panel.hasMicroshift
                    from: panel.outMinMicroshift
                    to: panel.outMaxMicroshift
                    value: 0
                    showZeroMark: false
                }
            }
        }

        Rectangle {
            objectName: "rangeMessage"
            visible: panel.rangeMessage !== ""
            // As wide as the boxes it speaks of: the panel may run past the
            // window's edge, empty, beyond them.
            Layout.preferredWidth: beatColumn.x + beatColumn.width
            Layout.preferredHeight: rangeText.implicitHeight + 12
            color: Qt.darker(theme.caesuraColor, 2.5)
            border.color: theme.caesuraColor
            border.width: 1

            Text {
                id: rangeText
                anchors.fill: parent
                anchors.margins: 6
                text: panel.rangeMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: theme.small_font
                color: theme.light_text_color
            }
        }

        FlatButton {
            objectName: "selectAllButton"
            text: qsTr("Select All")
            visible: panel.showSelectAll
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 130
            Layout.preferredHeight: 30
            onClicked: panel.selectAll()
        }
    }
}
