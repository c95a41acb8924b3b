import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui
import "../SfxLevels.js" as Levels

// "Custom Audio Parameters": the audio file (or a source file) of one custom
// audio entry with its command, volume, fades and loop. A form only: the
// owner fills it and receives the values through updateCustomAudioEntry.
EditTool {
    id: tool

    property bool usesCustomAudioFile: true
    property alias filename: fileControl.value
    property alias fileUrl: fileControl.fileUrl
    property alias effectModel: effectBox.model
    property alias effectId: effectBox.currentValue
    property alias effectIdIndex: effectBox.currentIndex
    property alias effectText: effectBox.displayText
    property alias commandIndex: commandBox.currentIndex
    property alias volume: volumeSlider.value
    property alias fadeIn: fadeInField.text
    property alias fadeOut: fadeOutField.text
    property alias loop: loopBox.checked
    property alias pan: panSlider.value
    property alias reverb: reverbSlider.value
    property alias name: nameField.text
    property alias outputPathsModel: outputPathBox.model
    property alias outputPath: outputPathBox.currentValue
    property alias outputPathIndex: outputPathBox.currentIndex
    property bool isNameDirty: false
    property int prefColumnWidth: 200
    // With a custom file, OK waits for a chosen file: sending no file would
    // name the file control's own folder as the audio to play.
    readonly property bool canAccept: !usesCustomAudioFile || String(fileControl.fileUrl) !== ""

    signal updateCustomAudioEntry(url fileUrl, int commandIndex, real volume, real pan, int fadeIn, int fadeOut, bool loop)
    signal toolClosing()

    // Output path ids are texts (UUIDs): matched as text, never as numbers.
    function setOutputPathIndexFromName(name) {
        outputPathIndex = outputPathBox.indexOfValue(String(name))
    }

    function accept() {
        if (!canAccept)
            return
        updateCustomAudioEntry(fileControl.fileUrl, commandBox.currentIndex, Levels.gain(volumeSlider.value),
                               panSlider.value, Levels.fadeMilliseconds(fadeInField.text),
                               Levels.fadeMilliseconds(fadeOutField.text), loopBox.checked)
        close()
    }

    title: "Custom Audio Parameters"
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: content.implicitWidth + 50
    height: content.implicitHeight + 50

    onWindowClosing: {
        isNameDirty = false
        toolClosing()
    }

    Binding {
        target: nameField
        property: "text"
        value: effectBox.displayText
        when: !tool.isNameDirty
        restoreMode: Binding.RestoreNone
    }

    ListModel {
        id: commandModel
        ListElement { displayName: "Play"; commandIndex: 0 }
        ListElement { displayName: "Stop"; commandIndex: 1 }
    }

    ColumnLayout {
        id: content
        objectName: "content"
        x: 25
        y: 25
        spacing: 15

        GridLayout {
            columns: 2
            columnSpacing: 15
            rowSpacing: 10

            Text { visible: false; text: qsTr("Name"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            RecessedTextInput {
                id: nameField
                objectName: "nameField"
                visible: false
                Layout.preferredWidth: tool.prefColumnWidth
                onTextEdited: tool.isNameDirty = true
            }

            Text { visible: false; text: qsTr("Output Path"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            CustomComboBox {
                id: outputPathBox
                objectName: "outputPathBox"
                visible: false
                textRole: "path_name"
                valueRole: "path_id"
                Layout.preferredWidth: tool.prefColumnWidth
            }

            Text { text: qsTr("Source File"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            Item {
                Layout.preferredWidth: tool.prefColumnWidth
                implicitHeight: tool.usesCustomAudioFile ? fileControl.implicitHeight : effectBox.implicitHeight

                FileInputControl {
                    id: fileControl
                    objectName: "fileControl"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: tool.usesCustomAudioFile
                    spacing: 15
                    fileUrl: ""
                    nameFilters: ["WAV Files (*.wav)", "All files (*)"]
                }

                CustomComboBox {
                    id: effectBox
                    objectName: "effectBox"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: !tool.usesCustomAudioFile
                    textRole: "displayname"
                    valueRole: "sfxid"
                }
            }

            Text { text: qsTr("Command"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            CustomComboBox {
                id: commandBox
                objectName: "commandBox"
                model: commandModel
                textRole: "displayName"
                valueRole: "commandIndex"
                currentIndex: 0
                Layout.preferredWidth: tool.prefColumnWidth
            }

            Text { text: qsTr("Volume"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            MivoCustomSlider {
                id: volumeSlider
                objectName: "volumeSlider"
                from: Levels.sliderBottom
                to: 1.0
                value: Levels.sliderMark
                zeroMark: Levels.sliderMark
                step: 0.01
                Layout.preferredWidth: tool.prefColumnWidth
                customDisplayFunction: (value) => Levels.levelDb(value).toFixed(3)
                customInvertFunction: (text) => Levels.positionForLevel(parseFloat(text))

                MivoToolTip {
                    objectName: "volumeToolTip"
                    delay: 500
                    visible: volumeSlider.hovered
                    text: "Value: " + NumberText.fixed(Levels.levelDb(volumeSlider.value), Qt.locale(), 1) + " dB"
                }
            }

            Text { visible: false; text: qsTr("Pan"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            MivoCustomSlider {
                id: panSlider
                objectName: "panSlider"
                visible: false
                from: 0
                to: 100
                value: 50
                zeroMark: 50
                Layout.preferredWidth: tool.prefColumnWidth
            }

            Text { visible: false; text: qsTr("Reverb"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            MivoCustomSlider {
                id: reverbSlider
                objectName: "reverbSlider"
                visible: false
                from: 0
                to: 100
                value: 50
                showZeroMark: false
                Layout.preferredWidth: tool.prefColumnWidth
            }

            Text { text: qsTr("Fade In (sec)"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            RecessedTextInput {
                id: fadeInField
                objectName: "fadeInField"
                Layout.preferredWidth: tool.prefColumnWidth / 2
            }

            Text { text: qsTr("Fade Out (sec)"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            RecessedTextInput {
                id: fadeOutField
                objectName: "fadeOutField"
                Layout.preferredWidth: tool.prefColumnWidth / 2
            }

            CustomCheckbox {
                id: loopBox
                objectName: "loopBox"
                checkboxTextStr: "Loop"
            }
            Item { Layout.preferredWidth: 1; Layout.preferredHeight: 1 }
        }

        StandardEditButtons {
            id: buttons
            objectName: "editButtons"
            Layout.alignment: Qt.AlignHCenter
            okButton.enabled: tool.canAccept
            onOkayClicked: tool.accept()
            onCancelClicked: tool.close()
        }

        EventIdLabel {
            objectName: "eventIdLabel"
            Layout.fillWidth: true
            visible: !tool.usesCustomAudioFile
            value: tool.eventId
        }
    }
}
