import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "HeldKey.js" as HeldKey

// The application-modal list of the software components the product uses and
// their licences. It shows itself when created; closing only hides it (its
// controller destroys it).
Window {
    id: root

    property alias acknowledgementText: mainText.text

    width: 640
    height: 480
    color: theme.default_bg_color
    visible: true
    flags: Qt.WindowCloseButtonHint | Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint
    modality: Qt.ApplicationModal

    MivoTheme { id: theme }

    Item {
        anchors.fill: parent
        anchors.margins: 15
        // Holds the keys (and hands them on from the text or the button):
        // Escape is Close.
        focus: true

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) root.close() }

        ColumnLayout {
            anchors.fill: parent

            Text {
                objectName: "introduction"
                Layout.fillWidth: true
                font: theme.default_font
                wrapMode: Text.WordWrap
                color: theme.light_text_color
                textFormat: Text.PlainText
                text: qsTr("Quillmere uses a variety of software components in its code. We acknowledge the following software components and licenses used in our code.")
            }

            // Not interactive: a drag selects text instead of flicking it; the
            // scroll bar and the keyboard move through the text.
            Flickable {
                id: flickable
                objectName: "flickable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                interactive: false
                clip: true

                ScrollBar.vertical: CustomScrollBar {
                    policy: ScrollBar.AlwaysOn
                }

                TextArea.flickable: TextArea {
                    id: mainText
                    objectName: "mainText"
                    font: theme.default_font
                    color: theme.default_text_color
                    wrapMode: TextArea.WordWrap
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextArea.PlainText
                    text: ""

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.IBeamCursor
                        acceptedButtons: Qt.NoButton
                    }
                }
            }

            FlatButton {
                objectName: "closeButton"
                Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
                text: "Close"
                isDefault: true
                onClicked: root.close()
            }
        }
    }
}
