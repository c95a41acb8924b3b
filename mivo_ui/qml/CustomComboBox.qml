import QtQuick
import QtQuick.Controls

// The drop-down choice box. Keys: Up and Down move through the open list
// only (a closed box keeps its choice); Enter/Return adopts the list's row and
// emits activated() when open, enterPressed() when closed; Space opens the
// list, or adopts its row and closes it without activated(). Typed text (the
// characters typed within a second of each other) finds the first row that
// starts with it: the open list moves there, a closed box takes that row and
// emits activated(). activated() comes only from the user, never from a
// currentIndex set by code. The popup stays inside the window. It reads
// `theme` from the document that places it.
Item {
    id: control

    property alias currentValue: box.currentValue
    property alias currentIndex: box.currentIndex
    property alias count: box.count
    property alias textRole: box.textRole
    property alias valueRole: box.valueRole
    property alias model: box.model
    property alias displayText: box.displayText
    property alias delegate: box.delegate
    property alias mainLabel: label
    property alias choices: box.popup
    property alias comboControl: box
    property int minimumPopupWidth: -1
    property bool isCompleted: false
    property var font: theme.default_font
    property color default_bg_color: "#1b1b1b"
    property color default_popup_bg_color: Qt.lighter("#1b1b1b", 1.8)

    signal activated(int index)
    signal enterPressed()

    function valueAt(index: int): int {
        const number = Math.trunc(Number(box.valueAt(index)))
        return isFinite(number) ? number : 0
    }

    // Row values may be numbers or text (ids); a number and its decimal text
    // count as equal, other text is compared as it is.
    function indexOfValue(value) {
        for (let i = 0; i < box.count; ++i) {
            const rowValue = box.valueAt(i)
            if (rowValue === value)
                return i
            const comparable = (typeof rowValue === "number" || typeof rowValue === "string")
                               && (typeof value === "number" || typeof value === "string")
            if (comparable && String(rowValue) === String(value))
                return i
        }
        return -1
    }

    // The text of one row from its delegate's `modelData` and `model`. In a
    // delegate of a C++ model with several roles `modelData` is undefined, so
    // callers pass what `typeof` finds there.
    function rowText(data, rowModel) {
        if (box.textRole === "")
            return data
        if (data !== undefined && data !== null) {
            if (Array.isArray(data))
                return data[box.textRole]
            if (typeof data === "string")
                return data
            return data[box.textRole]
        }
        if (rowModel !== undefined && rowModel !== null)
            return rowModel[box.textRole]
        return qsTr("Undefined")
    }

    // Where the popup goes relative to the box: below it, moved up just far
    // enough to end at the window's bottom edge.
    function popupY(popupHeight) {
        const overlay = box.Overlay.overlay
        if (!overlay)
            return box.height
        const bottom = box.mapToItem(overlay, 0, box.height).y
        return box.height - Math.max(0, bottom + popupHeight - overlay.height)
    }

    // The popup's list. The popup and its parts are deferred properties of
    // the ComboBox: they carry no ids and no binding reads them while the box
    // is built, else the style's own popup is built as well and the two share
    // (and steal) the row items.
    function _popupList() {
        return box.popup.contentItem
    }

    // The first row whose text starts with `prefix` (letter case aside); -1 for none.
    function rowStartingWith(prefix) {
        const wanted = String(prefix).toLowerCase()
        for (let i = 0; i < box.count; ++i) {
            if (String(box.textAt(i)).toLowerCase().startsWith(wanted))
                return i
        }
        return -1
    }

    function _typeAhead(text) {
        typeAhead.typed = typeAhead.running ? typeAhead.typed + text : text
        typeAhead.restart()
        const row = rowStartingWith(typeAhead.typed)
        if (row < 0)
            return
        if (box.popup.visible) {
            const list = _popupList()
            list.currentIndex = row
            list.positionViewAtIndex(row, ListView.Contain)
            box.arrowSelection = true
        } else if (row !== box.currentIndex) {
            box.currentIndex = row
            control.activated(row)
        }
    }

    function _adoptListRow() {
        const list = _popupList()
        if (list.currentIndex !== -1 && list.currentIndex !== box.currentIndex)
            box.currentIndex = list.currentIndex
    }

    implicitWidth: box.implicitWidth
    implicitHeight: box.implicitHeight

    Component.onCompleted: isCompleted = true

    // What was typed so far; it starts again a second after the last key.
    Timer {
        id: typeAhead
        property string typed: ""
        interval: 1000
    }

    ComboBox {
        id: box
        objectName: "comboBox"

        // True while the list's row was last moved by Up or Down; the mouse
        // entering a row clears it, so hover colours return.
        property bool arrowSelection: false

        anchors.fill: parent
        font: control.font
        enabled: control.enabled
        implicitHeight: 30

        Keys.onPressed: (event) => {
            const open = box.popup.visible
            const list = control._popupList()
            switch (event.key) {
            case Qt.Key_Enter:
            case Qt.Key_Return:
                if (open) {
                    control._adoptListRow()
                    control.activated(box.currentIndex)
                    box.popup.close()
                } else {
                    control.enterPressed()
                }
                event.accepted = true
                break
            case Qt.Key_Up:
                if (open) {
                    list.currentIndex = Math.max(0, list.currentIndex - 1)
                    box.arrowSelection = true
                }
                event.accepted = true
                break
            case Qt.Key_Down:
                if (open) {
                    list.currentIndex = Math.min(list.count - 1, list.currentIndex + 1)
                    box.arrowSelection = true
                }
                event.accepted = true
                break
            case Qt.Key_Space:
                if (open) {
                    control._adoptListRow()
                    box.popup.close()
                } else {
                    box.popup.open()
                }
                event.accepted = true
                break
            default:
                // The list's row, not the box's highlight, is what Return takes.
                if (event.text.length === 1 && event.text > " "
                        && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
                    control._typeAhead(event.text)
                    event.accepted = true
                }
                break
            }
        }
        // The ComboBox acts on these keys' releases too; they are all ours.
        Keys.onReleased: (event) => {
            switch (event.key) {
            case Qt.Key_Enter:
            case Qt.Key_Return:
            case Qt.Key_Up:
            case Qt.Key_Down:
            case Qt.Key_Space:
                event.accepted = true
                break
            }
        }

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: theme.default_selected_color_intense
            opacity: 0.7
            visible: box.activeFocus
        }

        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 40
            radius: 0
            color: !box.enabled ? Qt.lighter("#525252", 0.5)
                 : box.pressed ? Qt.lighter(control.default_bg_color, 0.8)
                 : box.hovered ? Qt.lighter(control.default_bg_color, 1.3)
                 : control.default_bg_color

            BasicBevel {
            }
        }

        contentItem: Item {
        }

        Text {
            id: label
            objectName: "mainLabel"
            x: 8
            height: box.height
            // 12 is the indicator's width (reading box.indicator here would build the
            // style's own indicator too).
            width: box.width - 12 - 15
            text: box.displayText
            textFormat: Text.PlainText
            font: control.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: !box.enabled ? "gray" : (box.pressed ? "silver" : "white")
        }

        indicator: Canvas {
            objectName: "indicator"
            x: box.width - width - box.rightPadding
            y: box.topPadding + (box.availableHeight - height) / 2
            width: 12
            height: 8
            contextType: "2d"

            // Repaint in the colour of the box's new state.
            readonly property bool boxPressed: box.pressed
            readonly property bool boxEnabled: box.enabled
            onBoxPressedChanged: requestPaint()
            onBoxEnabledChanged: requestPaint()

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fillStyle = !box.enabled ? "gray" : (box.pressed ? "silver" : "white")
                ctx.fill()
            }
        }

        delegate: ItemDelegate {
            id: row

            width: ListView.view ? ListView.view.width : implicitWidth
            implicitHeight: 40
            highlighted: ListView.isCurrentItem
            padding: 0
            background: null
            contentItem: Item {
            }

            Rectangle {
                objectName: "rowBackground"
                anchors.fill: parent
                color: row.highlighted || (rowMouse.containsMouse && !box.arrowSelection)
                       ? Qt.lighter(control.default_popup_bg_color, 1.3)
                       : control.default_popup_bg_color

                Text {
                    id: rowLabel
                    objectName: "rowText"
                    x: 5
                    width: parent.width - 10
                    height: parent.height
                    text: {
                        const shown = control.rowText(typeof modelData === "undefined" ? undefined : modelData,
                                                      typeof model === "undefined" ? undefined : model)
                        return shown === undefined || shown === null ? "" : String(shown)
                    }
                    textFormat: Text.PlainText
                    color: "white"
                    font: control.font
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }

                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    // Hover only lights the row; the list's row stays where
                    // the keys put it, also when the popup opens under a
                    // resting mouse.
                    onEntered: box.arrowSelection = false
                    onClicked: {
                        box.currentIndex = index
                        control.activated(box.currentIndex)
                        box.popup.close()
                    }

                    ToolTip.visible: rowLabel.truncated && containsMouse
                    ToolTip.text: rowLabel.text
                    ToolTip.delay: 1000
                    ToolTip.timeout: 5000
                }
            }
        }

        popup: Popup {
            objectName: "popup"

            readonly property real windowHeight: box.Overlay.overlay ? box.Overlay.overlay.height
                                                 : (box.Window.window ? box.Window.window.height : Infinity)

            width: Math.max(box.width, control.minimumPopupWidth)
            height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, windowHeight)
            y: visible ? control.popupY(height) : box.height
            padding: 1

            // A list that opens starts a new search.
            onAboutToShow: {
                typeAhead.stop()
                contentItem.currentIndex = box.currentIndex
            }

            background: Rectangle {
                color: control.default_bg_color
                border.width: 0
            }

            contentItem: ListView {
                objectName: "list"
                clip: true
                implicitHeight: contentHeight
                // Kept while hidden: swapping it in on opening would reset
                // the row set when the popup is about to show.
                model: box.delegateModel
                currentIndex: box.highlightedIndex
                highlightMoveDuration: 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: CustomScrollBar {
                }
            }
        }
    }
}
