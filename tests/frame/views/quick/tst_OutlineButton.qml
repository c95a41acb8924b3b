import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.musical_ui

// The mixer's M and S buttons from the keyboard: Tab reaches them (a disabled
// one is passed over), the focus shows, and Space presses the focused one
// before a window shortcut on Space.
Item {
    id: top
    width: 400
    height: 200

    // The main window's Space: Play/Pause.
    property int played: 0
    Shortcut {
        sequence: "Space"
        onActivated: top.played++
    }

    Row {
        spacing: 3

        Button { id: start; text: "start" }
        OutlineButton { id: mute; objectName: "mute"; text: "M" }
        OutlineButton { id: off; objectName: "off"; text: "X"; enabled: false }
        OutlineButton { id: solo; objectName: "solo"; text: "S" }
    }

    SignalSpy { id: muteClicks; target: mute; signalName: "clicked" }
    SignalSpy { id: soloClicks; target: solo; signalName: "clicked" }

    TestCase {
        name: "OutlineButton"
        when: windowShown

        function test_tabReachesTheButtonsAndSpacePressesThem() {
            top.played = 0
            start.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(mute.activeFocus)
            verify(findChild(mute, "focusHighlight").visible)
            keyClick(Qt.Key_Space)
            compare(muteClicks.count, 1)
            keyClick(Qt.Key_Tab)
            verify(solo.activeFocus, "the disabled button takes no focus")
            verify(!findChild(mute, "focusHighlight").visible)
            keyClick(Qt.Key_Space)
            compare(soloClicks.count, 1)
            compare(top.played, 0)

            top.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(top.played, 1)
        }
    }
}
