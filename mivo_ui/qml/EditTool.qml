import QtQuick
import QtQuick.Layouts
import QtQuick.Window

// The frame of every edit tool window: a fixed-size, application-modal dialog
// on the theme's background with a spacer row at the top. Tools declare their
// content on top, bind their own size and title, and reach the theme through
// `theme`. The width is fixed when the window completes; the height follows
// `toolHeight`.
Window {
    id: window

    property bool isEdit: false
    property string eventId: ""
    property alias theme: toolTheme
    property alias topSpacer: topSpacer
    property alias windowHeight: window.height
    // The language numbers are read and written in: the desktop's.
    property var numberLocale: Qt.locale()

    signal inBarChanged()
    signal inBeatChanged()
    signal windowClosing()

    width: 360
    height: 300
    title: qsTr("Edit Tool")
    modality: Qt.ApplicationModal
    flags: Qt.Dialog

    onClosing: windowClosing()

    // The height a tool's content asks for (0: the height it was given). The
    // user cannot resize a tool; the window follows this instead, so a message
    // that makes room for itself grows it.
    property int toolHeight: 0
    property bool sized: false

    function holdHeight() {
        const wanted = toolHeight > 0 ? toolHeight : height
        // The limits open before the size changes: a window manager keeps a
        // window inside the limits it last read.
        minimumHeight = Math.min(minimumHeight, wanted)
        maximumHeight = Math.max(maximumHeight, wanted)
        height = wanted
        minimumHeight = wanted
        maximumHeight = wanted
    }

    onToolHeightChanged: if (sized) holdHeight()

    Component.onCompleted: {
        minimumWidth = width
        maximumWidth = width
        holdHeight()
        sized = true
    }

    MivoTheme { id: toolTheme }

    Rectangle {
        anchors.fill: parent
        color: toolTheme.default_bg_color
    }

    RowLayout {
        id: topSpacer
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: window.height * 0.1

        Rectangle {
            color: "transparent"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
