import QtQuick

// Frames its parent so that the area looks sunk into the surface: the dark
// left edge and the light right and bottom edges lie just outside the item,
// the dark top line inside it. The flags keep the names of the raised bevel,
// so `hide_left` hides the right edge, `hide_top` the bottom edge and
// `hide_bottom` the top line; the left edge always shows.
Item {
    id: bevel

    property int bevel_width: 1
    property color bevel_dark_color: parent ? Qt.lighter(parent.color, 0.9) : "transparent"
    property color bevel_light_color: parent ? Qt.lighter(parent.color, 1.3) : "transparent"
    property bool hide_left: false
    property bool hide_top: false
    property bool hide_bottom: false
    property alias bgcolor: background.color
    property alias bgvisible: background.visible

    anchors.fill: parent

    MivoTheme { id: theme }

    Rectangle {
        id: background
        objectName: "background"
        anchors.fill: parent
        color: "white"
        visible: false
    }

    Rectangle {
        objectName: "leftEdge"
        x: -width
        width: theme.bevel_width
        height: parent.height
        color: bevel.bevel_dark_color
    }

    Rectangle {
        objectName: "rightEdge"
        x: parent.width
        width: theme.bevel_width
        height: parent.height
        color: bevel.bevel_light_color
        visible: !bevel.hide_left
    }

    Rectangle {
        objectName: "bottomEdge"
        y: parent.height
        width: parent.width
        height: theme.bevel_width
        color: bevel.bevel_light_color
        visible: !bevel.hide_top
    }

    Rectangle {
        objectName: "topEdge"
        width: parent.width
        height: bevel.bevel_width
        color: bevel.bevel_dark_color
        visible: !bevel.hide_bottom
    }
}
