import QtQuick
import QtQuick.Controls

// A plain 500 by 500 notice, the root of a view window of its own; the user
// dismisses it with the window's close button. The notices quote changelog
// texts, so the text is shown as written, never as markup. Its lines wrap
// inside the window and a longer text scrolls, so that every word of it can be
// read.
Item {
    id: messageBox

    property alias text: messageText.text

    width: 500
    height: 500

    Flickable {
        id: scroller
        objectName: "messageScroller"
        anchors.fill: parent
        anchors.margins: 8
        contentWidth: width
        contentHeight: messageText.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        focus: true

        ScrollBar.vertical: ScrollBar {
            objectName: "messageScrollBar"
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Keys.onUpPressed: scroller.ScrollBar.vertical.decrease()
        Keys.onDownPressed: scroller.ScrollBar.vertical.increase()

        Text {
            id: messageText
            objectName: "messageText"
            // Beside the scroll bar, which stands over the Flickable's right edge.
            width: scroller.width - 12
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
