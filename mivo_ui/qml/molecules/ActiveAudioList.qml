import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The audio players active at the moment, one row each, from a model that
// offers `playTrack(id)` and `stopTrack(id, isUrgent)`. Seeks are announced
// through `setPosition`; whoever holds the list carries them out.
Item {
    id: list

    property alias model: activeAudioList.model
    property Component delegate: defaultDelegate
    property QtObject theme: defaultTheme
    property Item background: defaultBackground

    signal setPosition(int playerId, real position)

    implicitWidth: 200
    implicitHeight: 300
    width: implicitWidth
    height: implicitHeight

    MivoTheme { id: defaultTheme }

    Rectangle {
        id: defaultBackground
        anchors.fill: parent
        color: list.theme.default_bg_color
    }

    ColumnLayout {
        anchors.fill: parent

        ListView {
            id: activeAudioList
            objectName: "activeAudioList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 5
            clip: true
            delegate: list.delegate
            ScrollBar.vertical: CustomScrollBar { id: scrollBar; objectName: "scrollBar" }
        }
    }

    Component {
        id: defaultDelegate

        ActiveAudioDelegate {
            height: 40
            width: activeAudioList.width - (scrollBar.visible ? scrollBar.width : 0)
            theme: list.theme
            onPlayTrack: (playerId) => activeAudioList.model.playTrack(playerId)
            onStopTrack: (playerId, isUrgent) => activeAudioList.model.stopTrack(playerId, isUrgent)
            onSetPosition: (playerId, position) => list.setPosition(playerId, position)
        }
    }
}
