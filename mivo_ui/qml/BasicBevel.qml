import QtQuick

// A raised 1-pixel edge around its parent: light left and top, dark right and
// bottom, in shades of the parent's own colour (the parent is a Rectangle).
// The right, left and top edges take the theme's width; only the bottom edge
// follows this bevel's `bevel_width`.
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
        objectName: "rightEdge"
        anchors.right: parent.right
        width: theme.bevel_width
        height: parent.height
        color: bevel.bevel_dark_color
    }

    Rectangle {
        objectName: "leftEdge"
        anchors.left: parent.left
        width: theme.bevel_width
        height: parent.height
        color: bevel.bevel_light_color
        visible: !bevel.hide_left
    }

    Rectangle {
        objectName: "topEdge"
        anchors.top: parent.top
        width: parent.width
        height: theme.bevel_width
        color: bevel.bevel_light_color
        visible: !bevel.hide_top
    }

    // Sits just below the bevel, so a thick bottom edge grows outwards.
    Rectangle {
        objectName: "bottomEdge"
        y: parent.height
        width: parent.width
        height: bevel.bevel_width
        color: bevel.bevel_dark_color
        visible: !bevel.hide_bottom
    }
}
