import QtQuick

// The blue wash over a control that has keyboard focus. It has no size of its
// own: users fill their control with it and show it while the control has
// active focus.
Item {
    MivoTheme { id: theme }

    Rectangle {
        anchors.fill: parent
        color: theme.default_selected_color_intense
        border.color: "transparent"
        border.width: 1
        opacity: 0.7
    }
}
