import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "HeldKey.js" as HeldKey

// The small image-over-caption tool button of the edit bar. Pressing moves the
// button onto its drop shadow. It takes focus from the Tab key only, and Return
// on the focused button clicks it like the mouse does.
// It reads `theme` from the document that places it.
Item {
    id: baseControl

    property int offsetSize: 2
    property alias text: caption.text
    property alias imageSource: image.source
    property alias imageWidth: image.width
    property alias imageHeight: image.height
    property alias imageSourceSize: image.sourceSize
    property bool showImage: true
    property bool hasImageSource: imageSource !== null && imageSource.toString() !== ""
    property alias toolTip: toolTip

    signal clicked()

    width: 64
    height: showImage && hasImageSource ? 42 : 42 - 24

    Button {
        id: control
        objectName: "graphicButtonControl"

        x: pressed ? baseControl.offsetSize : 0
        y: pressed ? baseControl.offsetSize : 0
        width: baseControl.width
        height: baseControl.height
        focusPolicy: Qt.TabFocus

        onClicked: baseControl.clicked()
        // Space presses the focused button, before the window's shortcut (play).
        Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Space }
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) baseControl.clicked() }
        // A held Space clicks once.
        Keys.onPressed: (event) => HeldKey.holdSpace(event)
        Keys.onReleased: (event) => HeldKey.holdSpace(event)

        MivoToolTip {
            id: toolTip
            delay: 500
            visible: control.hovered && text !== ""
        }

        contentItem: ColumnLayout {
            spacing: 0

            Image {
                id: image
                visible: baseControl.hasImageSource && baseControl.showImage
                Layout.preferredWidth: 18
                Layout.preferredHeight: visible ? 18 : 0
                Layout.alignment: Qt.AlignHCenter
                fillMode: Image.PreserveAspectFit
                smooth: true
                clip: true
                opacity: baseControl.enabled ? 1.0 : 0.3
            }

            Text {
                id: caption
                textFormat: Text.PlainText
                font.pixelSize: 9
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
                Layout.fillHeight: image.visible
                color: !baseControl.enabled ? "#666666" : (control.hovered ? "white" : "silver")
            }
        }

        background: Rectangle {
            color: !baseControl.enabled ? Qt.lighter(theme.default_bg_color, 1.35)
                 : (control.pressed || control.hovered) ? Qt.lighter(theme.default_bg_color, 1.3)
                 : theme.default_bg_color

            FocusHighlight {
                anchors.fill: parent
                visible: control.activeFocus
            }

            BasicBevel {
                bevel_width: 1
            }
        }
    }

    // Qt's software renderer draws no shader effect: there the shadow would
    // only add items that every frame walks past.
    Loader {
        z: -1
        anchors.fill: control
        active: baseControl.GraphicsInfo.api !== GraphicsInfo.Software
                && baseControl.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: DropShadow {
            source: control
            transparentBorder: true
            horizontalOffset: control.pressed ? 0 : baseControl.offsetSize
            verticalOffset: control.pressed ? 0 : baseControl.offsetSize
            radius: 8.0
            spread: 0.0
            samples: 16
            color: "#66000000"
        }
    }
}
