import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The transport buttons of the main window. The buttons only ask; what they
// show (toggled, enabled) follows the player's reports through the window.
Item {
    id: root

    signal play()
    signal stop()
    signal pause()
    signal fade(int fadeTimeMs)
    signal continueFlow()
    signal nextSong()
    signal prevSong()

    property alias pauseEnabled: pauseButton.enabled
    property alias pauseToggled: pauseButton.toggled
    property alias stopToggled: stopButton.toggled
    property alias fadeEnabled: fadeButton.enabled
    property alias fadeToggled: fadeButton.toggled
    property bool highlightContinueButton: false
    property bool showFade: true

    height: 52
    implicitHeight: 52
    implicitWidth: buttonRow.implicitWidth

    MivoTheme {
        id: theme
    }

    Row {
        id: buttonRow
        spacing: 15

        BubbleButtonBar {
            BubbleButton {
                objectName: "prevButton"
                text: "Prev"
                imageSource: "qrc:/images/previous.svg"
                textColor: theme.default_text_color
                toolTip.text: "Select previous song in playlist"
                onClicked: root.prevSong()
            }
            BubbleButton {
                objectName: "nextButton"
                text: "Next"
                imageSource: "qrc:/images/next.svg"
                textColor: theme.default_text_color
                toolTip.text: "Select next song in playlist"
                onClicked: root.nextSong()
            }
            BubbleButton {
                id: stopButton
                objectName: "stopButton"
                text: "Stop"
                imageSource: "qrc:/images/stop2.svg"
                textColor: theme.default_text_color
                toolTip.text: "Stop playback and return playhead to beginning of timeline"
                onClicked: root.stop()
            }
            BubbleButton {
                objectName: "playButton"
                text: "Play"
                imageSource: "qrc:/images/play.svg"
                textColor: theme.default_text_color
                toolTip.text: "Play selected song from playlist / resume playback in timeline"
                onClicked: root.play()
            }
            BubbleButton {
                id: pauseButton
                objectName: "pauseButton"
                text: "Pause"
                imageSource: "qrc:/images/pause.svg"
                checkable: true
                colorToggledOn: true
                enabled: false
                textColor: theme.default_text_color
                toolTip.text: "Pause playback and playhead in timeline"
                onClicked: root.pause()
            }
            BubbleButton {
                id: exitVampButton
                objectName: "exitVampButton"
                text: "Exit Vamp"
                imageSource: "qrc:/images/exit-vamp.svg"
                checkable: true
                colorToggledOn: true
                toggled: root.highlightContinueButton
                radiant: root.highlightContinueButton
                toolTip.text: "(1) Resume playback after Caesura (2) Jump to end of Skip (3) Exit a Vamp"
                onClicked: root.continueFlow()
            }
        }

        BubbleButtonBar {
            objectName: "fadeBar"
            visible: root.showFade
            width: visible ? implicitWidth : 0

            BubbleButton {
                id: fadeButton
                objectName: "fadeButton"
                text: "Fade"
                imageSource: "qrc:/images/fade.svg"
                enabled: false
                showDownChevron: true
                textColor: theme.default_text_color
                toolTip.text: "Fade out the selected song and cue next song (hold for timing options)"
                onClicked: root.fade(3000)
                onShortPressAndHold: fadeMenu.popup()
            }
        }
    }

    CustomContextMenu {
        id: fadeMenu
        objectName: "fadeMenu"

        MenuItem {
            text: "1 second"
            onTriggered: root.fade(1000)
        }
        MenuItem {
            text: "3 seconds"
            onTriggered: root.fade(3000)
        }
        MenuItem {
            text: "5 seconds"
            onTriggered: root.fade(5000)
        }
        MenuItem {
            text: "7 seconds"
            onTriggered: root.fade(7000)
        }
    }
}
