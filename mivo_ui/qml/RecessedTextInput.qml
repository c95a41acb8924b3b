import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// The themed single-line text field that looks pressed into the surface.
// Focus on the field selects all its text and shows its start; a right click opens a
// Copy / Cut / Paste menu at the field's top-left corner.
Rectangle {
    id: control

    property alias text: field.text
    property alias textColor: field.color
    property alias editable: field.enabled
    property alias horizontalAlignment: field.horizontalAlignment
    property alias textIndent: field.anchors.leftMargin
    property alias font: field.font
    property alias field: field
    property alias backgroundColor: background.color
    property alias rectHeight: control.implicitHeight
    // A field of numbers: it reads left to right as the window does, a minus
    // sign first also in digits of Arabic script (FieldDirection).
    property bool number: false

    signal editingFinished()
    signal textEdited()

    function forceActiveFocus() {
        field.forceActiveFocus()
    }

    clip: true
    implicitHeight: field.implicitHeight + 6
    implicitWidth: field.implicitWidth

    onFocusChanged: {
        if (focus)
            field.forceActiveFocus()
    }

    MivoTheme { id: theme }

    Rectangle {
        id: background
        anchors.fill: parent
        color: field.enabled ? Qt.lighter(theme.default_bg_color, 1.25)
                             : Qt.lighter(Qt.lighter(theme.default_bg_color, 1.25), 0.8)

        RecessedBevel {
        }

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: theme.default_selected_color_intense
            opacity: 0.7
            visible: field.activeFocus
        }
    }

    TextInput {
        id: field
        objectName: "field"

        anchors.fill: parent
        anchors.leftMargin: 5
        color: enabled ? theme.default_text_color : Qt.lighter(theme.default_text_color, 0.8)
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        font: theme.default_font
        selectionColor: theme.default_selected_color_intense
        activeFocusOnTab: true

        Component.onCompleted: {
            if (control.number)
                FieldDirection.leftToRight(field)
        }

        // All of it selected, its start in view: a long name is read from its
        // beginning, not cut to its end.
        onActiveFocusChanged: {
            if (activeFocus)
                select(length, 0)
        }
        onEditingFinished: control.editingFinished()
        onTextEdited: control.textEdited()

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            cursorShape: Qt.IBeamCursor
            onClicked: contextMenu.open()
        }

        MivoCustomMenu {
            id: contextMenu
            objectName: "contextMenu"

            Action {
                text: "Copy"
                enabled: field.selectedText !== ""
                onTriggered: field.copy()
            }
            Action {
                text: "Cut"
                enabled: field.selectedText !== ""
                onTriggered: field.cut()
            }
            Action {
                text: "Paste"
                onTriggered: field.paste()
            }
        }
    }
}
