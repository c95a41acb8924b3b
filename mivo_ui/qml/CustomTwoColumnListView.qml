import QtQuick
import QtQuick.Controls

// A list of rows with two texts side by side (roles `first` and `second`) and
// a selection bar that glides to the current row. It starts with no current
// row; Up and Down move it without wrapping, a click picks a row. It reads
// `theme` from the document that places it.
ListView {
    id: list

    property int rowHeight: 30
    property var colWidths: [width / 2, width / 2]
    property var leftSpacerWidth: 10
    // Controls' focus policy for a plain view: strong focus (Tab and click).
    property int focusPolicy: Qt.StrongFocus
    property bool _completed: false

    // A row's role value; arrays of objects carry it in modelData.
    function roleText(rowModel, rowData, role) {
        if (rowModel !== undefined && rowModel !== null && rowModel[role] !== undefined)
            return rowModel[role]
        if (rowData !== undefined && rowData !== null && rowData[role] !== undefined)
            return rowData[role]
        return ""
    }

    clip: true
    activeFocusOnTab: (focusPolicy & Qt.TabFocus) !== 0
    headerPositioning: ListView.OverlayHeader
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    currentIndex: -1
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false

    // A ListView makes row 0 current when it gets a model later; this list's
    // users expect no row until the user or they choose one. A current row
    // declared with the model at creation stays.
    Component.onCompleted: _completed = true
    onModelChanged: {
        if (_completed)
            currentIndex = -1
    }

    Keys.onUpPressed: (event) => {
        if (currentIndex > 0)
            currentIndex = currentIndex - 1
        event.accepted = true
    }
    Keys.onDownPressed: (event) => {
        if (currentIndex < count - 1)
            currentIndex = currentIndex + 1
        event.accepted = true
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        z: -5
        color: Qt.lighter(theme.default_bg_color, 1.25)
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: theme.default_selected_color_intense
        opacity: 0.7
        visible: list.activeFocus
    }

    ScrollBar.vertical: CustomScrollBar {
    }

    highlight: Rectangle {
        objectName: "highlightBar"
        width: list.currentItem ? list.currentItem.width : 0
        height: list.currentItem ? list.currentItem.height : 0
        y: list.currentItem ? list.currentItem.y : 0
        color: theme.default_selected_color

        Behavior on y {
            SmoothedAnimation {
                duration: 250
                velocity: -1
            }
        }
    }

    delegate: Item {
        id: row

        width: parent ? parent.width : 125
        height: list.rowHeight

        FocusHighlight {
            anchors.fill: parent
            visible: list.activeFocus && row.ListView.isCurrentItem
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onClicked: {
                list.currentIndex = index
                list.forceActiveFocus()
            }
        }

        Row {
            height: list.rowHeight

            Rectangle {
                width: list.leftSpacerWidth
                height: 20
                color: "transparent"
            }

            Text {
                objectName: "firstText"
                width: list.colWidths[0]
                height: list.rowHeight
                text: list.roleText(typeof model === "undefined" ? undefined : model,
                                    typeof modelData === "undefined" ? undefined : modelData, "first")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font: theme.default_font
                color: row.ListView.isCurrentItem ? "white" : theme.default_text_color
            }

            Text {
                objectName: "secondText"
                width: list.colWidths[1]
                height: list.rowHeight
                text: list.roleText(typeof model === "undefined" ? undefined : model,
                                    typeof modelData === "undefined" ? undefined : modelData, "second")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font: theme.default_font
                color: row.ListView.isCurrentItem ? "white" : theme.default_text_color
            }
        }
    }
}
