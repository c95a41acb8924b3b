import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import com.quillmere.mivo_ui

// One active audio player: a pin toggle, the player's name and time over the
// played portion (a click seeks), and a play/stop button. Play state, pin
// state, position and length all live in the model; the row reads them by
// role and writes `isPinned` and `progress` back.
Item {
    id: row

    property QtObject theme: defaultTheme
    property Item background: audioBackground

    signal playTrack(int playerId)
    signal stopTrack(int playerId, bool isUrgent)
    signal setPosition(int playerId, real position)

    // Minutes (unpadded, never wrapped into hours) and two-digit seconds.
    function formatTime(time) {
        const minutes = Math.floor(time / 60)
        const seconds = Math.floor(time % 60)
        return minutes + ":" + (seconds < 10 ? "0" + seconds : seconds)
    }

    function toggleIsPlaying() {
        if (model.isPlaying)
            row.stopTrack(model.id, false)
        else
            row.playTrack(model.id)
    }

    function timeText() {
        if (model.duration > 0)
            return formatTime(model.progress * model.duration) + " / " + formatTime(model.duration)
        return "0:00 / 0:00"
    }

    // Clicks within a second of either end land exactly on that end.
    function seekTo(x) {
        if (!(model.duration > 0) || audioBackground.width <= 0)
            return
        const fraction = x / audioBackground.width
        const time = fraction * model.duration
        let position = fraction
        if (time < 1)
            position = 0
        else if (model.duration - time < 1)
            position = 1
        model.progress = position
        row.setPosition(model.id, position)
    }

    MivoTheme { id: defaultTheme }

    Item {
        id: pinButton
        objectName: "pinButton"
        width: 48
        height: 48
        anchors.left: parent.left
        anchors.top: parent.top

        Image {
            id: pinIcon
            objectName: "pinIcon"
            anchors.centerIn: parent
            source: "qrc:/images/keep.svg"
            sourceSize.width: 20
            sourceSize.height: 20
            fillMode: Image.PreserveAspectFit
        }

        // Grey while the player is not pinned.
        ColorOverlay {
            id: colorOverlay
            objectName: "colorOverlay"
            anchors.fill: pinIcon
            source: pinIcon
            color: "#5a5a5a"
            visible: !model.isPinned
        }

        MouseArea {
            objectName: "pinArea"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                model.isPinned = !model.isPinned
                pinIcon.source = "qrc:/images/keep.svg"
            }
            onEntered: {
                if (model.isPinned)
                    pinIcon.source = "qrc:/images/keep_off.svg"
            }
            onExited: pinIcon.source = "qrc:/images/keep.svg"
        }
    }

    Item {
        id: audioBackground
        objectName: "audioBackground"
        anchors.left: pinButton.right
        anchors.right: playButtonContainer.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Rectangle {
            id: playedPortion
            objectName: "playedPortion"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Math.max(0, model.progress) * audioBackground.width
            color: "#10FFFFFF"
        }

        ColumnLayout {
            id: labelContainer
            anchors.fill: parent
            anchors.margins: 5
            spacing: 5

            Text {
                objectName: "nameText"
                text: model.name === "" || model.name === undefined ? "Name not set" : model.name
                textFormat: Text.PlainText
                color: row.theme.light_text_color
                font.pixelSize: row.theme.default_font.pixelSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignBottom
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignBottom | Qt.AlignHCenter
                Layout.preferredHeight: (audioBackground.height - 20) * 4 / 5
            }

            Text {
                id: timeDisplay
                objectName: "timeDisplay"
                text: row.timeText()
                textFormat: Text.PlainText
                color: row.theme.default_text_color
                font.pixelSize: row.theme.small_font.pixelSize
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignBottom
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignBottom | Qt.AlignHCenter
                Layout.preferredHeight: (audioBackground.height - 20) / 5
            }
        }

        MouseArea {
            objectName: "seekArea"
            anchors.fill: parent
            onClicked: (mouse) => row.seekTo(mouse.x)
        }
    }

    Item {
        id: playButtonContainer
        objectName: "playButtonContainer"
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        SfxPlayButton {
            id: playButton
            objectName: "playButton"
            width: 28
            height: 28
            anchors.centerIn: parent
            playing: model.isPlaying
            buttonManagesState: false
        }

        MouseArea {
            objectName: "playArea"
            anchors.fill: playButton
            onClicked: row.toggleIsPlaying()
        }
    }
}
