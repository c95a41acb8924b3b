import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "NumberText.js" as NumberText
import "HeldKey.js" as HeldKey

// The drop-down choice box. Keys: Up and Down move through the open list
// only (a closed box keeps its choice); Enter/Return adopts the list's row and
// emits activated() when open, enterPressed() when closed; Space opens the
// list, or adopts its row and closes it without activated(). Typed text (the
// characters typed within a second of each other) finds the first row that
// starts with it: the open list moves there, a closed box takes that row and
// emits activated(). activated() comes only from the user, never from a
// currentIndex set by code. The open list is a window of its own, so it may
// reach past the window that holds the box. It reads `theme` from the
// document that places it.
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
    property alias listWindow: listWindow
    property alias choiceList: listView
    property alias comboControl: box
    property int minimumPopupWidth: -1
    property bool isCompleted: false
    property var font: theme.default_font
    property color default_bg_color: "#1b1b1b"
    property color default_popup_bg_color: Qt.lighter("#1b1b1b", 1.8)
    // The rows are numbers or labels of numbers (bars, beats, channels): they
    // show in the desktop's digits, while displayText and the values stay as
    // the model gives them.
    property bool showsNumbers: false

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

    // The open list's rows.
    function _popupList() {
        return listView
    }

    // Puts the list window under the box, or above it where the screen has
    // more room there, as tall as its rows, maximumRows and the screen allow.
    function _placeListWindow() {
        const rows = Math.max(1, Math.min(box.count, listWindow.maximumRows))
        const rowHeight = box.count > 0 && listView.contentHeight > 0 ? listView.contentHeight / box.count : 40
        const wanted = rows * rowHeight + 2
        const width = Math.max(box.width, control.minimumPopupWidth)
        const corner = box.mapToGlobal(0, 0)
        const below = Screen.virtualY + Screen.height - (corner.y + box.height)
        const above = corner.y - Screen.virtualY
        listWindow.width = width
        if (wanted <= below || below >= above) {
            listWindow.height = Math.min(wanted, below)
            listWindow.y = corner.y + box.height
        } else {
            listWindow.height = Math.min(wanted, above)
            listWindow.y = corner.y - listWindow.height
        }
        listWindow.x = Math.max(Screen.virtualX, Math.min(corner.x, Screen.virtualX + Screen.width - width))
        // The rows are there for the keys before the window first draws.
        listView.forceLayout()
    }

    // A row's text as the box shows it.
    function shownText(text) {
        return showsNumbers ? NumberText.localeDigits(String(text), Qt.locale()) : text
    }

    // The first row whose text starts with `prefix` (letter case aside, and
    // the locale's digits typed as Latin ones); -1 for none.
    function rowStartingWith(prefix) {
        const wanted = NumberText.latinDigits(String(prefix).toLowerCase(), Qt.locale())
        for (let i = 0; i < box.count; ++i) {
            if (NumberText.latinDigits(String(box.textAt(i)).toLowerCase(), Qt.locale()).startsWith(wanted))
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

    // A key of text for the type-ahead: one character, no command modifier.
    function _isTyped(event) {
        return event.text.length === 1 && event.text > " "
               && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
    }

    // The keys the box acts on (below): while it has the focus they are its,
    // before the window's shortcuts (Space plays, "," and "." move by a bar).
    function _usesKey(event) {
        switch (event.key) {
        case Qt.Key_Enter:
        case Qt.Key_Return:
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Space:
            return true
        default:
            return _isTyped(event)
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

        Keys.onShortcutOverride: (event) => { event.accepted = control._usesKey(event) }
        Keys.onPressed: (event) => {
            const open = box.popup.visible
            const list = control._popupList()
            switch (event.key) {
            case Qt.Key_Enter:
            case Qt.Key_Return:
                if (HeldKey.repeated(event))
                    break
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
                if (HeldKey.repeated(event))
                    break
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
                if (control._isTyped(event)) {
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
            text: control.shownText(box.displayText)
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
                        return shown === undefined || shown === null ? "" : control.shownText(String(shown))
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

                    // The themed tip: the style's own would read the row as rich text.
                    MivoToolTip {
                        visible: rowLabel.truncated && rowMouse.containsMouse
                        delay: 1000
                        timeout: 5000
                        text: rowLabel.text
                    }
                }
            }
        }

        // The list itself shows in listWindow: a popup cannot leave the window
        // that holds the box, and the tool windows are too small for a useful
        // list. The popup keeps the box's own rules: Escape, a press elsewhere
        // in the window and the box losing focus close it. It is a deferred
        // property of the ComboBox: it carries no id and no binding reads it
        // while the box is built, else the style's own popup is built as well
        // and the two share (and steal) the row items.
        popup: Popup {
            objectName: "popup"

            width: 0
            height: 0
            padding: 0
            background: null
            contentItem: Item {
            }

            // A list that opens starts a new search.
            onAboutToShow: {
                typeAhead.stop()
                control._placeListWindow()
                listView.currentIndex = box.currentIndex
                listView.positionViewAtIndex(Math.max(0, box.currentIndex), ListView.Contain)
                listWindow.visible = true
            }
            onAboutToHide: listWindow.visible = false
        }
    }

    // The list stays where it was put: it closes when the window that holds
    // the box moves or goes to the background.
    Connections {
        target: listWindow.visible ? control.Window.window : null
        function onXChanged() { box.popup.close() }
        function onYChanged() { box.popup.close() }
        function onActiveChanged() {
            if (!control.Window.active)
                box.popup.close()
        }
    }

    // A window of its own under the box, in screen coordinates, so the list
    // may reach past the bottom of a small window. It never takes the focus:
    // the keys stay with the box.
    Window {
        id: listWindow
        objectName: "listWindow"

        // The number of rows the list shows before it scrolls.
        readonly property int maximumRows: 10

        transientParent: control.Window.window
        flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
        color: control.default_bg_color

        ListView {
            id: listView
            objectName: "list"
            // Sized from the window's own size: its content item follows
            // that only once the window shows.
            x: 1
            y: 1
            width: listWindow.width - 2
            height: listWindow.height - 2
            clip: true
            model: box.delegateModel
            currentIndex: box.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: CustomScrollBar {
            }
        }
    }
}
