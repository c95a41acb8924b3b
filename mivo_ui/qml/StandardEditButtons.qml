import QtQuick
import QtQuick.Layouts
import "HeldKey.js" as HeldKey

// Cancel and OK at the right of a tool window. Escape reaching the item
// cancels; Return reaching it confirms, except on a focused Cancel button,
// where it cancels as the focus says.
Item {
    id: buttons

    property alias cancelButton: cancelButton
    property alias okButton: okButton

    signal okayClicked()
    signal cancelClicked()

    implicitWidth: row.implicitWidth
    implicitHeight: cancelButton.implicitHeight

    Keys.onEscapePressed: (event) => {
        if (HeldKey.repeated(event))
            return
        buttons.cancelClicked()
        event.accepted = true
    }
    Keys.onReturnPressed: (event) => {
        if (HeldKey.repeated(event))
            return
        buttons.okayClicked()
        event.accepted = true
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 20

        Rectangle {
            color: "transparent"
            Layout.fillWidth: true
        }

        FlatButton {
            id: cancelButton
            objectName: "cancelButton"
            text: qsTr("Cancel")
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: 80
            onClicked: buttons.cancelClicked()
            Keys.onReturnPressed: (event) => {
                if (HeldKey.repeated(event))
                    return
                buttons.cancelClicked()
                event.accepted = true
            }

            FocusHighlight {
                anchors.fill: parent
                visible: cancelButton.activeFocus
            }
        }

        FlatButton {
            id: okButton
            objectName: "okButton"
            text: qsTr("OK")
            isDefault: true
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: cancelButton.width
            onClicked: buttons.okayClicked()

            FocusHighlight {
                anchors.fill: parent
                visible: okButton.activeFocus
            }
        }
    }
}
