import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// The MIDI input source and the remote commands bound to its messages.
Window {
    id: window

    property alias sourceModel: sourcePicker.model
    property alias sourceStatus: sourceLamp.value
    property int sourceIndex: 0
    property alias commandColumnObject: commandColumn
    property bool showMSCOptions: false
    property int rowHeight: 50

    readonly property var columnWidths: [125, 150, 75, 75, 100, 40]

    signal sourceSelected(int sourceIndex)

    // The picker follows the index set from outside even after the user picked.
    onSourceIndexChanged: sourcePicker.currentIndex = sourceIndex

    title: "MIDI Manager"
    visible: false
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: theme.default_bg_color
    width: 660
    height: content.implicitHeight + 2 * 16
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    MivoTheme { id: theme }

    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: window.close()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 50
            color: Qt.lighter(theme.default_bg_color, 1.25)

            RowLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                Label {
                    text: "MIDI Source"
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomComboBox {
                    id: sourcePicker
                    objectName: "sourcePicker"
                    Layout.preferredWidth: 250
                    implicitHeight: 25
                    currentIndex: window.sourceIndex
                    onActivated: (index) => window.sourceSelected(currentIndex)
                }
                Indicator {
                    id: sourceLamp
                    objectName: "sourceLamp"
                    value: false
                }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 50
            visible: window.showMSCOptions
            color: Qt.lighter(theme.default_bg_color, 1.25)

            RowLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                Label {
                    text: "MSC Device ID"
                    font: theme.default_font
                    color: theme.default_text_color
                }
                CustomSpinBox {
                    from: 0
                    to: 127
                    intValue: 78
                }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: commandPanel.implicitHeight + 2 * 10
            color: Qt.lighter(theme.default_bg_color, 1.25)

            ColumnLayout {
                id: commandPanel
                anchors.fill: parent
                anchors.margins: 10
                spacing: 4

                Row {
                    Repeater {
                        model: ["Command", "MIDI Status", "Channel", "Note", "Learn", "Status"]
                        Label {
                            required property string modelData
                            required property int index
                            width: window.columnWidths[index]
                            horizontalAlignment: index === 5 ? Text.AlignHCenter : Text.AlignLeft
                            text: modelData
                            font: theme.default_font
                            color: theme.default_text_header_color
                        }
                    }
                }
                Column {
                    id: commandColumn
                    objectName: "commandColumn"
                    Layout.fillWidth: true
                }
            }
        }

        FlatButton {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignRight
            text: "Close"
            focus: true
            onClicked: window.close()
        }
    }
}
