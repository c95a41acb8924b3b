import QtQuick
import QtQuick.Controls

// The flat text tab of the main window's mode bar: a stripe over the selected
// (or hovered) tab. It reads `theme` from the document that places it.
TabButton {
    id: control

    property bool isSelected: TabBar.tabBar !== null && TabBar.tabBar.currentIndex === TabBar.index
    property color selectedColor: "white"
    property color hoverColor: "dimgray"

    text: qsTr("Tab")
    implicitHeight: 35
    width: 1.2 * implicitWidth
    font.pixelSize: 14

    contentItem: Text {
        height: control.height
        text: control.text
        textFormat: Text.PlainText
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.bold: control.isSelected
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !control.enabled ? "dimgray" : (control.isSelected ? "white" : "gray")
    }

    background: Rectangle {
        color: !control.isSelected && control.hovered ? Qt.lighter(theme.default_bg_color, 1.3) : "transparent"

        Rectangle {
            objectName: "topStripe"
            anchors.top: parent.top
            width: parent.width
            height: 3
            visible: control.isSelected || control.hovered
            color: control.isSelected ? control.selectedColor : control.hoverColor
        }

        // Only sets the cursor: presses and clicks stay with the tab.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            cursorShape: !control.isSelected && containsMouse ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
