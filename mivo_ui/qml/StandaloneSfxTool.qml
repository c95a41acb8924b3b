import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import com.quillmere.mivo_ui
import "SfxLevels.js" as Levels
import "HeldKey.js" as HeldKey

// Creates or edits one sound-effect instance: a named use of a source file
// with its own volume, pan, fades and loop. A form only: the owner fills it
// and receives the values through createRequest or changeRequest.
EditTool {
    id: tool

    property alias outputPathsModel: outputPathBox.model
    property alias outputPath: outputPathBox.currentValue
    property alias outputPathIndex: outputPathBox.currentIndex
    property alias effectModel: effectBox.model
    property alias effectId: effectBox.currentValue
    property alias effectIdIndex: effectBox.currentIndex
    property alias effectText: effectBox.displayText
    property alias name: nameField.text
    property alias volume: volumeSlider.value
    property alias pan: panSlider.value
    property alias reverb: reverbSlider.value
    property alias fadeIn: fadeInField.text
    property alias fadeOut: fadeOutField.text
    property alias loop: loopBox.checked
    property bool isNameDirty: false
    property int prefColumnWidth: 200

    signal createRequest(string name, string outputPath, int outputPathIndex, string effectId, int effectIdIndex,
                         real volume, real pan, int reverb, int fadeIn, int fadeOut, int repeats)
    signal changeRequest(string name, string outputPath, int outputPathIndex, string effectId, int effectIdIndex,
                         real volume, real pan, int reverb, int fadeIn, int fadeOut, int repeats)
    signal toolClosing()

    // Output path ids are texts (UUIDs): matched as text, never as numbers.
    function setOutputPathIndexFromName(name) {
        outputPathIndex = outputPathBox.indexOfValue(String(name))
    }

    function valueText(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    function accept() {
        const args = [nameField.text,
                      valueText(outputPathBox.currentValue), outputPathBox.currentIndex,
                      valueText(effectBox.currentValue), effectBox.currentIndex,
                      Levels.gain(volumeSlider.value), panSlider.value, Math.trunc(reverbSlider.value),
                      Levels.fadeMilliseconds(fadeInField.text), Levels.fadeMilliseconds(fadeOutField.text),
                      loopBox.checked ? -1 : 0]
        if (isEdit)
            changeRequest(...args)
        else
            createRequest(...args)
        visible = false
        toolClosing()
    }

    function cancel() {
        visible = false
        toolClosing()
    }

    title: (isEdit ? qsTr("Edit ") : qsTr("Create ")) + qsTr("Instance")
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: content.implicitWidth + 50
    height: content.implicitHeight + 50

    onWindowClosing: {
        isNameDirty = false
        toolClosing()
    }

    // Until the user types a name, the instance is named after its source file.
    Binding {
        target: nameField
        property: "text"
        value: effectBox.displayText
        when: !tool.isNameDirty
        restoreMode: Binding.RestoreNone
    }

    ColumnLayout {
        id: content
        objectName: "content"
        x: 25
        y: 25
        spacing: 15
        focus: true

        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) buttons.okayClicked() }
        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) buttons.cancelClicked() }

        GridLayout {
            columns: 2
            columnSpacing: 15
            rowSpacing: 10

            Text { text: qsTr("Name"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            RecessedTextInput {
                id: nameField
                objectName: "nameField"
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
            CustomComboBox {
                id: effectBox
                objectName: "effectBox"
                textRole: "displayname"
                valueRole: "sfxid"
                Layout.preferredWidth: tool.prefColumnWidth
            }

            Text { text: qsTr("Volume"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            MivoCustomSlider {
                id: volumeSlider
                objectName: "volumeSlider"
                from: Levels.sliderBottom
                to: 1.0
                value: 0.5
                zeroMark: Levels.sliderMark
                step: 0.01
                Layout.preferredWidth: tool.prefColumnWidth
                customDisplayFunction: (value) => Levels.levelDb(value).toFixed(3)
                customInvertFunction: (text) => Levels.positionForLevel(parseFloat(text))

                MivoToolTip {
                    objectName: "volumeToolTip"
                    delay: 500
                    visible: volumeSlider.hovered || volumeSlider.activeFocus
                    text: "Value: " + NumberText.fixed(Levels.levelDb(volumeSlider.value), Qt.locale(), 1) + " dB"
                }
            }

            Text { text: qsTr("Pan"); textFormat: Text.PlainText; font: tool.theme.default_font; color: tool.theme.default_text_color }
            MivoCustomSlider {
                id: panSlider
                objectName: "panSlider"
                from: 0
                to: 100
                value: 50
                zeroMark: 50
                step: 5
                Layout.preferredWidth: tool.prefColumnWidth

                MivoToolTip {
                    objectName: "panToolTip"
                    delay: 500
                    visible: panSlider.hovered || panSlider.activeFocus
                    text: "Value: " + NumberText.fixed(panSlider.value, Qt.locale(), 2)
                }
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
            onOkayClicked: tool.accept()
            onCancelClicked: tool.cancel()
        }

        EventIdLabel {
            objectName: "eventIdLabel"
            Layout.fillWidth: true
            value: tool.eventId
        }
    }
}
