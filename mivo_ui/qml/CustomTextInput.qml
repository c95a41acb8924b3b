import QtQuick

// A plain white text box with black text; the field of CustomSpinBox.
Rectangle {
    id: control

    property alias text: editor.text
    property alias editable: editor.enabled
    property alias horizontalAlignment: editor.horizontalAlignment

    signal editingFinished()

    color: "white"
    height: 25

    TextEdit {
        id: editor
        objectName: "editor"

        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        color: "black"
        verticalAlignment: TextEdit.AlignVCenter
        selectByMouse: true
        textFormat: TextEdit.PlainText
        onEditingFinished: control.editingFinished()
    }
}
