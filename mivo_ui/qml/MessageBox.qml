import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "HeldKey.js" as HeldKey

// A plain 500 by 500 notice, the root of a view window of its own. The notices
// quote changelog texts, so the text is shown as written, never as markup. Its
// lines wrap inside the window and a longer text scrolls, so that every word
// of it can be read. The user dismisses it as every other notice: with its OK
// button, Escape, Return or Enter, or the window's close button.
Item {
    id: messageBox

    property alias text: messageText.text

    width: 500
    height: 500

    function dismiss() {
        if (Window.window)
            Window.window.close()
    }

    // From the text (which keeps the keys while it reads) or the button.
    Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) messageBox.dismiss() }
    Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) messageBox.dismiss() }
    Keys.onEnterPressed: (event) => { if (!HeldKey.repeated(event)) messageBox.dismiss() }

    Flickable {
        id: scroller
        objectName: "messageScroller"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: okayButton.top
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

    FlatButton {
        id: okayButton
        objectName: "okayButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: 80
        text: "OK"
        isDefault: true
        onClicked: messageBox.dismiss()
    }
}
