import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects

// The application-modal message window: a tinted type icon, a bold heading,
// the message, the optional acknowledge and "Do not show again" boxes and one
// OK button. It only hides itself; its owner destroys it.
//
// The message is markup (links, bold, <br>): callers escape any outside text
// they put into it. Its plain line breaks still break lines, as most messages
// are plain sentences with "\n" between them.
Window {
    id: control

    property string type: "INFO"
    // Shadows the window's own title: the heading is drawn inside the window
    // and the title bar stays empty.
    property alias title: msgTitleControl.text
    property string text: ""
    property bool showCheckbox: false
    property bool makeNeverShowSecret: false
    property bool largerWindow: false
    property bool acknowledgeCheckbox: false
    property string okCheckboxString: "Acknowledge"
    property bool toggleNeverShowHeld: false

    signal accepted()
    signal checkboxConfirmed()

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

    // Only web pages leave the program from a message: a link to a file or
    // to another scheme handler could start something on the user's machine.
    function isWebLink(link) {
        return /^https?:\/\//i.test(String(link))
    }

    // The OK action. The "Do not show again" tick counts even while its box is
    // hidden again (the secret box).
    function acceptAndClose() {
        if (neverShowCheckbox.checked)
            control.checkboxConfirmed()
        control.accepted()
        control.close()
    }

    visible: false
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.WindowCloseButtonHint | Qt.Dialog
    color: theme.default_bg_color_popup

    maximumWidth: largerWindow ? 500 : 325
    minimumWidth: maximumWidth
    width: maximumWidth
    maximumHeight: content.height + 32
    minimumHeight: maximumHeight
    height: maximumHeight

    // A change of the modifier state reveals or hides the secret box and
    // overrides its declared visibility from then on.
    onToggleNeverShowHeldChanged: {
        if (makeNeverShowSecret)
            neverShowCheckbox.visible = toggleNeverShowHeld
    }

    MivoTheme { id: theme }

    // A focus scope, so that the keys keep reaching this handler after a
    // focused check box has been hidden again.
    FocusScope {
        id: keyHandler
        objectName: "keyHandler"

        readonly property bool isMac: Qt.platform.os === "osx" || Qt.platform.os === "macos"
        readonly property int windowsModifier: Qt.ControlModifier
        readonly property int revealModifier: isMac ? Qt.AltModifier : windowsModifier
        readonly property int revealKey: isMac ? Qt.Key_Alt : Qt.Key_Control

        anchors.fill: parent
        anchors.margins: 16
        focus: true

        Keys.onPressed: (event) => {
            const confirmKey = event.key === Qt.Key_Escape || event.key === Qt.Key_Return
                               || event.key === Qt.Key_Enter
            // A held key only repeats: it has answered its message already.
            if (event.isAutoRepeat)
                return
            // The keys stand for the OK button and so follow its enabled
            // state: an unticked acknowledge box cannot be skipped by a key.
            if (confirmKey && okayButton.enabled)
                control.acceptAndClose()
            if (event.key === revealKey || (event.modifiers & revealModifier))
                control.toggleNeverShowHeld = true
            event.accepted = false
        }

        Keys.onReleased: (event) => {
            if (event.isAutoRepeat)
                return
            // Platforms differ in whether the release of the modifier key
            // still carries the modifier, so the key itself decides.
            control.toggleNeverShowHeld = event.key !== revealKey
                                          && (event.modifiers & revealModifier) !== 0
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

                property bool hoveringLink: false

                width: parent.width
                font: theme.default_font
                color: theme.default_text_color
                linkColor: theme.hyperlink_text_color
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.StyledText
                text: control.text.replace(/\r?\n/g, "<br>")

                onLinkActivated: (link) => {
                    if (control.isWebLink(link))
                        Qt.openUrlExternally(link)
                }
                onLinkHovered: (link) => { hoveringLink = link !== "" }

                HoverHandler {
                    cursorShape: msgTxtControl.hoveringLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            CustomCheckbox {
                id: activateOkayCheckBox
                objectName: "activateOkayCheckBox"
                anchors.horizontalCenter: parent.horizontalCenter
                checkboxTextStr: control.okCheckboxString
                visible: control.acknowledgeCheckbox
            }

            CustomCheckbox {
                id: neverShowCheckbox
                objectName: "neverShowCheckbox"
                anchors.horizontalCenter: parent.horizontalCenter
                checkboxTextStr: "Do not show again"
                visible: control.showCheckbox || (control.makeNeverShowSecret && control.toggleNeverShowHeld)
            }

            FlatButton {
                id: okayButton
                objectName: "okayButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "OK"
                isDefault: true
                enabled: !control.acknowledgeCheckbox || activateOkayCheckBox.checked
                onClicked: control.acceptAndClose()
            }
        }
    }
}
