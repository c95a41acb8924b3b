import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The audio output device of the player; the volume row stays hidden in this product.
Window {
    id: window

    property alias outputDeviceModel: devicePicker.model
    property alias outputDeviceIndex: devicePicker.currentIndex
    property alias outputDeviceValue: devicePicker.currentValue
    property alias outputVolume: volumeSlider.value
    // The linear gain of the slider's position (the slider shows 25 * ln(value) dB).
    property real outputVolumeLinear: Math.pow(10, 25 * Math.log(outputVolume) / 20)

    signal okay()

    title: "Audio Manager"
    visible: false
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: theme.default_bg_color
    width: 360
    height: content.implicitHeight + 2 * 16
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    MivoTheme { id: theme }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        // Holds the keys (and hands them on from a focused control): Escape
        // is Cancel, as in every manager window.
        focus: true

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) window.close() }

        Label {
            text: "Audio Output"
            font: theme.heavy_label
            color: theme.light_text_color
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: grid.implicitHeight + 2 * 16
            color: Qt.lighter(theme.default_bg_color, 1.25)
            radius: 3

            GridLayout {
                id: grid
                anchors.fill: parent
                anchors.margins: 16
                columns: 2
                columnSpacing: 10
                rowSpacing: 16

                Label {
                    text: "Device"
                    color: theme.default_text_color
                    font: theme.default_font
                }
                CustomComboBox {
                    id: devicePicker
                    objectName: "devicePicker"
                    Layout.fillWidth: true
                    implicitHeight: 25
                    onEnterPressed: window.okay()
                }

                Item { width: 1; height: 1 }
                Label {
                    Layout.fillWidth: true
                    text: "• Bluetooth devices are not supported\n• Adding or removing an audio device while the application is running may cause stability issues"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: theme.small_font
                    color: theme.dim_text_color
                }

                Label {
                    text: "Volume"
                    visible: false
                    color: theme.default_text_color
                    font: theme.default_font
                }
                MivoCustomSlider {
                    id: volumeSlider
                    objectName: "volumeSlider"
                    visible: false
                    Layout.fillWidth: true
                    from: Math.exp(-80 / 25)
                    to: 1.0
                    value: 1.0
                    sliderStep: 0.01
                    zeroMark: 0.7866278611
                    customDisplayFunction: function (value) { return (25 * Math.log(value)).toFixed(3) }
                    customInvertFunction: function (text) { return Math.exp(parseFloat(text) / 25) }

                    MivoToolTip {
                        text: "Value: " + NumberText.fixed(25 * Math.log(volumeSlider.value), Qt.locale(), 1) + " dB"
                        visible: volumeSlider.hovered || volumeSlider.isFocused
                        delay: 500
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item { Layout.fillWidth: true }
            FlatButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: window.close()
            }
            FlatButton {
                objectName: "okButton"
                text: "OK"
                isDefault: true
                onClicked: window.okay()
            }
        }
    }
}
