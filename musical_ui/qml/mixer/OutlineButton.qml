import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A small outlined toggle face (the mixer's "M" and "S"). It does not toggle
// itself: its owner binds `checked` and acts on `clicked()`. Tab reaches it and
// Space presses it, as a click does.
Rectangle {
    id: control

    property string text: "M"
    property bool makeSquare: true
    property int textPadding: 2
    property bool checked: false
    property string toolTipText: ""
    property color uncheckedColor: "#333333"
    property color controlColor: "#26a5de"
    property color activeColor: enabled && checked ? controlColor : uncheckedColor
    property color activeFillColor: !enabled ? "#333333" : (checked ? checkedFillColor : uncheckedFillColor)
    property color uncheckedFillColor: theme.default_bg_color
    property color checkedFillColor: Qt.darker(controlColor, 4)
    property color activeFontColor: !enabled ? "dimgray" : (checked ? checkedFontColor : uncheckedFontColor)
    property color checkedFontColor: activeColor
    property color uncheckedFontColor: "gray"
    property bool hovered: false

    signal clicked()

    readonly property real _squareSide: Math.max(label.implicitWidth, label.implicitHeight) + 2 * textPadding
    readonly property bool _lit: hovered && enabled

    implicitWidth: makeSquare ? _squareSide : label.implicitWidth + 2 * textPadding
    implicitHeight: makeSquare ? _squareSide : label.implicitHeight + 2 * textPadding
    width: implicitWidth
    height: implicitHeight
    color: _lit ? Qt.lighter(activeFillColor, 1.25) : activeFillColor
    border.width: 1
    border.color: _lit ? Qt.lighter(activeColor, 1.5) : activeColor
    radius: 4
    antialiasing: true
    activeFocusOnTab: enabled

    // Space is the focused button's, before the window's shortcut (play).
    Keys.onShortcutOverride: (event) => { event.accepted = event.key === Qt.Key_Space }
    Keys.onSpacePressed: (event) => { if (!HeldKey.repeated(event)) control.clicked() }

    MivoTheme { id: theme }

    FocusHighlight {
        objectName: "focusHighlight"
        anchors.fill: parent
        visible: control.activeFocus
    }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, control.width)
        text: control.text
        textFormat: Text.PlainText
        font: theme.default_font
        color: control._lit ? Qt.lighter(control.activeFontColor, 1.5) : control.activeFontColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }

    MouseArea {
        id: mouseArea
        objectName: "outlineButtonMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: control.hovered = containsMouse
        onClicked: control.clicked()
    }

    LazyToolTip {
        target: control
        shown: control.hovered && control.toolTipText !== ""
        text: control.toolTipText
    }
}
