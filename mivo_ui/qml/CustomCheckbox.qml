import QtQuick
import QtQuick.Controls
import "HeldKey.js" as HeldKey

// The themed check box: a 22 x 22 box that turns steel blue with a white
// check mark when checked. Users set `checkboxTextStr`, not `text`: the label
// is drawn as rich text in `checkboxTextColor`, with the caller's text escaped
// first so that markup in it shows as written and never loads anything.
CheckBox {
    id: control

    property string checkboxTextStr: ""
    property string checkboxTextColor: theme.default_text_color

    function escapeHtml(raw) {
        return String(raw).replace(/&/g, "&amp;")
                          .replace(/</g, "&lt;")
                          .replace(/>/g, "&gt;")
                          .replace(/"/g, "&quot;")
                          .replace(/'/g, "&#39;")
    }

    text: "<font color='" + escapeHtml(checkboxTextColor) + "'>" + escapeHtml(checkboxTextStr) + "</font>"
    font: theme.default_font

    MivoTheme { id: theme }

    // A held Space toggles once.
    Keys.onPressed: (event) => HeldKey.holdSpace(event)
    Keys.onReleased: (event) => HeldKey.holdSpace(event)

    FocusHighlight {
        anchors.fill: parent
        z: -10000
        visible: control.activeFocus
    }

    indicator: Item {
        implicitWidth: 22
        implicitHeight: 22
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2

        Rectangle {
            objectName: "indicatorBox"
            width: 22
            height: 22
            radius: 3
            color: control.checked ? "steelblue" : "white"
            border.width: 2
            border.color: control.activeFocus ? "steelblue" : "transparent"

            Canvas {
                objectName: "checkMark"
                anchors.centerIn: parent
                width: 22
                height: 22
                visible: control.checked
                onVisibleChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.clearRect(0, 0, width, height)
                    ctx.strokeStyle = "white"
                    ctx.lineWidth = 2
                    ctx.beginPath()
                    ctx.moveTo(0.2 * width, 0.5 * height)
                    ctx.lineTo(0.4 * width, 0.7 * height)
                    ctx.lineTo(0.8 * width, 0.3 * height)
                    ctx.stroke()
                }
            }
        }
    }

    contentItem: Text {
        objectName: "label"
        leftPadding: control.indicator ? control.indicator.width + control.spacing : 0
        text: control.text
        textFormat: Text.RichText
        font: control.font
        verticalAlignment: Text.AlignVCenter
    }
}
