import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// One track row of the mixer page: mute and solo, the name, the instrument
// picker, the pan dial and the volume slider. It reports the user's changes;
// its owner writes them into the model.
Item {
    id: track

    property string name: "Name"
    property int buttonSize: 14
    property alias isMuted: muteButton.checked
    property alias isSolo: soloButton.checked
    property double volumeScaledDb
    property double pan: 0.0
    property bool enableSolo: true
    property bool enableMute: true
    property string muteToolTip: "Mute Track"
    property string soloToolTip: "Solo Track"
    property alias instrumentModel: picker.model
    property alias currentInstrumentIndex: picker.currentIndex
    property alias instrumentControl: picker

    signal instrumentSet(int instrumentValue)
    signal muteClicked()
    signal panSet(double value)
    signal soloClicked()
    signal volumeSet(double value)

    // The picker's index whose value was sent last, or that the row was created
    // with: choosing it again, or the picker settling while the row is built,
    // sends nothing.
    property int _sentIndex: -1
    property bool _pickerLoaded: false

    function _sendInstrument(index) {
        if (!_pickerLoaded || index < 0 || index === _sentIndex)
            return
        _sentIndex = index
        instrumentSet(picker.valueAt(index))
    }

    implicitHeight: row.implicitHeight

    MivoTheme { id: theme }

    // The owner sets the initial index when its row is complete; the picker
    // counts as loaded from the next turn of the event loop. A timer rather than
    // a deferred call, so that a row dropped before then (a show reload rebuilds
    // the mixer) takes its pending turn with it.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            track._sentIndex = picker.currentIndex
            track._pickerLoaded = true
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10

        Row {
            Layout.preferredWidth: 45
            spacing: 3

            OutlineButton {
                id: muteButton
                objectName: "muteButton"
                text: "M"
                enabled: track.enableMute
                toolTipText: track.muteToolTip
                onClicked: track.muteClicked()
            }

            OutlineButton {
                id: soloButton
                objectName: "soloButton"
                text: "S"
                controlColor: "#D3AF37"
                enabled: track.enableSolo
                toolTipText: track.soloToolTip
                onClicked: track.soloClicked()
            }
        }

        Text {
            id: nameText
            objectName: "trackName"
            Layout.preferredWidth: 100
            Layout.fillWidth: true
            text: track.name
            textFormat: Text.PlainText
            color: "white"
            font: theme.default_font
            elide: Text.ElideRight

            MouseArea {
                id: nameMouse
                anchors.fill: parent
                hoverEnabled: true
            }

            LazyToolTip {
                target: nameText
                shown: nameMouse.containsMouse && nameText.truncated
                text: track.name
            }
        }

        CustomComboBox {
            id: picker
            objectName: "instrumentPicker"
            Layout.preferredWidth: 100
            Layout.fillWidth: true
            textRole: "displayname"
            valueRole: "value"
            minimumPopupWidth: 220

            onActivated: (index) => track._sendInstrument(index)
            onCurrentIndexChanged: track._sendInstrument(currentIndex)

            // A narrow strip shortens the instrument's name: pointing at it
            // shows it whole.
            HoverHandler {
                id: pickerHover
            }

            LazyToolTip {
                target: picker
                shown: pickerHover.hovered && picker.mainLabel.truncated
                text: picker.displayText
            }
        }

        MivoCustomDial {
            id: panDial
            objectName: "panDial"
            Layout.preferredWidth: 35
            from: -1
            to: 1
            value: track.pan
            onMoved: track.panSet(value)
        }

        MivoCustomVolumeSlider {
            id: volumeSlider
            objectName: "volumeSlider"
            Layout.preferredWidth: 80
            Layout.fillWidth: true
            value: track.volumeScaledDb
            toolTipOnDemand: true
            onMoved: track.volumeSet(value)
        }
    }
}
