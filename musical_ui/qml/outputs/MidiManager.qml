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
    // Opens as large as its content where the screen has room; shorter, the
    // command list scrolls and the source row and Close stay in view.
    width: Math.max(660, content.implicitWidth + 2 * content.anchors.margins)
    height: Math.min(content.implicitHeight + 2 * content.anchors.margins,
                     Math.max(minimumHeight, Screen.desktopAvailableHeight - 80))
    minimumWidth: content.implicitWidth + 2 * content.anchors.margins
    minimumHeight: 320

    MivoTheme { id: theme }

    Shortcut {
        sequence: StandardKey.Cancel
        // A held Escape closes this window, not the ones behind it too.
        autoRepeat: false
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
            Layout.fillHeight: true
            implicitWidth: commandPanel.implicitWidth + 2 * 10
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
                Flickable {
                    id: commandList
                    objectName: "commandList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    implicitWidth: commandColumn.implicitWidth + commandScrollBar.width
                    implicitHeight: commandColumn.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentWidth: commandColumn.implicitWidth
                    contentHeight: commandColumn.implicitHeight

                    ScrollBar.vertical: CustomScrollBar {
                        id: commandScrollBar
                        policy: commandList.contentHeight > commandList.height ? ScrollBar.AlwaysOn
                                                                               : ScrollBar.AlwaysOff
                    }

                    Column {
                        id: commandColumn
                        objectName: "commandColumn"
                    }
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
