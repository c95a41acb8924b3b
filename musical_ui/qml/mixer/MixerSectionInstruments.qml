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
    // The flickable the section scrolls in. With one, a track's row is made
    // when it first comes near the visible part and kept from then on: a show
    // may have thirty tracks, and a narrow page shows a few. Without one,
    // every row is made at once.
    property Flickable viewport: null

    // The height of a row not made yet; the first row made sets it.
    property real _rowHeight: 30
    // How far beyond the visible part rows are made ahead of a scroll. A row
    // is made in the same frame as the scroll that reaches it, so this only
    // spreads the making of rows over the frames of a scroll.
    readonly property real _lookAhead: 2 * _rowHeight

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

            // A place held for one track's row, as high as the row.
            delegate: Item {
                id: slot

                required property var model
                required property int index

                // Whether the slot lies in or near the visible part of the
                // viewport. Before the page is laid out every slot and section
                // sits at y 0 (a laid-out slot lies below the header row and
                // a section below the general settings), and nothing is made.
                readonly property bool nearView: {
                    const area = section.viewport
                    if (!area)
                        return true
                    if (slot.y <= 0 || section.y <= 0 || !area.visible || area.height <= 0)
                        return false
                    // Read so that a scroll, or a move of the section or the
                    // slot, runs this again.
                    void [area.contentY, section.y, section.height, slot.y]
                    const top = slot.mapToItem(area.contentItem, 0, 0).y
                    return top + slot.height >= area.contentY - section._lookAhead
                           && top <= area.contentY + area.height + section._lookAhead
                }
                property bool _made: false
                onNearViewChanged: if (nearView) _made = true
                Component.onCompleted: if (nearView) _made = true

                objectName: "trackSlot" + index
                Layout.fillWidth: true
                implicitHeight: rowLoader.item ? rowLoader.item.implicitHeight : section._rowHeight

                Loader {
                    id: rowLoader
                    width: slot.width
                    active: slot._made
                    onLoaded: section._rowHeight = item.implicitHeight

                    sourceComponent: MixerTrack {
                        name: slot.model.name
                        isMuted: slot.model.isMuted
                        isSolo: slot.model.isSolo
                        volumeScaledDb: slot.model.volumeScaledDb
                        pan: slot.model.pan
                        instrumentModel: slot.model.instrumentModel
                        enableMute: true
                        enableSolo: true
                        muteToolTip: "Mute Track"
                        soloToolTip: "Solo Track"

                        onInstrumentSet: (instrumentValue) => { slot.model.instrument = instrumentValue }
                        onMuteClicked: slot.model.isMuted = !slot.model.isMuted
                        onSoloClicked: slot.model.isSolo = !slot.model.isSolo
                        onPanSet: (value) => { slot.model.pan = value }
                        onVolumeSet: (value) => { slot.model.volumeScaledDb = value }

                        Component.onCompleted: currentInstrumentIndex = instrumentControl.indexOfValue(slot.model.instrument)
                    }
                }
            }
        }
    }
}
