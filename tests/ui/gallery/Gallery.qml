import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// A window with one of each widget, in the states worth looking at: focus,
// toggled, disabled, an open menu and a shown tool tip.
Window {
    id: window
    width: 900
    height: 620
    visible: true
    color: theme.default_bg_color
    title: "Widget gallery"

    MivoTheme { id: theme }

    component Caption: Text {
        color: theme.default_text_header_color
        font: theme.small_font
    }

    GridLayout {
        x: 20
        y: 20
        columns: 2
        columnSpacing: 30
        rowSpacing: 18

        Caption { text: "FlatButton" }
        Row {
            spacing: 8
            FlatButton { text: "OK"; isDefault: true }
            FlatButton { text: "Cancel"; isCancel: true }
            FlatButton { id: focusedButton; text: "Select All" }
            FlatButton { text: "Disabled"; enabled: false }
            FlatButton { text: "Fade"; highVisMode: true; imageSource: "qrc:/images/arrow_drop_down.svg" }
        }

        Caption { text: "GraphicButton" }
        Row {
            spacing: 10
            GraphicButton { text: "Marker"; imageSource: "qrc:/images/info_icon.svg" }
            GraphicButton { text: "Delete"; imageSource: "qrc:/images/error_icon.svg"; enabled: false }
            GraphicButton { text: "Undo"; width: 42 }
            GraphicButton { text: "Redo"; width: 42 }
        }

        Caption { text: "BubbleButtonBar" }
        BubbleButtonBar {
            pad: 4
            BubbleButton { imageSource: "qrc:/images/info_icon.svg" }
            BubbleButton { imageSource: "qrc:/images/warning_icon.svg"; toggled: true; colorToggledOn: true }
            BubbleButton { imageSource: "qrc:/images/info_icon.svg"; radiant: true }
            BubbleButton { imageSource: "qrc:/images/error_icon.svg"; showDownChevron: true; showText: true; text: "Fade" }
            BubbleButton { imageSource: "qrc:/images/info_icon.svg"; enabled: false }
        }

        Caption { text: "CustomTabBar" }
        CustomTabBar {
            Layout.preferredWidth: 520
            currentIndex: 1
            CustomTabButton { text: "Playlist"; source: "qrc:/images/info_icon.svg" }
            CustomTabButton { text: "Markers"; source: "qrc:/images/warning_icon.svg" }
            CustomTabButton { text: "Events"; source: "qrc:/images/error_icon.svg"; enabled: false }
        }

        Caption { text: "ModeTabButton" }
        TabBar {
            background: Item {}
            ModeTabButton { text: "Music Edit"; font: theme.default_font }
            ModeTabButton { text: "Score"; font: theme.default_font }
        }

        Caption { text: "Sliders and dial" }
        Row {
            spacing: 20
            MivoCustomSlider { width: 200; value: 0.7; anchors.verticalCenter: parent.verticalCenter }
            MivoCustomVolumeSlider { id: volume; width: 200; value: 0.5; anchors.verticalCenter: parent.verticalCenter }
            MivoCustomDial { value: -0.5; anchors.verticalCenter: parent.verticalCenter }
            MivoCustomDial { value: 0.0; anchors.verticalCenter: parent.verticalCenter }
        }

        Caption { text: "RecessedTextInput" }
        Row {
            spacing: 20
            RecessedTextInput { width: 220; text: "Verse two" }
            RecessedTextInput { width: 220; text: "Read only"; editable: false }
        }

        Caption { text: "Bevels and list" }
        Row {
            spacing: 24
            Rectangle {
                width: 90; height: 50
                color: theme.default_bg_color_popup
                BasicBevel {}
            }
            Rectangle {
                width: 90; height: 50
                color: theme.default_bg_color_popup
                RecessedBevel {}
            }
            ListView {
                width: 180; height: 90
                clip: true
                model: 20
                delegate: Text {
                    text: "Song " + (index + 1)
                    color: theme.default_text_color
                    font: theme.default_font
                }
                ScrollBar.vertical: CustomScrollBar {}
            }
        }
    }

    Item {
        x: 620
        y: 300
        width: 10
        height: 10

        MivoCustomMenu {
            id: menu
            Action { text: "Save"; shortcut: "Ctrl+S" }
            Action { text: "Undo"; shortcut: "Ctrl+Z"; enabled: false }
            MivoCustomMenuSeparator {}
            MivoCustomMenu {
                title: "View"
                Action { text: "Zoom In" }
            }
        }
    }

    Item {
        x: 620
        y: 500
        width: 10
        height: 10

        CustomContextMenu {
            id: fadeMenu
            Action { text: "Fade 3 s" }
            Action { text: "Fade 10 s" }
        }
    }

    MivoToolTip {
        parent: volume
        y: -height - 4
        text: "Value: -17.3 dB"
        visible: true
    }

    Component.onCompleted: {
        focusedButton.forceActiveFocus()
        menu.open()
        fadeMenu.open()
    }
}
