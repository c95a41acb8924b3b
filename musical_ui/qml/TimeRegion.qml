import QtQuick

// A coloured edit region on the timeline. Positions are timeline units; the view
// multiplies them by viewScale and reports drags back in units. The body moves the
// region, the two handles move one edge each.
Rectangle {
    id: region

    property double viewScale: 1.0
    property color baseColor: "#6e3493"
    property double basePosition: 0
    property double baseWidth: 150
    property bool editable: false
    property bool selected: false
    property double xPos: 0

    readonly property int handleWidth: 3
    readonly property color borderColor: Qt.lighter(baseColor, 1.1)

    signal clicked()
    signal doubleClicked()
    signal dragged(int start, int end, bool adjustLeft, bool adjustRight)
    signal basePositionSet(int pos)
    signal viewScaleSet(double scale)

    x: basePosition * viewScale
    width: baseWidth * viewScale
    height: parent ? parent.height : 50
    z: x
    radius: 3
    opacity: 0.7
    color: baseColor
    border.width: 1
    border.color: borderColor

    // A drag breaks the x binding; a new position or scale restores it.
    function placeFromBase() {
        x = Qt.binding(function() { return region.basePosition * region.viewScale })
        xPos = x
    }

    // A view used again for another edit: back to how a new one starts.
    function restore() {
        selected = false
        color = Qt.binding(function() { return region.baseColor })
        placeFromBase()
    }

    onBasePositionSet: function(pos) {
        basePosition = pos
        placeFromBase()
    }
    onViewScaleSet: function(scale) {
        viewScale = scale
        placeFromBase()
    }

    MouseArea {
        id: body
        property bool moved: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        drag.target: region.editable ? region : undefined
        drag.axis: Drag.XAxis
        drag.smoothed: false
        onEntered: region.color = Qt.lighter(region.baseColor, 1.3)
        onExited: region.color = region.baseColor
        onPressed: moved = false
        onPositionChanged: {
            if (drag.active) {
                moved = true
            }
            region.xPos = region.x
        }
        onClicked: region.clicked()
        onDoubleClicked: region.doubleClicked()
        onReleased: {
            if (moved) {
                moved = false
                region.dragged(region.x / region.viewScale, (region.x + region.width) / region.viewScale,
                               false, false)
            }
        }
        // A drag taken away from us is no edit: put the region back.
        onCanceled: {
            moved = false
            region.placeFromBase()
        }
    }

    Rectangle {
        id: leftHandle
        x: 0
        width: region.handleWidth
        height: parent.height
        radius: region.radius
        color: region.borderColor

        MouseArea {
            property real pressSceneX: 0
            property real startX: 0
            property real startWidth: 0
            property bool moved: false
            anchors.fill: parent
            cursorShape: region.editable ? Qt.SplitHCursor : Qt.ArrowCursor
            preventStealing: true
            enabled: region.editable
            onPressed: function(mouse) {
                pressSceneX = mapToItem(null, mouse.x, 0).x
                startX = region.x
                startWidth = region.width
                moved = false
            }
            onPositionChanged: function(mouse) {
                if (!pressed) {
                    return
                }
                // The left edge never passes the right handle.
                var dx = Math.min(mapToItem(null, mouse.x, 0).x - pressSceneX,
                                  startWidth - 2 * region.handleWidth)
                moved = moved || dx !== 0
                region.xPos = startX + dx
                region.x = region.xPos
                region.baseWidth = (startWidth - dx) / region.viewScale
            }
            onReleased: {
                if (!moved) {
                    return
                }
                moved = false
                var end = (region.x + region.width) / region.viewScale
                var start = Math.min(region.x / region.viewScale, end - 3)
                region.dragged(start, end, true, false)
            }
            onCanceled: {
                moved = false
                region.baseWidth = startWidth / region.viewScale
                region.placeFromBase()
            }
        }
    }

    Rectangle {
        id: rightHandle
        x: region.width - width
        width: region.handleWidth
        height: parent.height
        radius: region.radius
        color: region.borderColor

        MouseArea {
            property real pressSceneX: 0
            property real startWidth: 0
            property bool moved: false
            anchors.fill: parent
            cursorShape: region.editable ? Qt.SplitHCursor : Qt.ArrowCursor
            preventStealing: true
            enabled: region.editable
            onPressed: function(mouse) {
                pressSceneX = mapToItem(null, mouse.x, 0).x
                startWidth = region.width
                moved = false
            }
            onPositionChanged: function(mouse) {
                if (!pressed) {
                    return
                }
                // The right edge never passes the left handle.
                var dx = mapToItem(null, mouse.x, 0).x - pressSceneX
                var width = Math.max(startWidth + dx, 2 * region.handleWidth)
                moved = moved || dx !== 0
                region.baseWidth = width / region.viewScale
                region.x = region.xPos
            }
            onReleased: {
                if (!moved) {
                    return
                }
                moved = false
                var start = region.x / region.viewScale
                var end = Math.max((region.x + region.width) / region.viewScale, start + 3)
                region.dragged(start, end, false, true)
            }
            onCanceled: {
                moved = false
                region.baseWidth = startWidth / region.viewScale
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: region.radius
        color: "transparent"
        border.width: 1
        border.color: "white"
        antialiasing: true
        opacity: 0.7
        visible: region.selected
    }
}
