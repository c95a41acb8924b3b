import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// A black, shadowed strip that holds bubble buttons side by side, 1 pixel apart.
// Its size is the row's plus `pad`; the black border lies outside that.
Item {
    id: control

    default property alias contents: row.data
    property int shadowOffsetSize: 2
    property int pad: 0
    property int borderSize: 1

    implicitWidth: row.implicitWidth + pad
    implicitHeight: row.implicitHeight + pad

    Rectangle {
        id: frame
        objectName: "frame"
        x: control.pad / 2
        y: control.pad / 2
        width: row.implicitWidth + 2 * control.borderSize
        height: row.implicitHeight + 2 * control.borderSize
        color: "black"
        border.color: "black"
        border.width: control.borderSize

        RowLayout {
            id: row
            x: control.borderSize
            y: control.borderSize
            spacing: 1
        }
    }

    // Qt's software renderer draws no shader effect: there the shadow would
    // only add items that every frame walks past.
    Loader {
        z: -5
        anchors.fill: frame
        active: control.GraphicsInfo.api !== GraphicsInfo.Software
                && control.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: DropShadow {
            source: frame
            transparentBorder: true
            horizontalOffset: control.shadowOffsetSize
            verticalOffset: control.shadowOffsetSize
            radius: 8.0
            spread: 0.0
            samples: 32
            color: "#44000000"
        }
    }
}
