import QtQuick
import QtQuick.Controls
import "HeldKey.js" as HeldKey

// The flat, rounded text button of dialogs and panels. `isDefault` colours it
// blue, `isCancel` red (the default colouring wins when both are set).
Button {
    id: control

    property bool isDefault: false
    property bool isCancel: false
    property bool highVisMode: false
    property color normalColor: isDefault ? "#26a5de" : (isCancel ? "#de2926" : "#525252")
    property color activeColor: Qt.lighter(normalColor, 0.64)
    property color hoverColor: Qt.lighter(normalColor, 1.25)
    property color backgroundColorToUse: enabled ? normalColor : Qt.lighter("#525252", 0.8)
    property alias toolTip: toolTip
    property alias imageSource: image.source
    property bool hasImageSource: imageSource !== null && imageSource.toString() !== ""

    implicitHeight: highVisMode ? 35 : 25
    implicitWidth: contentItem.implicitWidth + (highVisMode ? 35 : 25)
    focusPolicy: Qt.StrongFocus
    font: theme.default_font

    MivoTheme { id: theme }

    // Space presses the focused button, before the window's shortcut (play).
    Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Space }
    // A held Space clicks once.
    Keys.onPressed: (event) => HeldKey.holdSpace(event)
    Keys.onReleased: (event) => HeldKey.holdSpace(event)

    MivoToolTip {
        id: toolTip
        delay: 500
        visible: control.hovered && text !== ""
    }

    // Keyboard focus (not only active focus) lights the button like a hover, so
    // the focused button of a dialog stands out.
    background: Rectangle {
        radius: 3
        color: control.enabled && (control.hovered || control.focus)
               ? (control.pressed ? control.activeColor : control.hoverColor)
               : control.backgroundColorToUse

        FocusHighlight {
            anchors.fill: parent
            visible: control.activeFocus
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            Image {
                id: image
                anchors.verticalCenter: parent.verticalCenter
                fillMode: Image.PreserveAspectFit
                visible: control.hasImageSource
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: control.enabled ? 1.0 : 0.3
                color: !control.enabled ? Qt.lighter("silver") : (control.down ? "silver" : "white")
            }
        }
    }
}
