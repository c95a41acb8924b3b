import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A caption over a framed, scrollable list of file names.
Item {
    id: control

    property alias text: caption.text
    property alias value: list.model
    property alias model: list.model
    property alias theme: controlTheme
    property int spacing: 5
    property int fontSize: 16

    implicitHeight: caption.height + spacing + list.implicitHeight
    implicitWidth: caption.implicitWidth + list.implicitWidth

    MivoTheme { id: controlTheme }

    Label {
        id: caption
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: ""
        textFormat: Text.PlainText
        color: controlTheme.default_text_color
        font.pixelSize: control.fontSize
    }

    Rectangle {
        anchors.top: caption.bottom
        anchors.topMargin: control.spacing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: controlTheme.light_background_color
        border.width: 2
        border.color: controlTheme.light_border_color
        radius: 2

        ListView {
            id: list
            objectName: "list"
            anchors.fill: parent
            anchors.margins: 2
            // Tall enough for every name when nobody sizes the control.
            implicitHeight: contentHeight
            clip: true
            ScrollBar.vertical: CustomScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Text {
                padding: 5
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: controlTheme.default_text_color
            }
        }
    }
}
