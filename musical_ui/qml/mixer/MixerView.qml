import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The mixer page of the main window: the general settings (click volume, reset,
// and tempo scale and transposition where a product shows them), then one
// section per row of `mixerModel`. The controller sets `mixerModel` and the
// click slider's position and listens to the signals.
Item {
    id: mixer

    property alias mixerModel: sectionRepeater.model
    property bool showTempoScale: false
    property bool showTranspose: false
    property bool showClickVolume: true
    property alias clickVolumeControlValueScaledDb: clickVolumeSlider.value
    property double minClickVolumeDB: -15.0

    signal clickVolumeSet(double valueDB)
    signal tempoScaleSet(double value)
    signal transposeSet(double value)
    signal resetMixerClicked()

    // The last values sent, so a move that ends where it started sends nothing.
    property double _sentTempoScale: 0
    property double _sentTranspose: 0

    readonly property int _margin: 7

    // Tab walks through the page's controls: the one that takes the focus is
    // scrolled into view, so the rows after it are made and Tab goes on to
    // them (a row is made when it comes near the visible part).
    readonly property Item _focusedItem: Window.activeFocusItem
    on_FocusedItemChanged: _reveal(_focusedItem)

    function _reveal(item) {
        let inside = item
        while (inside && inside !== flick.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y - _margin
        const bottom = top + item.height + 2 * _margin
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(bottom, flick.contentHeight) - flick.height)
    }

    MivoTheme { id: theme }

    Flickable {
        id: flick
        objectName: "mixerFlickable"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * mixer._margin

        ScrollBar.vertical: CustomScrollBar {
            id: scrollBar
        }

        ColumnLayout {
            id: column
            x: mixer._margin
            y: mixer._margin
            width: flick.width - 2 * mixer._margin - scrollBar.width
            spacing: 10

            MixerSection {
                objectName: "generalSection"
                Layout.fillWidth: true
                title: mixer.showTempoScale || mixer.showTranspose ? "General Settings" : ""

                mainContent: GridLayout {
                    columns: 3
                    columnSpacing: 10
                    rowSpacing: 10

                    Text {
                        visible: mixer.showClickVolume
                        text: "Click Volume"
                        color: theme.default_text_color
                        font: theme.default_font

                        MouseArea {
                            id: clickLabelMouse
                            anchors.fill: parent
                            hoverEnabled: true
                        }

                        MivoToolTip {
                            delay: 500
                            visible: clickLabelMouse.containsMouse
                            text: "Click volume cannot be muted"
                        }
                    }

                    MivoCustomVolumeSlider {
                        id: clickVolumeSlider
                        objectName: "clickVolumeSlider"
                        visible: mixer.showClickVolume
                        // Gives way in a narrow panel, so the reset button keeps its text.
                        Layout.fillWidth: true
                        Layout.minimumWidth: 60
                        Layout.maximumWidth: 160
                        from: Math.exp(mixer.minClickVolumeDB / 25)
                        value: 1.0
                        onMoved: mixer.clickVolumeSet(25 * Math.log(value))
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10

                        Text {
                            objectName: "clickVolumeLevel"
                            visible: mixer.showClickVolume
                            Layout.preferredWidth: 48
                            text: NumberText.fixed(25 * Math.log(clickVolumeSlider.value), Qt.locale(), 1) + " dB"
                            color: theme.default_text_color
                            font: theme.default_font
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        FlatButton {
                            objectName: "resetMixerButton"
                            text: "Reset Mixer"
                            onClicked: mixer.resetMixerClicked()
                        }
                    }

                    Text {
                        visible: mixer.showTempoScale
                        text: "Tempo Scale"
                        color: theme.default_text_color
                        font: theme.default_font
                    }

                    MivoCustomSlider {
                        id: tempoScaleSlider
                        objectName: "tempoScaleSlider"
                        visible: mixer.showTempoScale
                        Layout.preferredWidth: 160
                        from: -50
                        to: 50
                        stepSize: 1
                        step: 1
                        snapMode: Slider.SnapAlways
                        value: 0
                        zeroMark: 0
                        onMoved: {
                            if (value !== mixer._sentTempoScale) {
                                mixer._sentTempoScale = value
                                mixer.tempoScaleSet(value)
                            }
                        }
                    }

                    Text {
                        visible: mixer.showTempoScale
                        text: NumberText.signed(tempoScaleSlider.value, Qt.locale(), 0)
                              + NumberText.percentSign(Qt.locale())
                        color: theme.default_text_color
                        font: theme.default_font
                    }

                    Text {
                        visible: mixer.showTranspose
                        text: "Transpose"
                        color: theme.default_text_color
                        font: theme.default_font
                    }

                    MivoCustomSlider {
                        id: transposeSlider
                        objectName: "transposeSlider"
                        visible: mixer.showTranspose
                        from: -6
                        to: 6
                        stepSize: 1
                        step: 1
                        snapMode: Slider.SnapAlways
                        value: 0
                        zeroMark: 0
                        onMoved: {
                            if (value !== mixer._sentTranspose) {
                                mixer._sentTranspose = value
                                mixer.transposeSet(value)
                            }
                        }
                    }

                    Text {
                        visible: mixer.showTranspose
                        text: NumberText.signed(transposeSlider.value, Qt.locale(), 0)
                        color: theme.default_text_color
                        font: theme.default_font
                    }
                }
            }

            Repeater {
                id: sectionRepeater

                delegate: MixerSectionInstruments {
                    id: sectionView

                    required property var model
                    required property int index

                    objectName: "mixerSection" + index
                    Layout.fillWidth: true
                    viewport: flick
                    title: model.name
                    tracksModel: model.tracksModel
                    toolTipText: model.tooltip
                    isMuted: model.isMuted
                    isSolo: model.isSolo

                    onMuteClicked: sectionView.model.isMuted = !sectionView.model.isMuted
                    onSoloClicked: sectionView.model.isSolo = !sectionView.model.isSolo
                }
            }
        }
    }
}
