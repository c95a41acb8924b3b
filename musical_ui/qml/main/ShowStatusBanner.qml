import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The status banner of the main window: album art, song and flow control, bar
// and beat, key, transposition, tempo, tempo scale, meter, output level, and the
// MIDI and OSC activity lights. Every text from the show is plain text.
Item {
    id: root

    property color labelColor: "#959595"
    property color backgroundColor: "#191919"
    property color valueColor: "white"
    property color defaultNotificationColor: theme.off_indicator_color
    property color highlightedNotificationColor: theme.on_indicator_color
    property int labelFontSize: 12
    property int bigLabelFontSize: 32
    property string songTitle: ""
    property alias scene: sceneValue.text
    property alias act: actValue.text
    property alias key: keyValue.valueText
    property alias transpose: transposeValue.valueText
    property alias tempo: tempoValue.valueText
    property alias tempoScale: tempoScaleValue.valueText
    property alias meter: meterValue.valueText
    property alias flowControlLabel: flowControl.labelText
    property alias flowControlValue: flowControl.valueText
    property color flowControlBackgroundColor: "#333"
    property alias volumeLevelPercent: volumeIndicator.value
    property alias albumArtImageControl: albumArt
    property string measure: "0000"
    property string beat: "00"

    signal barBeatClicked()

    implicitHeight: 75
    implicitWidth: 608

    function highlightMidiNotice() {
        midiText.color = root.highlightedNotificationColor
        midiTimer.restart()
    }

    function highlightOscNotice() {
        oscText.color = root.highlightedNotificationColor
        oscTimer.restart()
    }

    function highlightOscOutgoingNotice() {
        oscText.color = "#FFD700"
        oscTimer.restart()
    }

    function zeroFill(number, width) {
        const text = String(number)
        const n = width - text.length
        if (n > 0)
            return "0".repeat(n + (text.indexOf(".") >= 0 ? 1 : 0)) + text
        return text
    }

    MivoTheme {
        id: theme
    }

    Timer {
        id: midiTimer
        objectName: "midiTimer"
        interval: 500
        repeat: false
        onTriggered: midiText.color = root.defaultNotificationColor
    }

    Timer {
        id: oscTimer
        objectName: "oscTimer"
        interval: 500
        repeat: false
        onTriggered: oscText.color = root.defaultNotificationColor
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
        }

        Image {
            id: albumArt
            objectName: "albumArt"
            visible: false
            Layout.preferredWidth: visible ? 75 : 0
            Layout.preferredHeight: visible ? 75 : 0
            Layout.rightMargin: visible ? 10 : 0
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        // Panel 1: song and flow control.
        Rectangle {
            Layout.preferredWidth: 175
            Layout.fillHeight: true
            color: root.backgroundColor

            BasicBevel {
            }

            Text {
                id: songLabel
                x: 6
                y: 5
                text: "Song:"
                color: root.labelColor
                font.pixelSize: root.labelFontSize
            }

            Text {
                id: songTitleText
                objectName: "songTitleText"
                anchors.left: songLabel.right
                anchors.leftMargin: 5
                anchors.right: parent.right
                anchors.rightMargin: 6
                y: 5
                height: parent.height - flowControl.height - 14
                text: root.songTitle
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: root.labelFontSize
                wrapMode: Text.Wrap
                elide: Text.ElideRight

                MouseArea {
                    id: titleHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                // The themed tip: the style's own would read the title as rich text.
                MivoToolTip {
                    visible: titleHover.containsMouse && songTitleText.truncated
                    delay: 1000
                    timeout: 5000
                    text: root.songTitle
                }
            }

            ShowBannerValue {
                id: flowControl
                objectName: "flowControl"
                x: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                width: Math.min(implicitWidth, parent.width - 12)
                spaceAroundText: 2
                backgroundColor: root.flowControlBackgroundColor
                barBackgroundOpacity: 0.7
                labelColor: "white"
            }

            Text {
                id: actValue
                visible: false
                text: "TBD"
                textFormat: Text.PlainText
            }
            Text {
                id: sceneValue
                visible: false
                text: "TBD"
                textFormat: Text.PlainText
            }
        }

        // Panel 2: bar and beat.
        Rectangle {
            Layout.preferredWidth: 175
            Layout.fillHeight: true
            color: root.backgroundColor

            BasicBevel {
            }

            GridLayout {
                anchors.centerIn: parent
                columns: 3
                rowSpacing: 0
                columnSpacing: 2

                Text {
                    id: measureText
                    objectName: "measureText"
                    text: NumberText.localeDigits(root.zeroFill(root.measure, 4), Qt.locale())
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: root.bigLabelFontSize
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: measureMetrics.advanceWidth
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.barBeatClicked()
                    }
                }
                Text {
                    text: "|"
                    color: root.labelColor
                    font.pixelSize: root.bigLabelFontSize - 10
                    Layout.topMargin: -5
                }
                Text {
                    id: beatText
                    objectName: "beatText"
                    text: NumberText.localeDigits(root.zeroFill(root.beat, 2), Qt.locale())
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: root.bigLabelFontSize
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: beatMetrics.advanceWidth
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.barBeatClicked()
                    }
                }
                Text {
                    text: "Measure"
                    color: root.labelColor
                    font.pixelSize: root.labelFontSize
                    font.family: "Helvetica Neue"
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: ""
                }
                Text {
                    text: "Beat"
                    color: root.labelColor
                    font.pixelSize: root.labelFontSize
                    font.family: "Helvetica Neue"
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            TextMetrics {
                id: measureMetrics
                font.pixelSize: root.bigLabelFontSize
                text: "0000"
            }
            TextMetrics {
                id: beatMetrics
                font.pixelSize: root.bigLabelFontSize
                text: "00"
            }
        }

        // Panel 3: key, transposition, tempo, tempo scale, meter and level.
        Rectangle {
            Layout.preferredWidth: 280
            Layout.fillHeight: true
            color: root.backgroundColor

            BasicBevel {
            }

            GridLayout {
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                columns: 2
                rowSpacing: 5
                columnSpacing: 25

                ShowBannerValue {
                    id: keyValue
                    objectName: "keyValue"
                    labelText: "Key:"
                    valueText: "TBD"
                    labelColor: root.labelColor
                    valueColor: root.valueColor
                    labelFontSize: root.labelFontSize
                    Layout.preferredWidth: 100
                }
                ShowBannerValue {
                    id: transposeValue
                    objectName: "transposeValue"
                    labelText: "Transpose:"
                    valueText: "TBD"
                    labelColor: root.labelColor
                    valueColor: root.valueColor
                    labelFontSize: root.labelFontSize
                    Layout.fillWidth: true
                }
                ShowBannerValue {
                    id: tempoValue
                    objectName: "tempoValue"
                    labelText: "Tempo:"
                    valueText: "TBD"
                    labelColor: root.labelColor
                    valueColor: root.valueColor
                    labelFontSize: root.labelFontSize
                    Layout.fillWidth: true
                }
                ShowBannerValue {
                    id: tempoScaleValue
                    objectName: "tempoScaleValue"
                    labelText: "Tempo Scale:"
                    valueText: "TBD"
                    labelColor: root.labelColor
                    valueColor: root.valueColor
                    labelFontSize: root.labelFontSize
                    // Wide enough for its value beside the long label.
                    Layout.preferredWidth: Math.max(100, implicitWidth)
                }
                ShowBannerValue {
                    id: meterValue
                    objectName: "meterValue"
                    labelText: "Meter:"
                    valueText: "TBD"
                    labelColor: root.labelColor
                    valueColor: root.valueColor
                    labelFontSize: root.labelFontSize
                    Layout.fillWidth: true
                }
                VolumeIndicatorSegmented {
                    id: volumeIndicator
                    objectName: "volumeIndicator"
                    segments: 10
                    value: 1
                    Layout.fillWidth: true
                    Layout.preferredHeight: transposeValue.height
                }
            }
        }

        // Panel 4: activity lights.
        Rectangle {
            Layout.preferredWidth: 33
            Layout.fillHeight: true
            color: root.backgroundColor

            BasicBevel {
            }

            Column {
                anchors.top: parent.top
                anchors.topMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4

                Text {
                    id: midiText
                    objectName: "midiText"
                    text: "MIDI"
                    font.pixelSize: 8
                    color: root.defaultNotificationColor
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    id: oscText
                    objectName: "oscText"
                    text: "OSC"
                    font.pixelSize: 8
                    color: root.defaultNotificationColor
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
