import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "NumberText.js" as NumberText

// A horizontal level meter: lit and unlit segments and a decibel read-out.
// The fill follows e^(dB / 25), which leaves the quiet range little room.
Item {
    id: control

    property real value: 0.0
    property int segments: 8
    property color startColor: "green"
    property color endColor: "lightgreen"
    property color darkSegmentColor: "#444"
    property int segmentHeight: 8
    property int spacing: Math.max(Math.ceil(segmentHeight * 0.10), Math.ceil(grayBar.width / segments * 0.05))
    property int radius: Math.ceil(segmentHeight * 0.10)
    property bool enableInnerGlow: true

    // Zero, negative and undefined levels are all silence.
    readonly property bool silent: !(value > 0)
    readonly property real decibels: silent ? -Infinity : 20 * Math.log10(value)
    readonly property real percentFill: silent ? 0 : Math.exp(decibels / 25)

    function interpolateColor(startColor, endColor, progress) {
        return Qt.rgba(startColor.r + (endColor.r - startColor.r) * progress,
                       startColor.g + (endColor.g - startColor.g) * progress,
                       startColor.b + (endColor.b - startColor.b) * progress,
                       startColor.a + (endColor.a - startColor.a) * progress)
    }

    // Whether the window has shown its first frame (see the segments' glow).
    QtObject {
        id: firstFrame
        property bool shown: false
    }

    Connections {
        target: control.Window.window
        enabled: !firstFrame.shown
        function onFrameSwapped() { firstFrame.shown = true }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 2

        Rectangle {
            id: grayBar
            objectName: "grayBar"
            color: "transparent"
            Layout.fillWidth: true
            Layout.preferredHeight: control.segmentHeight

            Row {
                anchors.fill: parent
                spacing: control.spacing

                Repeater {
                    model: control.segments

                    Rectangle {
                        id: darkSegment

                        required property int index
                        readonly property real position: index / control.segments

                        objectName: "segment" + index
                        height: grayBar.height
                        width: (grayBar.width - control.spacing * control.segments) / control.segments
                        color: control.darkSegmentColor
                        radius: control.radius

                        // The segment in which the fill ends is lit in part;
                        // the ones after it not at all.
                        Rectangle {
                            id: colorPart
                            objectName: "colorPart"
                            height: parent.height
                            radius: control.radius
                            width: {
                                if (darkSegment.position + 1 / control.segments < control.percentFill)
                                    return darkSegment.width
                                const partial = (control.percentFill - darkSegment.position)
                                                * (grayBar.width - control.spacing * (control.segments - 1))
                                return Math.max(0, Math.min(darkSegment.width, partial))
                            }
                            color: control.percentFill > darkSegment.position
                                   ? control.interpolateColor(control.startColor, control.endColor, darkSegment.position)
                                   : "#444"
                        }

                        // The glow lights no more than the lit part's rounded corners, so
                        // the window's first picture is the same without it; it is made
                        // once that picture is up, whose start its four off-screen blur
                        // passes per lit segment would otherwise hold back. Not cached:
                        // a cache would be one more pass per segment and level change.
                        // Qt's software renderer draws no shader effect: there the
                        // glow is not made, its items would only slow every frame.
                        Loader {
                            anchors.fill: colorPart
                            active: firstFrame.shown && control.GraphicsInfo.api !== GraphicsInfo.Software
                            sourceComponent: InnerShadow {
                                objectName: "glow"
                                horizontalOffset: 0
                                verticalOffset: 0
                                radius: 22
                                samples: 32
                                color: "yellow"
                                smooth: true
                                source: colorPart
                                visible: control.enableInnerGlow && colorPart.width > 0
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "readout"
            Layout.preferredWidth: 35
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 10
            color: "silver"
            text: control.silent ? NumberText.windowSign(Qt.locale().negativeSign) + "∞ dB"
                                  : NumberText.fixed(Math.round(control.decibels), Qt.locale(), 0) + " dB"
        }
    }
}
