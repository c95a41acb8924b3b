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
    // The white frame of a selected region, made the first time it is selected:
    // most regions never are.
    property Item selectionFrame: null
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
        body.grip = ""
        body.hoverGrip = ""
        color = Qt.binding(function() { return region.baseColor })
        placeFromBase()
    }

    onSelectedChanged: {
        if (selected && !selectionFrame) {
            selectionFrame = selectionFrameComponent.createObject(region)
        }
    }
    onBasePositionSet: function(pos) {
        basePosition = pos
        placeFromBase()
    }
    onViewScaleSet: function(scale) {
        viewScale = scale
        placeFromBase()
    }

    // One mouse area for the body and both handles: a timeline holds hundreds of
    // regions, and a mouse area each for the handles doubled what one costs. A
    // press within a handle's width of an edge of an editable region moves that
    // edge; elsewhere it moves the region.
    MouseArea {
        id: body
        property bool moved: false
        // The edge a press took hold of: "", "left" or "right".
        property string grip: ""
        property string hoverGrip: ""
        property real pressSceneX: 0
        property real startX: 0
        property real startWidth: 0

        function gripAt(mouseX) {
            if (!region.editable) {
                return ""
            }
            if (mouseX < region.handleWidth) {
                return "left"
            }
            return mouseX >= region.width - region.handleWidth ? "right" : ""
        }

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: (pressed ? grip : hoverGrip) !== "" ? Qt.SplitHCursor : Qt.PointingHandCursor
        preventStealing: true
        drag.target: region.editable && grip === "" ? region : undefined
        drag.axis: Drag.XAxis
        drag.smoothed: false
        onEntered: {
            region.color = Qt.lighter(region.baseColor, 1.3)
            hoverGrip = gripAt(mouseX)
        }
        onExited: {
            region.color = region.baseColor
            hoverGrip = ""
        }
        onPressed: function(mouse) {
            moved = false
            grip = gripAt(mouse.x)
            pressSceneX = mapToItem(null, mouse.x, 0).x
            startX = region.x
            startWidth = region.width
        }
        onPositionChanged: function(mouse) {
            if (!pressed) {
                hoverGrip = gripAt(mouse.x)
                return
            }
            if (grip === "left") {
                // The left edge never passes the right handle.
                var dx = Math.min(mapToItem(null, mouse.x, 0).x - pressSceneX,
                                  startWidth - 2 * region.handleWidth)
                moved = moved || dx !== 0
                region.xPos = startX + dx
                region.x = region.xPos
                region.baseWidth = (startWidth - dx) / region.viewScale
                return
            }
            if (grip === "right") {
                // The right edge never passes the left handle.
                var rdx = mapToItem(null, mouse.x, 0).x - pressSceneX
                var width = Math.max(startWidth + rdx, 2 * region.handleWidth)
                moved = moved || rdx !== 0
                region.baseWidth = width / region.viewScale
                region.x = region.xPos
                return
            }
            if (drag.active) {
                moved = true
            }
            region.xPos = region.x
        }
        // A press on a handle is no click on the region.
        onClicked: if (grip === "") region.clicked()
        onDoubleClicked: if (grip === "") region.doubleClicked()
        // The grip stays until the next press: the click that may follow the
        // release must not count as a click on the region.
        onReleased: {
            if (!moved) {
                return
            }
            moved = false
            var start
            var end
            if (grip === "left") {
                end = (region.x + region.width) / region.viewScale
                start = Math.min(region.x / region.viewScale, end - 3)
                region.dragged(start, end, true, false)
            } else if (grip === "right") {
                start = region.x / region.viewScale
                end = Math.max((region.x + region.width) / region.viewScale, start + 3)
                region.dragged(start, end, false, true)
            } else {
                region.dragged(region.x / region.viewScale, (region.x + region.width) / region.viewScale,
                               false, false)
            }
        }
        // A drag taken away from us is no edit: put the region back.
        onCanceled: {
            moved = false
            if (grip !== "") {
                region.baseWidth = startWidth / region.viewScale
            }
            if (grip !== "right") {
                region.placeFromBase()
            }
            grip = ""
        }
    }

    Rectangle {
        x: 0
        width: region.handleWidth
        height: parent.height
        radius: region.radius
        color: region.borderColor
    }

    Rectangle {
        x: region.width - width
        width: region.handleWidth
        height: parent.height
        radius: region.radius
        color: region.borderColor
    }

    Component {
        id: selectionFrameComponent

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
}
