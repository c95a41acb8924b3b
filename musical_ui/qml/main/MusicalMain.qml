import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The main window: menu, mode tabs, transport, status banner and, in the edit
// mode, the timeline over the edit panel; in the score mode, the score pages.
// Its controller sets its properties, calls its functions and connects its
// signals; it holds no program logic of its own.
ApplicationWindow {
    id: window

    signal play()
    signal stop()
    signal pause()
    signal fade(int fadeTimeMs)
    signal continueFlow()
    signal nextSong()
    signal prevSong()
    signal jumpToBar(string barNum)
    signal stopped()
    signal playStarted()
    signal paused()
    signal fading()
    signal jumpToBarResult(bool success)
    signal changelogManagerOpened()
    signal outputPathsOpened()
    signal setAdminPermission(bool admin)
    signal getLatestLogClicked()
    signal exportChangelogClicked(url path)
    signal caesuraButtonPressed(int start)
    signal markerButtonPressed(int start)
    signal skipButtonPressed(int start, int end)
    signal vampButtonPressed(int start, int end)
    signal oscButtonPressed(int start)
    signal cutButtonPressed(int start, int end)
    signal transposeButtonPressed(int start, int end)
    signal tempoButtonPressed(int start, int end)
    signal repeatButtonPressed(int start, int end)
    signal clickButtonPressed(int start, int end)
    signal songIndexChanged()
    signal cancelShareButton()

    property alias statusBannerControl: statusBanner
    property alias key: statusBanner.key
    property alias tempo: statusBanner.tempo
    property alias meter: statusBanner.meter
    property alias transpose: statusBanner.transpose
    property alias tempoScale: statusBanner.tempoScale
    property alias beat: statusBanner.beat
    property alias measure: statusBanner.measure
    property alias songTitle: statusBanner.songTitle
    property alias flowControlLabel: statusBanner.flowControlLabel
    property alias flowControlValue: statusBanner.flowControlValue
    property alias flowControlBackgroundColor: statusBanner.flowControlBackgroundColor
    property alias volumeLevelPercent: statusBanner.volumeLevelPercent
    property alias albumArtImageControl: statusBanner.albumArtImageControl
    property alias showAlbumArtImage: statusBanner.albumArtImageControl.visible

    property alias highlightContinueButton: playControl.highlightContinueButton
    property alias mixerControl: editPanel.mixerControl
    property alias exportBaseName: responsiveMenu.baseExportName
    property alias exportFolder: responsiveMenu.exportFolder
    property alias aboutWindow: responsiveMenu.aboutWindow
    property alias menu: responsiveMenu
    property alias cornerLogoSource: cornerLogo.source
    property alias editPanelControl: editPanel
    property alias timelineControl: timeline.timelineControl
    property alias timelineEditControl: timeline
    property alias scoreControl: scoreModeView

    property url albumArtImageUrl: ""
    property QtObject markerListModel: null
    property QtObject songListModel: null
    property QtObject eventListModel: null
    property int marginSize: 15
    property bool oscEnable: true
    property bool showFade: true
    property bool showScore: false
    property bool showMixer: false
    // What the Share under way is doing; empty while none runs.
    property string shareStatus: ""

    // The tick under a timeline position (25 ticks per unscaled unit).
    function getSelectionStart() {
        const line = timeline.timelineControl
        return line.calculateScaledPosition(line.selectionStart * line.viewScale)
    }

    function getSelectionEnd() {
        const line = timeline.timelineControl
        return line.calculateScaledPosition(line.selectionEnd * line.viewScale)
    }

    function setSelectionStart(tickValue) {
        timeline.timelineControl.selectionStart = tickValue / 25
    }

    function setSelectionEnd(tickValue) {
        timeline.timelineControl.selectionEnd = tickValue / 25
        timeline.timelineControl.selectionActive = true
    }

    function startJumpToBar() {
        jump.open()
    }

    // The ticks an edit button places its edit at: the selection, or the playhead.
    function editRange() {
        const line = timeline.timelineControl
        if (line.selectionActive) {
            return [line.calculateScaledPosition(line.selectionStart * line.viewScale),
                    line.calculateScaledPosition(line.selectionEnd * line.viewScale)]
        }
        const at = line.calculateScaledPosition(line.playheadItem.x)
        return [at, at]
    }

    // Fits the small screens still common (1280 x 720 and up, less a title bar
    // and a desktop panel); the lists and the mixer scroll where it is short.
    minimumWidth: 1200
    minimumHeight: 600
    width: Math.max(minimumWidth, Math.min(1366, Screen.desktopAvailableWidth))
    height: Math.max(minimumHeight, Math.min(768, Screen.desktopAvailableHeight - 60))
    title: "Corvane"
    visible: true
    color: theme.default_bg_color

    // Never closes by itself: closing is the launcher's decision (save prompt).
    onClosing: function(close) {
        close.accepted = false
    }

    onPaused: {
        playControl.pauseToggled = true
        playControl.fadeEnabled = false
    }
    onPlayStarted: {
        playControl.stopToggled = true
        playControl.pauseEnabled = true
        playControl.pauseToggled = false
        playControl.fadeEnabled = true
    }
    onStopped: {
        playControl.stopToggled = false
        playControl.pauseToggled = false
        playControl.pauseEnabled = false
        playControl.fadeEnabled = false
    }
    onFading: {
        playControl.stopToggled = true
        playControl.pauseEnabled = true
        playControl.pauseToggled = false
        playControl.fadeEnabled = false
    }
    onJumpToBarResult: function(success) {
        jump.result(success)
    }
    onSetAdminPermission: function(admin) {
        editPanel.setAdminPermission(admin)
        responsiveMenu.setAdminPermission(admin)
    }

    MivoTheme {
        id: theme
    }

    Item {
        id: keyHandler
        objectName: "keyHandler"
        anchors.fill: parent
        focus: true

        Keys.onPressed: function(event) {
            if (event.key === Qt.Key_Plus) {
                responsiveMenu.zoomIn()
                event.accepted = true
            }
        }

        // Hidden and inert: the marker tool the controller opens is a window of
        // its own.
        MarkerTool {
            id: markerTool
            objectName: "markerTool"
        }

        ResponsiveMenu {
            id: responsiveMenu
            objectName: "responsiveMenu"
            rootWindow: window
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.topMargin: 10
            anchors.leftMargin: 10

            onJumpToBarStart: jump.open()
            onChangelogManagerOpened: window.changelogManagerOpened()
            onOutputPaths: window.outputPathsOpened()
            onGetLatestLogClicked: window.getLatestLogClicked()
            onExportChangelogClicked: function(path) {
                window.exportChangelogClicked(path)
            }
        }

        TabBar {
            id: modeBar
            objectName: "modeBar"
            anchors.left: responsiveMenu.right
            anchors.leftMargin: 10
            anchors.top: parent.top
            currentIndex: 0
            spacing: 0
            background: Rectangle {
                color: theme.default_bg_color
            }

            ModeTabButton {
                objectName: "musicEditTab"
                text: "Music Edit"
                font: theme.default_font
            }
            ModeTabButton {
                objectName: "scoreTab"
                text: "Score"
                font: theme.default_font
                visible: window.showScore
                width: visible ? 1.2 * implicitWidth : 0
            }
        }

        // The Share under way, beside the tabs: in view on both of them, with
        // room for the whole line at the window's narrowest.
        RowLayout {
            objectName: "shareStatusRow"
            anchors.left: modeBar.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: modeBar.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: window.marginSize
            spacing: 8
            visible: window.shareStatus !== ""

            Text {
                id: shareStatusText
                objectName: "shareStatusText"
                Layout.fillWidth: true
                text: window.shareStatus
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                color: theme.light_text_color

                // A line longer than the room there is: the whole of it on hover.
                HoverHandler {
                    id: shareStatusHover
                }
                MivoToolTip {
                    objectName: "shareStatusToolTip"
                    delay: 500
                    text: shareStatusText.text
                    visible: shareStatusHover.hovered && shareStatusText.truncated
                }
            }
            FlatButton {
                objectName: "cancelShareButton"
                text: "Cancel"
                toolTip.text: "Stop the Share; the edits stay saved on this computer"
                onClicked: window.cancelShareButton()
            }
        }

        ColumnLayout {
            id: mainColumn
            anchors.top: modeBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 25
            anchors.bottomMargin: theme.bevel_width
            spacing: 2

            RowLayout {
                id: topRow
                spacing: 15
                Layout.preferredHeight: 100
                Layout.fillWidth: true
                Layout.bottomMargin: window.marginSize
                Layout.leftMargin: window.marginSize
                Layout.rightMargin: window.marginSize

                PlayControl {
                    id: playControl
                    objectName: "playControl"
                    showFade: window.showFade
                    Layout.alignment: Qt.AlignLeft | Qt.AlignBottom
                    onPlay: window.play()
                    onStop: window.stop()
                    onPause: window.pause()
                    onFade: function(fadeTimeMs) {
                        window.fade(fadeTimeMs)
                    }
                    onContinueFlow: window.continueFlow()
                    onNextSong: window.nextSong()
                    onPrevSong: window.prevSong()
                }

                ShowStatusBanner {
                    id: statusBanner
                    objectName: "statusBanner"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    albumArtImageControl.source: window.albumArtImageUrl
                    onBarBeatClicked: jump.open()
                }

                Image {
                    id: cornerLogo
                    objectName: "cornerLogo"
                    Layout.preferredHeight: 80
                    Layout.preferredWidth: paintedWidth
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    antialiasing: true
                    mipmap: true
                    source: "qrc:/images/mivo_flat_logo.png"
                }
            }

            StackLayout {
                id: modeStack
                objectName: "modeStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: modeBar.currentIndex

                ColumnLayout {
                    spacing: 0

                    TimeLineEditPanel {
                        id: timeline
                        objectName: "timelineEditPanel"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        EditPanel {
                            id: editPanel
                            objectName: "editPanel"
                            anchors.fill: parent
                            showMixer: window.showMixer
                            oscEnable: window.oscEnable

                            onCaesuraButtonPressed: {
                                const range = window.editRange()
                                window.caesuraButtonPressed(range[0])
                            }
                            onMarkerButtonPressed: {
                                const range = window.editRange()
                                window.markerButtonPressed(range[0])
                            }
                            onOscButtonPressed: {
                                const range = window.editRange()
                                window.oscButtonPressed(range[0])
                            }
                            onSkipButtonPressed: {
                                const range = window.editRange()
                                window.skipButtonPressed(range[0], range[1])
                            }
                            onVampButtonPressed: {
                                const range = window.editRange()
                                window.vampButtonPressed(range[0], range[1])
                            }
                            onCutButtonPressed: {
                                const range = window.editRange()
                                window.cutButtonPressed(range[0], range[1])
                            }
                            onTransposeButtonPressed: {
                                const range = window.editRange()
                                window.transposeButtonPressed(range[0], range[1])
                            }
                            onTempoButtonPressed: {
                                const range = window.editRange()
                                window.tempoButtonPressed(range[0], range[1])
                            }
                            onRepeatButtonPressed: {
                                const range = window.editRange()
                                window.repeatButtonPressed(range[0], range[1])
                            }
                            onClickButtonPressed: {
                                const range = window.editRange()
                                window.clickButtonPressed(range[0], range[1])
                            }
                            onSongIndexChanged: window.songIndexChanged()
                        }
                    }
                }

                ScoreView {
                    id: scoreModeView
                    objectName: "scoreModeView"
                    visible: false
                }
            }
        }

        JumpToBar {
            id: jump
            objectName: "jumpToBar"
            rootWindow: window
            onOk: window.jumpToBar(jump.barNum)
        }
    }
}
