import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A button, a switch and the switch's caption in one row. Return works on the
// focused button (a click) and on the focused switch (a toggle).
Item {
    id: control

    property alias toggleText: caption.text
    property alias buttonText: packageButton.text
    property alias toggled: toggleSwitch.checked
    property alias fontSize: caption.font.pixelSize
    property alias toggle: toggleSwitch
    property alias button: packageButton
    property real spacing: 5

    signal clicked()

    implicitHeight: packageButton.height + toggleSwitch.height
    implicitWidth: packageButton.width + toggleSwitch.width

    MivoTheme { id: theme }

    FlatButton {
        id: packageButton
        objectName: "packageButton"
        width: 80
        anchors.left: parent.left
        anchors.leftMargin: control.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Package")
        onClicked: control.clicked()
        Keys.onReturnPressed: (event) => {
            if (HeldKey.repeated(event))
                return
            control.clicked()
            event.accepted = true
        }
    }

    Switch {
        id: toggleSwitch
        objectName: "toggleSwitch"
        anchors.left: packageButton.right
        anchors.leftMargin: control.spacing
        anchors.verticalCenter: parent.verticalCenter
        scale: activeFocus ? 0.75 : 0.65
        Keys.onReturnPressed: (event) => {
            if (HeldKey.repeated(event))
                return
            toggleSwitch.toggle()
            toggleSwitch.toggled()
            event.accepted = true
        }
        // A held Space toggles once.
        Keys.onPressed: (event) => HeldKey.holdSpace(event)
        Keys.onReleased: (event) => HeldKey.holdSpace(event)
    }

    Label {
        id: caption
        anchors.left: toggleSwitch.right
        anchors.leftMargin: control.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: ""
        textFormat: Text.PlainText
        color: theme.default_text_color
    }
}
