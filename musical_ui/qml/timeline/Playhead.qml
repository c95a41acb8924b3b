import QtQuick

// The playback position on the timeline, at a position in timeline units.
Item {
    id: control

    property int basePos: 0
    property double viewScale: 1.0

    height: parent ? parent.height : 0
    x: basePos * viewScale

    Rectangle {
        width: 1
        height: parent.height
        color: "#26A5DE"
    }
}
