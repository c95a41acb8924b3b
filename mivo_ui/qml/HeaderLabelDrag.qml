import QtQuick

// A narrow splitter between two column headers. It sits just right of
// `controlToLeft` until the user first drags it, then stays where dropped, and
// reports the dragged column width (measured from `controlToFarLeft`'s right
// edge) in `desiredWidth`: at least `minWidth`, and at most 1024 while the
// drag lasts. The line is as tall as the document's `statusLabel` when it has
// one, else as the splitter.
Item {
    id: splitter

    property var controlToLeft: null
    property var controlToFarLeft: null
    property int colSpacing: 3
    property int minWidth: 40
    property int desiredWidth: 40

    function _draggedWidth() {
        const farLeftEdge = controlToFarLeft ? controlToFarLeft.x + controlToFarLeft.width : 0
        return x - farLeftEdge - colSpacing + 1
    }

    width: 8
    y: 0
    x: controlToLeft ? controlToLeft.x + controlToLeft.width + colSpacing : 0

    MivoTheme { id: theme }

    Rectangle {
        objectName: "line"
        y: 2
        width: 2
        height: (typeof statusLabel !== "undefined" && statusLabel ? statusLabel.height : splitter.height) - 4
        color: theme.bevel_light_color
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        cursorShape: Qt.SizeHorCursor
        drag.target: splitter
        drag.axis: Drag.XAxis

        // The first drag frees the splitter from its left neighbour for good.
        drag.onActiveChanged: {
            if (drag.active)
                splitter.x = splitter.x
        }
        onPositionChanged: {
            if (drag.active)
                splitter.desiredWidth = Math.min(Math.max(splitter._draggedWidth(), splitter.minWidth), 1024)
        }
        onReleased: splitter.desiredWidth = Math.max(splitter._draggedWidth(), splitter.minWidth)
    }
}
