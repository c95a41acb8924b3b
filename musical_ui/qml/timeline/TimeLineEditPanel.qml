import QtQuick
import com.quillmere.mivo_ui

// The main window's panel that holds the song timeline.
Item {
    id: root

    property alias timelineControl: timeline

    implicitHeight: timeline.height

    TimeLine {
        id: timeline
        width: root.width
        height: 220
        clip: true

        BasicBevel {
        }
    }
}
