import QtQuick

// A small pie that fills clockwise over `totalTime` seconds once started and
// then hides itself.
Rectangle {
    id: root

    property real progress: 0
    property real angle: 0
    property real totalTime: 10.0
    property real startTime: 0
    property alias timer: progressTimer
    property color pieColor: "#219ebc"

    // Starting again while running only changes the duration: the time
    // already spent still counts.
    function start(timeInSec) {
        if (!(timeInSec > 0))
            return
        totalTime = timeInSec
        progressTimer.start()
        visible = true
    }

    function stop() {
        progressTimer.stop()
        visible = false
    }

    width: 32
    height: 32
    color: "transparent"
    visible: false

    Timer {
        id: progressTimer
        interval: 50
        repeat: true
        running: false

        // A fresh run starts from an empty pie, not from where the last one
        // ended.
        onRunningChanged: {
            if (!running)
                return
            root.startTime = Date.now()
            root.progress = 0
            root.angle = 0
            pieCanvas.requestPaint()
        }

        onTriggered: {
            let done = (Date.now() - root.startTime) / 1000 / root.totalTime
            if (done >= 1) {
                done = 1
                root.stop()
            }
            root.progress = done
            root.angle = done * 360
            pieCanvas.requestPaint()
        }
    }

    Canvas {
        id: pieCanvas
        objectName: "pieCanvas"
        anchors.fill: parent

        onPaint: {
            const ctx = getContext("2d")
            ctx.clearRect(0, 0, width, height)
            if (root.angle <= 0)
                return
            const cx = width / 2
            const cy = height / 2
            const top = -Math.PI / 2
            ctx.fillStyle = root.pieColor
            ctx.beginPath()
            ctx.moveTo(cx, cy)
            ctx.arc(cx, cy, width / 2, top, top + root.angle * Math.PI / 180, false)
            ctx.lineTo(cx, cy)
            ctx.closePath()
            ctx.fill()
        }
    }
}
