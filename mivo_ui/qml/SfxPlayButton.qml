import QtQuick

// The play/stop symbol of a sound-effect row: a green triangle while nothing
// plays, a red square while it does. It has no mouse handling: each user lays
// its own mouse area over it and decides, through `playing`, what it shows.
Item {
    id: button

    property bool playing: false
    property bool buttonManagesState: true

    function handleClick(isPlaying) {
        if (buttonManagesState)
            playing = isPlaying
    }

    function drawPlayButton(target) {
        if (!target.available)
            return
        const ctx = target.getContext("2d")
        const w = target.width
        const h = target.height
        ctx.beginPath()
        ctx.moveTo(w / 4, h / 4)
        ctx.lineTo(w / 4, 3 * h / 4)
        ctx.lineTo(3 * w / 4, h / 2)
        ctx.closePath()
        ctx.fillStyle = "green"
        ctx.fill()
    }

    function drawStopButton(target) {
        if (!target.available)
            return
        const ctx = target.getContext("2d")
        const w = target.width
        const h = target.height
        ctx.beginPath()
        ctx.rect(w / 4, h / 4, w / 2, h / 2)
        ctx.closePath()
        ctx.fillStyle = "red"
        ctx.fill()
    }

    // Before the canvas is available there is nothing to clear; its first
    // paint draws the current symbol.
    function clearCanvas(target) {
        if (!target.available)
            return
        const ctx = target.getContext("2d")
        ctx.clearRect(0, 0, target.width, target.height)
        ctx.fillStyle = "transparent"
        ctx.fill()
        target.requestPaint()
    }

    // The old symbol is wiped first: painting never clears on its own.
    onPlayingChanged: {
        clearCanvas(canvas)
        canvas.requestPaint()
    }

    Canvas {
        id: canvas
        objectName: "canvas"
        anchors.fill: parent

        onPaint: {
            if (button.playing)
                button.drawStopButton(canvas)
            else
                button.drawPlayButton(canvas)
        }
    }
}
