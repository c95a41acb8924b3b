import QtQuick
import QtQuick.Layouts
import QtQuick.Window

// The frame of every edit tool window: a fixed-size, application-modal dialog
// on the theme's background with a spacer row at the top. Tools declare their
// content on top, bind their own size and title, and reach the theme through
// `theme`. The size is fixed when the window completes.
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

    Component.onCompleted: {
        minimumWidth = width
        maximumWidth = width
        minimumHeight = height
        maximumHeight = height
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
