import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui

// One remote command with the MIDI message bound to it and its lamp. While
// `initializing` the pickers report no change.
Item {
    id: commandRow

    property bool learnedCommand: false
    property bool learningCommand: false
    property var columnWidths
    property alias commandName: nameLabel.text
    property var midiStatusModel
    property bool enabledCommand: true
    property int midiStatusIndex: -1
    property int channelIndex: -1
    property int midiNoteIndex: -1
    property bool initializing: true

    readonly property var widths: columnWidths !== undefined ? columnWidths : [125, 150, 75, 75, 100, 40]

    signal learnClicked()
    signal midiStatusChanged(int newStatus)
    signal channelChanged(int newChannel)
    signal noteChanged(int newNote)

    height: 35
    width: row.implicitWidth

    // The pickers follow what the controller sets; what the user picks is
    // written back, so the next value set always reaches the picker.
    onMidiStatusIndexChanged: statusPicker.currentIndex = midiStatusIndex
    onChannelIndexChanged: channelPicker.currentIndex = channelIndex
    onMidiNoteIndexChanged: notePicker.currentIndex = midiNoteIndex
    onMidiStatusModelChanged: statusPicker.currentIndex = midiStatusIndex

    MivoTheme { id: theme }

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Label {
            id: nameLabel
            Layout.preferredWidth: commandRow.widths[0]
            text: "Command"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: theme.default_font
            color: theme.default_text_color
        }
        CustomComboBox {
            id: statusPicker
            objectName: "statusPicker"
            Layout.preferredWidth: commandRow.widths[1] - 10
            Layout.rightMargin: 10
            implicitHeight: 25
            model: commandRow.midiStatusModel
            textRole: "displayname"
            valueRole: "value"
            enabled: commandRow.enabledCommand
            onCurrentIndexChanged: commandRow.midiStatusIndex = currentIndex
            onCurrentValueChanged: {
                if (!commandRow.initializing && currentIndex >= 0 && currentValue !== undefined) {
                    console.log("Selected " + currentIndex + ": " + currentValue)
                    commandRow.midiStatusChanged(currentValue)
                }
            }
        }
        CustomComboBox {
            id: channelPicker
            objectName: "channelPicker"
            showsNumbers: true
            Layout.preferredWidth: commandRow.widths[2] - 10
            Layout.rightMargin: 10
            implicitHeight: 25
            model: Array.from({ length: 16 }, (_, i) => String(i + 1))
            enabled: commandRow.enabledCommand
            onCurrentIndexChanged: {
                commandRow.channelIndex = currentIndex
                if (!commandRow.initializing)
                    commandRow.channelChanged(currentIndex)
            }
        }
        CustomComboBox {
            id: notePicker
            objectName: "notePicker"
            showsNumbers: true
            Layout.preferredWidth: commandRow.widths[3] - 10
            Layout.rightMargin: 10
            implicitHeight: 25
            model: Array.from({ length: 128 }, (_, i) => String(i))
            enabled: commandRow.enabledCommand
            onCurrentIndexChanged: {
                commandRow.midiNoteIndex = currentIndex
                if (!commandRow.initializing)
                    commandRow.noteChanged(currentIndex)
            }
        }
        FlatButton {
            objectName: "learnButton"
            Layout.preferredWidth: commandRow.widths[4] - 10
            Layout.rightMargin: 10
            implicitHeight: 30
            text: "Learn"
            enabled: commandRow.enabledCommand
            onClicked: commandRow.learnClicked()
        }
        Item {
            Layout.preferredWidth: commandRow.widths[5]
            implicitHeight: 30
            Indicator {
                objectName: "commandLamp"
                anchors.centerIn: parent
                value: commandRow.learnedCommand
                learning: commandRow.learningCommand
            }
        }
    }
}
