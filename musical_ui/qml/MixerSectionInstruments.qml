import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// One section of the mixer page: the section's own mute and solo in the title
// bar, a header row and one MixerTrack per row of `tracksModel`. The rows write
// the user's changes into the model's roles; the model turns them into requests.
MixerSection {
    id: section

    property alias tracksModel: trackRepeater.model
    property int buttonSize: 14
    property int mainMargin: 7
    property alias isMuted: sectionMute.checked
    property alias isSolo: sectionSolo.checked

    signal muteClicked()
    signal soloClicked()

    MivoTheme { id: theme }

    preTitleContent: Row {
        width: 45
        spacing: 3

        OutlineButton {
            id: sectionMute
            objectName: "sectionMuteButton"
            text: "M"
            controlColor: "#26a5de"
            checkedFillColor: "#26a5de"
            checkedFontColor: theme.default_bg_color
            toolTipText: "Mute entire group"
            onClicked: section.muteClicked()
        }

        OutlineButton {
            id: sectionSolo
            objectName: "sectionSoloButton"
            text: "S"
            controlColor: "#D3AF37"
            checkedFillColor: "#D3AF37"
            checkedFontColor: theme.default_bg_color
            toolTipText: "Solo entire group"
            onClicked: section.soloClicked()
        }
    }

    mainContent: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 5
            Layout.bottomMargin: 5
            spacing: 10

            Text {
                Layout.preferredWidth: 45
                text: "State"
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                Layout.preferredWidth: 100
                Layout.fillWidth: true
                text: "Track Name"
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                Layout.preferredWidth: 100
                Layout.fillWidth: true
                text: "Instrument"
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                Layout.preferredWidth: 35
                text: "Pan"
                color: theme.default_text_header_color
                font: theme.default_font
            }
            Text {
                Layout.preferredWidth: 80
                Layout.fillWidth: true
                text: "Volume"
                color: theme.default_text_header_color
                font: theme.default_font
            }
        }

        Repeater {
            id: trackRepeater

            delegate: MixerTrack {
                id: track

                required property var model
                required property int index

                Layout.fillWidth: true
                name: model.name
                isMuted: model.isMuted
                isSolo: model.isSolo
                volumeScaledDb: model.volumeScaledDb
                pan: model.pan
                instrumentModel: model.instrumentModel
                enableMute: true
                enableSolo: true
                muteToolTip: "Mute Track"
                soloToolTip: "Solo Track"

                onInstrumentSet: (instrumentValue) => { track.model.instrument = instrumentValue }
                onMuteClicked: track.model.isMuted = !track.model.isMuted
                onSoloClicked: track.model.isSolo = !track.model.isSolo
                onPanSet: (value) => { track.model.pan = value }
                onVolumeSet: (value) => { track.model.volumeScaledDb = value }

                Component.onCompleted: currentInstrumentIndex = instrumentControl.indexOfValue(model.instrument)
            }
        }
    }
}
