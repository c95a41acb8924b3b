import QtQuick
import QtQuick.Controls
import "NumberText.js" as NumberText

// The slider on a decibel scale: decibels = 25 × ln(value), from -80 dB to 0 dB,
// with its zero mark at -6 dB.
MivoCustomSlider {
    id: volumeInput

    sliderStep: 0.01
    from: 0.04076220398 // e^(-3.2): -80 dB
    to: 1.0
    showZeroMark: true
    zeroMark: 0.7866278611 // e^(-0.24): -6 dB
    customDisplayFunction: function (value) { return (25 * Math.log(value)).toFixed(3) }
    customInvertFunction: function (text) { return Math.exp(parseFloat(text) / 25) }

    // True makes the tip the first time the slider is pointed at or takes the
    // focus, rather than with the slider: a mixer has a slider on every track.
    property bool toolTipOnDemand: false

    // A press takes the focus too: a tip that followed that focus would stay on
    // screen after a drag, through scrolling and dialogs. It follows the pointer
    // then, and the focus only when the keyboard or the program gave it.
    property bool focusFromPointer: false

    onHoveredChanged: if (hovered) toolTip.active = true
    onPressedChanged: if (pressed) focusFromPointer = true
    onActiveFocusChanged: {
        if (activeFocus)
            toolTip.active = true
        else
            focusFromPointer = false
    }

    Loader {
        id: toolTip
        active: !volumeInput.toolTipOnDemand

        sourceComponent: MivoToolTip {
            objectName: "volumeToolTip"
            parent: volumeInput
            delay: 500
            visible: volumeInput.hovered || volumeInput.pressed
                     || (volumeInput.activeFocus && !volumeInput.focusFromPointer)
            text: "Value: " + NumberText.fixed(25 * Math.log(volumeInput.value), Qt.locale(), 1) + " dB"
        }
    }
}
