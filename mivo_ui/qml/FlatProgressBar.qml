import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// A flat, rounded progress bar. Its leading edge lights up after every change
// of the value and settles to the flat fill within a second, so a bar that
// keeps moving keeps a bright tip.
ProgressBar {
    id: control

    property color fillColor: "#26a5de"
    property color backgroundColor: "#525252"
    property int boxRadius: 3
    property int barHeight: 12

    // The tip grows with the bar and disappears near the start, where it
    // would be narrower than the rounded corner.
    function tipWidthAt(position) {
        const width = 64 * position
        return width > boxRadius ? width : 0
    }

    // The tip is computed from the position here rather than read from the
    // item, whose width may not have followed the new value yet. A tip without
    // width has nothing to animate (and no end position to animate to).
    function restartTipAnimation() {
        const width = tipWidthAt(visualPosition)
        if (width <= 0)
            return
        gradAnimate.to = (width - 1) / width
        gradAnimate.restart()
    }

    onValueChanged: restartTipAnimation()
    Component.onCompleted: restartTipAnimation()

    background: Rectangle {
        implicitHeight: control.barHeight
        color: control.backgroundColor
        radius: control.boxRadius
    }

    contentItem: Item {
        implicitHeight: control.barHeight
        clip: true

        Rectangle {
            id: fillBar
            objectName: "fillBar"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: control.boxRadius
            color: control.fillColor
            clip: true

            // Square unless the fill is near either end of the bar, so the
            // fill meets the empty track with a straight edge.
            Rectangle {
                id: fillBarTip
                objectName: "fillBarTip"
                anchors.right: parent.right
                height: parent.height
                width: control.tipWidthAt(control.visualPosition)
                clip: true
                color: control.fillColor
                radius: control.visualPosition * control.width <= control.boxRadius
                        || (1 - control.visualPosition) * control.width <= control.boxRadius
                        ? control.boxRadius : 0
            }

            LinearGradient {
                objectName: "tipGradient"
                anchors.fill: fillBarTip
                visible: fillBarTip.width > 0
                source: fillBarTip
                start: Qt.point(0, 0)
                end: Qt.point(fillBarTip.width, 0)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: control.fillColor }
                    GradientStop { id: grad; position: 0.0; color: control.fillColor }
                    GradientStop { position: 1.0; color: Qt.lighter(control.fillColor, 1.6) }
                }
            }
        }
    }

    PropertyAnimation {
        id: gradAnimate
        objectName: "gradAnimate"
        target: grad
        property: "position"
        from: 0.0
        to: 0.0
        duration: 1000
        easing.type: Easing.Linear
        loops: 1
    }
}
