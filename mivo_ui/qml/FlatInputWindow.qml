import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import "HeldKey.js" as HeldKey

// The application-modal prompt: the message window's icon, heading and
// message, an optional one-line input and up to three buttons (Cancel, OK and
// a "negate" choice such as "Close without saving"). Every button hides the
// window first and then emits its own signal; the owner destroys the window.
Window {
    id: control

    property string type: "INFO"
    // Shadows the window's own title: the heading is drawn inside the window.
    property alias title: msgTitleControl.text
    property alias text: msgTxtControl.text
    property alias value: txtInput.text
    property bool escToNegate: false
    property alias acceptButtonText: okayButton.text
    property alias cancelButtonText: cancelButton.text
    property alias negateButtonText: negateButton.text
    property alias showNegateButton: negateButton.visible
    property alias showInputField: txtInput.visible

    signal accepted()
    signal cancelled()
    signal negated()

    function getIconFromType(type) {
        switch (String(type).toUpperCase()) {
        case "ERROR": return "qrc:/images/error_icon.svg"
        case "WARNING": return "qrc:/images/warning_icon.svg"
        case "INFO": return "qrc:/images/info_icon.svg"
        default: return ""
        }
    }

    function getIconColorFromType(type) {
        switch (String(type).toUpperCase()) {
        case "ERROR": return "#FF5757"
        case "WARNING": return "#FFC400"
        case "INFO": return "#00AEEF"
        default: return "Silver"
        }
    }

    function getDefaultTitleFromType(type) {
        switch (String(type).toUpperCase()) {
        case "ERROR": return "Error"
        case "WARNING": return "Warning"
        default: return "Information"
        }
    }

    function cancelAndClose() {
        control.close()
        control.cancelled()
    }

    function acceptAndClose() {
        control.close()
        control.accepted()
    }

    function negateAndClose() {
        control.close()
        control.negated()
    }

    visible: false
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.WindowCloseButtonHint | Qt.Dialog
    color: theme.default_bg_color_popup

    maximumWidth: 425
    minimumWidth: maximumWidth
    width: maximumWidth
    maximumHeight: content.height + 32
    minimumHeight: maximumHeight
    height: maximumHeight

    onClosing: console.log("Closing")

    Component.onCompleted: txtInput.field.forceActiveFocus()

    MivoTheme { id: theme }

    // A focus scope, so that Escape and Return still arrive here while the
    // input field is hidden (the quit prompt hides it after creation).
    FocusScope {
        id: keyHandler
        objectName: "keyHandler"

        anchors.fill: parent
        anchors.margins: 16
        focus: true

        Keys.onPressed: (event) => {
            const answerKey = event.key === Qt.Key_Escape || event.key === Qt.Key_Return
                              || event.key === Qt.Key_Enter
            if (answerKey && HeldKey.repeated(event))
                return
            if (event.key === Qt.Key_Escape) {
                if (control.escToNegate)
                    control.negateAndClose()
                else
                    control.cancelAndClose()
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                // Return stands for the OK button and follows its rule: no
                // blank answer.
                if (okayButton.enabled)
                    control.acceptAndClose()
                event.accepted = true
            }
        }

        Column {
            id: content
            width: parent.width
            spacing: 16

            Item {
                objectName: "icon"
                width: iconImg.width
                height: iconImg.height
                anchors.horizontalCenter: parent.horizontalCenter

                Image {
                    id: iconImg
                    objectName: "iconImg"
                    source: control.getIconFromType(control.type)
                    sourceSize: Qt.size(72, 72)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }

                ColorOverlay {
                    objectName: "iconOverlay"
                    anchors.fill: iconImg
                    source: iconImg
                    color: control.getIconColorFromType(control.type)
                    antialiasing: true
                    visible: iconImg.status === Image.Ready
                }
            }

            Text {
                id: msgTitleControl
                objectName: "msgTitleControl"
                anchors.horizontalCenter: parent.horizontalCenter
                color: theme.light_text_color
                font.pixelSize: theme.default_font.pixelSize + 1
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.NoWrap
                textFormat: Text.PlainText
            }

            Text {
                id: msgTxtControl
                objectName: "msgTxtControl"
                width: parent.width
                font: theme.default_font
                color: theme.default_text_color
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
            }

            // A hidden field would keep the keyboard focus and take what the
            // user types; disabling it hands the keys to the scope above.
            RecessedTextInput {
                id: txtInput
                objectName: "txtInput"
                editable: visible
                width: parent.width
                anchors.horizontalCenter: parent.horizontalCenter
                backgroundColor: Qt.lighter(theme.default_bg_color, 1.5)
            }

            Item {
                width: parent.width
                height: buttons.height

                Row {
                    id: buttons
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10

                    FlatButton {
                        id: cancelButton
                        objectName: "cancelButton"
                        text: "Cancel"
                        onClicked: control.cancelAndClose()
                    }

                    FlatButton {
                        id: okayButton
                        objectName: "okayButton"
                        text: "OK"
                        isDefault: true
                        enabled: !txtInput.visible || txtInput.text.trim() !== ""
                        onClicked: control.acceptAndClose()
                    }

                    FlatButton {
                        id: negateButton
                        objectName: "negateButton"
                        text: ""
                        visible: false
                        onClicked: control.negateAndClose()
                    }
                }
            }
        }
    }
}
