import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A caption over a recessed text field. Every user edit of the field emits
// the control's `textChanged`, so one handler on the control sees each edit.
Item {
    id: control

    property alias text: caption.text
    property alias value: input.text
    property alias theme: controlTheme
    property alias hasFocus: control.focus
    property alias field: input.field
    property int spacing: 5
    property int fontSize: 16

    implicitHeight: caption.height + spacing + input.height
    implicitWidth: caption.implicitWidth + input.implicitWidth

    onFocusChanged: {
        if (focus)
            input.forceActiveFocus()
    }

    MivoTheme { id: controlTheme }

    Label {
        id: caption
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTr("Label")
        textFormat: Text.PlainText
        color: controlTheme.default_text_color
        font.pixelSize: control.fontSize
    }

    RecessedTextInput {
        id: input
        objectName: "input"
        anchors.top: caption.bottom
        anchors.topMargin: control.spacing
        anchors.left: parent.left
        anchors.right: parent.right
        onTextEdited: control.textChanged()
    }
}
