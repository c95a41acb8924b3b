import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// "Event ID:" and the event's identifier ("(none)" without one). A click
// copies the shown identifier to the clipboard and shows "Copied!" for one
// second from the first click. It reads `theme` from the document that
// places it.
Item {
    id: label

    property string value: ""
    property alias text: caption.text

    function copyToClipboard() {
        valueText.selectAll()
        valueText.copy()
        if (!notice.visible) {
            notice.visible = true
            noticeTimer.start()
        }
    }

    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        anchors.fill: parent

        Text {
            id: caption
            objectName: "caption"
            text: "Event ID:"
            textFormat: Text.PlainText
            font: theme.small_font
            color: theme.dim_text_color
        }

        TextEdit {
            id: valueText
            objectName: "valueText"
            Layout.fillWidth: true
            text: label.value === "" ? "(none)" : label.value
            textFormat: TextEdit.PlainText
            readOnly: true
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            selectionColor: "transparent"
            font: theme.small_font
            color: theme.dim_text_color

            MouseArea {
                id: copyArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                hoverEnabled: true
                onClicked: label.copyToClipboard()

                ToolTip.visible: containsMouse
                ToolTip.text: "Click to Copy to Clipboard"
                ToolTip.delay: 1000
                ToolTip.timeout: 5000
            }
        }

        Text {
            id: notice
            objectName: "copiedNotice"
            text: "Copied!"
            textFormat: Text.PlainText
            visible: false
            font: theme.small_font
            color: theme.dim_text_color

            Timer {
                id: noticeTimer
                interval: 1000
                onTriggered: notice.visible = false
            }
        }
    }
}
