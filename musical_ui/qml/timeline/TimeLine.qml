import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import com.quillmere.mivo_ui

// The song timeline: a label column and a scrollable, zoomable strip of seven rows
// over the bar and beat lines, with the playhead and a range selection. Positions
// are timeline units (25 ticks at scale 1); pixels are units times viewScale. The
// timeline controller fills the rows and the bar area and moves the playhead.
Rectangle {
    id: control

    property int rowSize: 16
    property int rowSpacing: 10
    property double scaleDeltaHighRes: 1.0
    property double minScale: 0.15
    property double maxScale: 4.0
    property double viewScale: 1.0
    property double scrollDelta: 1.0
    property bool enableZoomAnimation: false
    property var keyMarkersBar
    property var tempoMarkersBar
    property var meterMarkersBar
    property var markersBar
    property var editsBar
    property var effectBar
    property int selectionStart: 0
    property int selectionEnd: 0
    property bool selecting: true
    property bool selectingStart: true
    property bool selectionActive: false
    property var playheadItem: playhead
    property var barsRegion: bars
    property int baseWidth: 0
    property int paddingBeforeTimelineStart: 30
    property int viewStart: flick.contentX / viewScale
    property int viewEnd: (flick.contentX - paddingBeforeTimelineStart + flick.width) / viewScale

    signal setViewStart(int val)
    signal timelineScaleChanged(double val, bool initializing)
    signal timelineClicked(int pos)

    color: theme.default_bg_color

    MivoTheme { id: theme }

    // Pixels to ticks.
    function calculateScaledPosition(position) {
        return position / viewScale * 25
    }

    function zoomin(delta, doAnimation) {
        enableZoomAnimation = doAnimation
        viewScale = viewScale + delta < maxScale ? viewScale + delta : maxScale
        enableZoomAnimation = false
    }

    function zoomout(delta, doAnimation) {
        enableZoomAnimation = doAnimation
        viewScale = viewScale - delta > minScale ? viewScale - delta : minScale
        enableZoomAnimation = false
    }

    function selectLargestWithSign(a, b) {
        return Math.abs(a) >= Math.abs(b) ? a : b
    }

    function maxContentX() {
        return Math.max(flick.contentWidth - flick.width, 0)
    }

    Behavior on viewScale {
        enabled: control.enableZoomAnimation
        NumberAnimation {
            duration: 250
            easing.type: Easing.InOutQuad
        }
    }

    onViewScaleChanged: timelineScaleChanged(viewScale, false)
    onSetViewStart: function(val) {
        flick.contentX = val * viewScale
    }

    Rectangle {
        id: labelColumn
        width: 90
        height: parent.height - scrollBar.height
        z: 2
        color: theme.default_bg_color

        Column {
            id: labelRows
            anchors.fill: parent
            padding: 8
            spacing: control.rowSpacing

            Repeater {
                model: ["Bars:Beats", "Key", "Tempo", "Meter", "Markers", "Events", "Effects"]
                Text {
                    width: labelRows.width - 2 * labelRows.padding
                    height: control.rowSize
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    color: theme.light_text_color
                    font: theme.default_font
                }
            }

            Row {
                spacing: 5
                FlatButton {
                    text: "-"
                    toolTip.text: "Zoom out timeline"
                    onReleased: control.zoomout(0.6, true)
                }
                FlatButton {
                    text: "+"
                    toolTip.text: "Zoom in timeline"
                    onReleased: control.zoomin(0.6, true)
                }
            }
        }
    }

    // Qt's software renderer draws no shader effect: there the two shadows
    // would only add items that every frame walks past.
    readonly property bool drawsShadows: GraphicsInfo.api !== GraphicsInfo.Software
                                         && GraphicsInfo.api !== GraphicsInfo.Unknown

    Loader {
        anchors.fill: labelColumn
        z: 1
        active: control.drawsShadows
        sourceComponent: DropShadow {
            source: labelColumn
            horizontalOffset: 4
            verticalOffset: 0
            radius: 18
            samples: 34
            color: "#A0000000"
        }
    }

    Rectangle {
        id: rightArea
        anchors.left: labelColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: scrollBar.top
        color: theme.light_background_color

        Rectangle {
            width: 30
            height: parent.height
            color: "#2b2b2b"
        }

        Flickable {
            id: flick
            anchors.fill: parent
            clip: true
            interactive: false
            contentWidth: content.width + control.paddingBeforeTimelineStart
            contentHeight: height
            // The scroll bar follows; its answer must not move the content again.
            property bool followingScroll: false
            onContentXChanged: {
                if (!scrollBar.pressed) {
                    followingScroll = true
                    scrollBar.position = contentWidth > 0 ? contentX / contentWidth : 0
                    followingScroll = false
                }
            }

            Rectangle {
                id: content
                x: control.paddingBeforeTimelineStart
                width: control.baseWidth * control.viewScale
                height: flick.height
                color: theme.light_background_color

                MouseArea {
                    id: selectionArea
                    property bool dragged: false
                    property real panStartX: 0
                    property real panPressX: 0
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton

                    function unitAt(mouse) {
                        return mouse.x / control.viewScale
                    }

                    onPressed: function(mouse) {
                        if (mouse.button === Qt.RightButton) {
                            panStartX = flick.contentX
                            panPressX = mapToItem(null, mouse.x, 0).x
                            return
                        }
                        var u = unitAt(mouse)
                        dragged = false
                        control.selectionActive = !(control.selectionActive && u >= control.selectionStart
                                                    && u <= control.selectionEnd)
                        control.selecting = true
                        control.selectingStart = false
                        control.selectionStart = u
                        control.selectionEnd = u
                    }
                    onPositionChanged: function(mouse) {
                        if (pressedButtons & Qt.RightButton) {
                            var distance = mapToItem(null, mouse.x, 0).x - panPressX
                            flick.contentX = Math.min(Math.max(panStartX - distance, 0), control.maxContentX())
                            return
                        }
                        if (!control.selecting) {
                            return
                        }
                        var u = unitAt(mouse)
                        if (!control.selectingStart && u < control.selectionStart) {
                            control.selectingStart = true
                            control.selectionEnd = control.selectionStart
                            control.selectionStart = u
                        } else if (control.selectingStart && u > control.selectionEnd) {
                            control.selectingStart = false
                            control.selectionStart = control.selectionEnd
                            control.selectionEnd = u
                        } else if (control.selectingStart) {
                            control.selectionStart = u
                        } else {
                            control.selectionEnd = u
                        }
                        dragged = control.selectionStart !== control.selectionEnd
                    }
                    onReleased: function(mouse) {
                        if (mouse.button !== Qt.LeftButton) {
                            return
                        }
                        control.selecting = false
                        control.selectingStart = true
                        if (!dragged) {
                            control.selectionActive = false
                            control.timelineClicked(unitAt(mouse))
                        }
                    }
                    onWheel: function(wheel) {
                        if (wheel.modifiers & Qt.ControlModifier) {
                            if (wheel.angleDelta.y > 0) {
                                control.zoomin(control.scaleDeltaHighRes / 12, false)
                            } else {
                                control.zoomout(control.scaleDeltaHighRes / 12, false)
                            }
                            return
                        }
                        if (control.scrollDelta === 0 || wheel.angleDelta.y === 0) {
                            return
                        }
                        if (control.selectLargestWithSign(wheel.angleDelta.x, wheel.angleDelta.y) < 0) {
                            flick.contentX = Math.max(flick.contentX - 25, 0)
                        } else {
                            flick.contentX = Math.min(flick.contentX + 25, control.maxContentX())
                        }
                    }
                }

                Item {
                    id: bars

                    property alias audioFadeBoxControl: fadeBox
                    property int audioFadeRegionWidth: 0
                    property int audioFadeRegionPos: 0
                    property int audioInRegionWidth: 0
                    property int audioInRegionPos: 0
                    property int audioOutRegionWidth: 0
                    property int audioOutRegionPos: 0
                    property bool shiftRegion: true
                    property int doubleBarIndicatorWidth: 4
                    property color audioRegionColor: "#2b2b2b"
                    property color audioRegionColorFaded: Qt.rgba(audioRegionColor.r, audioRegionColor.g,
                                                                  audioRegionColor.b, 0.15)

                    anchors.fill: parent

                    // The audio after the song's end, fading out.
                    Rectangle {
                        id: fadeBox
                        readonly property int shift: bars.shiftRegion ? 4 : 0
                        height: parent.height
                        x: bars.audioFadeRegionPos * control.viewScale + shift
                        width: bars.audioFadeRegionWidth * control.viewScale - shift
                        visible: width > 0
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: bars.audioRegionColor }
                            GradientStop { position: 1.0; color: bars.audioRegionColorFaded }
                        }
                    }

                    Rectangle {
                        height: parent.height
                        x: bars.audioOutRegionPos * control.viewScale
                        width: bars.audioOutRegionWidth * control.viewScale
                        visible: width > 0
                        z: fadeBox.z - 1
                        color: bars.audioRegionColor
                    }

                    Rectangle {
                        height: parent.height
                        x: bars.audioInRegionPos * control.viewScale
                        width: bars.audioInRegionWidth * control.viewScale
                        visible: width > 0
                        z: fadeBox.z - 2
                        color: bars.audioRegionColor
                    }
                }

                Column {
                    id: rows
                    y: 8
                    width: parent.width
                    spacing: control.rowSpacing

                    Repeater {
                        id: rowRepeater
                        model: ["Bars:Beats", "Key", "Tempo", "Meter", "Markers", "Edits", "Effects"]
                        Item {
                            width: rows.width
                            height: control.rowSize
                        }
                    }
                }

                Playhead {
                    id: playhead
                    viewScale: control.viewScale
                }

                Rectangle {
                    objectName: "selectionRange"
                    color: "silver"
                    // Fainter than this it cannot be seen on the dark rows.
                    opacity: 0.25
                    z: 150000
                    height: parent.height
                    x: control.selectionStart * control.viewScale
                    width: control.selectionEnd - control.selectionStart > 0
                           ? (control.selectionEnd - control.selectionStart) * control.viewScale : 1
                    visible: control.selectionActive
                }
            }
        }
    }

    Item {
        id: rightShadowStrip
        anchors.right: parent.right
        width: 50
        height: rightArea.height
        z: 1

        Rectangle {
            id: rightShadowSource
            anchors.fill: parent
            color: "transparent"
        }
    }

    // The strip is transparent, so its shadow adds nothing to the window's first
    // picture; it is made once that picture is up, whose start its two off-screen
    // blur passes would otherwise hold back.
    Loader {
        anchors.fill: rightShadowStrip
        z: 1
        active: firstFrame.shown && control.drawsShadows
        sourceComponent: DropShadow {
            source: rightShadowSource
            horizontalOffset: -4
            verticalOffset: 0
            radius: 18
            samples: 34
            color: "#A0000000"
        }
    }

    QtObject {
        id: firstFrame
        property bool shown: false
    }

    Connections {
        target: control.Window.window
        enabled: !firstFrame.shown
        function onFrameSwapped() { firstFrame.shown = true }
    }

    CustomScrollBar {
        id: scrollBar
        anchors.left: labelColumn.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 20
        orientation: Qt.Horizontal
        size: flick.contentWidth > 0 ? flick.width / flick.contentWidth : 1
        active: hovered || pressed
        onPositionChanged: {
            if (!flick.moving && !flick.followingScroll) {
                flick.contentX = position * flick.contentWidth
            }
        }
    }

    Component.onCompleted: {
        keyMarkersBar = rowRepeater.itemAt(1)
        tempoMarkersBar = rowRepeater.itemAt(2)
        meterMarkersBar = rowRepeater.itemAt(3)
        markersBar = rowRepeater.itemAt(4)
        editsBar = rowRepeater.itemAt(5)
        effectBar = rowRepeater.itemAt(6)
    }
}
