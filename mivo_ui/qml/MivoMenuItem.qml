import QtQuick
import QtQuick.Controls

// A plain menu entry: white text on a dark band. Users handle `triggered`.
// It reads `theme` from the document that places it.
MenuItem {
    id: control

    property alias menuText: label.text

    Rectangle {
        anchors.fill: parent
        color: Qt.darker(theme.default_bg_color, 1.1)
    }

    Text {
        id: label
        anchors.fill: parent
        textFormat: Text.PlainText
        color: "white"
        leftPadding: 10
        topPadding: 10
        font.pixelSize: theme.default_font.pixelSize
    }
}
