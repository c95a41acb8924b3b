import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// The jump-to-bar prompt: a bar number field with Cancel and OK. Return submits
// and keeps the prompt open for the answer; OK submits and closes.
Item {
    id: root

    signal ok()

    property var rootWindow: parent
    property int fontSize: 10
    property string titleText: "Enter a bar number:"
    property string barNum: "0"
    property alias promptText: field.placeholderText

    function open() {
        popup.open()
    }

    function exit() {
        field.text = ""
        field.forceActiveFocus()
        popup.close()
    }

    function result(success) {
        if (success) {
            popup.close()
        } else {
            field.text = "Bar not found!"
            field.selectAll()
        }
    }

    // A bar typed in the desktop's digits is the bar of those Latin digits.
    function submit() {
        root.barNum = NumberText.latinDigits(field.displayText, Qt.locale())
        field.text = ""
        field.forceActiveFocus()
        root.ok()
    }

    MivoTheme {
        id: theme
    }

    Popup {
        id: popup
        objectName: "jumpToBarPopup"
        parent: root.rootWindow && root.rootWindow.contentItem ? root.rootWindow.contentItem : root
        x: 300
        y: 220
        width: 280
        height: 50
        padding: 0
        modal: true
        focus: true
        background: Rectangle {
            color: theme.light_background_color
        }
        Overlay.modal: Rectangle {
            color: "#88000000"
        }
        onOpened: field.forceActiveFocus()
        onClosed: root.exit()

        TextField {
            id: field
            objectName: "barNumberField"
            width: 120
            height: 40
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            color: theme.light_text_color
            placeholderText: "Enter Bar Number"
            placeholderTextColor: theme.default_text_color
            padding: 10
            // The prompt fits the field whole (with the fonts of a desktop too).
            leftPadding: 5
            rightPadding: 5
            font.pixelSize: 11
            background: Rectangle {
                color: "black"
            }
            Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) root.submit() }
            Keys.onEnterPressed: (event) => { if (!HeldKey.repeated(event)) root.submit() }
            // Bars are numbered: "-1" reads as the window writes it.
            Component.onCompleted: FieldDirection.leftToRight(field)
        }

        FlatButton {
            id: cancelButton
            objectName: "cancelButton"
            text: "Cancel"
            width: 60
            anchors.left: field.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.exit()
        }

        FlatButton {
            id: okButton
            objectName: "okButton"
            text: "OK"
            width: 60
            anchors.left: cancelButton.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            onClicked: {
                root.submit()
                root.exit()
            }
        }
    }
}
