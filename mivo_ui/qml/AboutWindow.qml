import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The About popup: logo, version lines, the maker's notice and the buttons
// "Acknowledgments", "License Agreement" and "Close". It lives inside the
// main window's menu view and opens with open().
Item {
    id: root

    property var rootWindow: parent
    property string version: "See Installation File for Version Info"
    property string versionIdentifier: ""
    property string copyRight: qsTr("Copyright \u00A9 2026 Quillmere. All rights reserved. The third-party software and data it is built with keep their own licences: see Acknowledgments.")
    property string linkUrl: "https://quillmere.example/license-agreement"
    property bool showAcknowledgments: true
    property url logoSource: ""
    property var innerBorderColor: Qt.lighter(theme.default_bg_color, 1.25)
    property var outerBorderColor: Qt.lighter(theme.default_bg_color, 1.5)
    property var textColor: "#C3C3C3"

    signal acknowledgementsClicked()

    function open() {
        about.open()
    }

    anchors.fill: parent

    MivoTheme { id: theme }

    Popup {
        id: about
        objectName: "about"

        modal: true
        focus: true
        width: 525
        height: mainColumn.height + 60
        margins: 30
        padding: 30
        x: ((root.rootWindow ? root.rootWindow.width : root.width) - width) * 0.5
        y: ((root.rootWindow ? root.rootWindow.height : root.height) - height) * 0.5

        // The logo is decoded the first time the popup opens, not while the
        // program starts: nobody sees it before.
        property bool logoWanted: false

        // Whether "License Agreement" found no browser to open the page in.
        property bool noBrowser: false

        onAboutToShow: logoWanted = true
        onClosed: noBrowser = false
        // Escape only reaches a popup that holds the active focus.
        onOpened: forceActiveFocus()

        Overlay.modal: Rectangle {
            color: "#88000000"
        }

        background: Rectangle {
            color: theme.default_bg_color
            border.width: 1
            border.color: root.outerBorderColor
            radius: 25

            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                color: "transparent"
                border.width: 1
                border.color: root.innerBorderColor
                radius: 25
            }
        }

        ColumnLayout {
            id: mainColumn
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 15

            Rectangle {
                color: "transparent"
                Layout.fillWidth: true
                Layout.preferredHeight: 125

                Image {
                    id: logo
                    objectName: "logo"
                    source: about.logoWanted ? root.logoSource : ""
                    anchors.fill: parent
                    smooth: true
                    mipmap: true
                    fillMode: Image.PreserveAspectFit
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    id: versionText
                    objectName: "versionText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    font.pixelSize: 16
                    color: root.textColor
                    textFormat: Text.PlainText
                    text: qsTr("Version %1").arg(root.version)
                }

                // Keeps its line even when empty, so the layout does not jump.
                Text {
                    id: versionIdentifierText
                    objectName: "versionIdentifierText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    font.pixelSize: 16
                    font.italic: true
                    color: root.textColor
                    textFormat: Text.PlainText
                    text: root.versionIdentifier
                }
            }

            Text {
                id: copyRightText
                objectName: "copyRightText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: root.textColor
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.copyRight
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                Layout.bottomMargin: implicitHeight / 4
                spacing: 15

                FlatButton {
                    id: acknowledgmentsButton
                    objectName: "acknowledgmentsButton"
                    text: "Acknowledgments"
                    onClicked: root.acknowledgementsClicked()
                }

                FlatButton {
                    id: licenseButton
                    objectName: "licenseButton"
                    text: "License Agreement"
                    onClicked: about.noBrowser = !Qt.openUrlExternally(root.linkUrl)
                }

                FlatButton {
                    id: closeButton
                    objectName: "closeButton"
                    text: "Close"
                    onClicked: about.close()
                }
            }

            // Where no browser opens, the address at least can be read and copied.
            TextEdit {
                id: licenseNote
                objectName: "licenseNote"
                Layout.fillWidth: true
                visible: about.noBrowser
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 12
                color: root.textColor
                selectionColor: theme.default_selected_color_intense
                text: qsTr("No web browser could be opened. The License Agreement is at %1").arg(root.linkUrl)
            }
        }
    }
}
