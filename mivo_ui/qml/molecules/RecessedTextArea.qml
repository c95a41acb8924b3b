import QtQuick
import com.quillmere.mivo_ui

// The multi-line counterpart of RecessedTextInput: a recessed, clipped text
// area whose text is all selected each time it gains the focus.
Rectangle {
    id: control

    property alias text: editor.text
    property alias editable: editor.enabled
    property alias horizontalAlignment: editor.horizontalAlignment
    property alias textIndent: editor.anchors.leftMargin

    signal editingFinished()
    signal textEdited()

    function forceActiveFocus() {
        editor.forceActiveFocus()
    }

    implicitWidth: editor.implicitWidth
    implicitHeight: editor.implicitHeight

    MivoTheme { id: theme }

    Rectangle {
        anchors.fill: parent
        color: Qt.lighter(theme.default_bg_color, 1.25)

        RecessedBevel {
        }
    }

    TextEdit {
        id: editor
        objectName: "editor"

        anchors.fill: parent
        anchors.leftMargin: 0
        color: theme.default_text_color
        verticalAlignment: TextEdit.AlignTop
        selectByMouse: true
        font: theme.default_font
        textFormat: TextEdit.PlainText
        clip: true
        focus: true

        // TextEdit reports no user edits of its own; a change while the
        // editor holds the focus is the user's typing (or paste).
        onTextChanged: {
            if (activeFocus)
                control.textEdited()
        }
        onEditingFinished: control.editingFinished()
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
        }
    }
}
