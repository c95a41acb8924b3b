import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The lower half of the edit mode: the edit bar and, under it, the song list, the
// marker list (sharing its column with the mixer) and the event list with the
// changelog version. Its controllers reach the inner views through the aliases.
Item {
    id: root

    property alias songListControl: songList
    property alias markerListControl: markerList
    property alias eventListControl: eventList
    property alias editBarControl: editBar
    property alias logVersionText: versionLabel.text
    property bool oscEnable: true
    property bool showMixer: false
    property alias mixerControl: mixerView

    signal markerSelected(int index)
    signal songIndexChanged(int index)
    signal caesuraButtonPressed()
    signal cutButtonPressed()
    signal markerButtonPressed()
    signal skipButtonPressed()
    signal vampButtonPressed()
    signal oscButtonPressed()
    signal transposeButtonPressed()
    signal tempoButtonPressed()
    signal repeatButtonPressed()
    signal clickButtonPressed()
    signal editSelectedMarkerItem()
    signal editSelectedEventItem()

    // Three equal columns in what the margins and gaps leave.
    readonly property int columnWidth: Math.floor((root.width - (theme.bevel_width + 1) - 2 * theme.bevel_width) / 3)

    function setAdminPermission(admin) {
        editBar.enabled = admin;
    }

    MivoTheme {
        id: theme
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TimeLineEditorBar {
            id: editBar
            objectName: "editBar"
            Layout.fillWidth: true
            Layout.rightMargin: 15
            Layout.preferredHeight: height
            enableOsc: root.oscEnable

            onCaesuraButton: root.caesuraButtonPressed()
            onCutButton: root.cutButtonPressed()
            onMarkerButton: root.markerButtonPressed()
            onSkipButton: root.skipButtonPressed()
            onVampButton: root.vampButtonPressed()
            onOscButton: root.oscButtonPressed()
            onTransposeButton: root.transposeButtonPressed()
            onTempoScaleButton: root.tempoButtonPressed()
            onRepeatButton: root.repeatButtonPressed()
            onClickButton: root.clickButtonPressed()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: theme.bevel_width

            Rectangle {
                Layout.preferredWidth: root.columnWidth
                Layout.fillHeight: true
                Layout.leftMargin: theme.bevel_width + 1
                color: theme.default_bg_color

                BasicBevel {
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    CustomTabBar {
                        id: songTabs
                        Layout.fillWidth: true
                        currentIndex: 0

                        CustomTabButton {
                            source: "qrc:/images/single_note.svg"
                            text: "Playlist"
                            toolTip.text: "List of songs"
                        }
                    }
                    SongListView {
                        id: songList
                        objectName: "songListView"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        onItemClicked: index => root.songIndexChanged(index)
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: root.columnWidth
                Layout.fillHeight: true
                color: theme.default_bg_color

                BasicBevel {
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    CustomTabBar {
                        id: middleTabs
                        objectName: "middleTabs"
                        Layout.fillWidth: true
                        currentIndex: root.showMixer ? 1 : 0

                        CustomTabButton {
                            source: "qrc:/images/marker.svg"
                            text: "Marker List"
                            toolTip.text: "Reference markers pre-set to match the score"
                            showHoverEffect: root.showMixer
                        }
                        CustomTabButton {
                            objectName: "mixerTab"
                            source: "qrc:/images/mixer.svg"
                            text: "Mixer  "
                            toolTip.text: "Control individual parts. This feature is not available in Cor|vane."
                            iconScale: 1.4
                            visible: root.showMixer
                            showHoverEffect: true
                        }
                    }
                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: middleTabs.currentIndex

                        MarkerListView {
                            id: markerList
                            objectName: "markerListView"
                            onItemClicked: root.markerSelected(markerList.currentIndex)
                            onEditSelectedItem: root.editSelectedMarkerItem()
                        }
                        // The mixer controller of each song load fills the page.
                        MixerView {
                            id: mixerView
                            objectName: "mixerView"
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: root.columnWidth
                Layout.fillHeight: true
                color: theme.default_bg_color

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: eventTabs.height

                        CustomTabBar {
                            id: eventTabs
                            width: parent.width
                            currentIndex: 0

                            CustomTabButton {
                                source: "qrc:/images/list.svg"
                                text: "Event List"
                                toolTip.text: "Pre-set and custom events, color-coded by type"
                            }
                        }
                        Text {
                            id: versionLabel
                            objectName: "logVersionLabel"
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Log v0.0"
                            textFormat: Text.PlainText
                            color: theme.default_text_header_color

                            MouseArea {
                                id: versionArea
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                            MivoToolTip {
                                text: "Event log version"
                                delay: 500
                                visible: versionArea.containsMouse
                            }
                        }
                    }
                    EventListView {
                        id: eventList
                        objectName: "eventListView"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        enableOsc: root.oscEnable
                    }
                }
            }
        }
    }
}
