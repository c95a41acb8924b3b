import QtQuick
import com.quillmere.mivo_ui

// A themed tool tip that is made the first time it is to show, not with its
// owner: the mixer has several tips on every track, and few are ever read. It
// shows while `shown` holds, over `target`.
Loader {
    id: lazy

    property Item target
    property bool shown: false
    property string text

    active: false
    onShownChanged: if (shown) active = true

    sourceComponent: MivoToolTip {
        parent: lazy.target
        delay: 500
        visible: lazy.shown
        text: lazy.text
    }
}
