import QtQuick
import QtQuick.Layouts
import com.quillmere.mivo_ui

// One label and value of the status banner, on a rounded bar that shows only
// while there is something to say.
Item {
    id: root

    property int spaceAroundText: 0
    property color labelColor: "#959595"
    property color backgroundColor: "transparent"
    property color valueColor: "white"
    property int labelFontSize: 12
    property real barBackgroundOpacity: 1.0
    property alias labelText: label.text
    property alias valueText: value.text

    implicitHeight: row.implicitHeight + 2 * spaceAroundText
    implicitWidth: row.implicitWidth + 4 * spaceAroundText

    MivoTheme {
        id: theme
    }

    Rectangle {
        anchors.fill: parent
        radius: 3
        opacity: root.barBackgroundOpacity
        color: label.text !== "" || value.text !== "" ? root.backgroundColor : "transparent"
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: root.spaceAroundText
        anchors.bottomMargin: root.spaceAroundText
        anchors.leftMargin: 2 * root.spaceAroundText
        anchors.rightMargin: 2 * root.spaceAroundText
        spacing: 4

        Text {
            id: label
            objectName: "label"
            color: root.labelColor
            font.pixelSize: root.labelFontSize
            textFormat: Text.PlainText
        }
        Text {
            id: value
            objectName: "value"
            color: root.valueColor
            font.pixelSize: root.labelFontSize
            textFormat: Text.PlainText
            visible: text !== ""
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
