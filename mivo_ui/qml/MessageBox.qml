import QtQuick
import QtQuick.Layouts

// A plain 500 by 500 notice, the root of a view window of its own; the user
// dismisses it with the window's close button. The notices quote changelog
// texts, so the text is shown as written, never as markup.
Item {
    id: messageBox

    property alias text: messageText.text

    width: 500
    height: 500

    ColumnLayout {
        anchors.fill: parent

        Text {
            id: messageText
            objectName: "messageText"
            Layout.alignment: Qt.AlignTop
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
        }
    }
}
