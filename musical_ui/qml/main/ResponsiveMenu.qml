import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qt.labs.platform as Labs
import Qt5Compat.GraphicalEffects
import com.quillmere.mivo_ui

// The main window's only menu: an icon in the top-left corner that opens the
// application's commands. Its actions also carry the window-wide shortcuts,
// which work while their entry is enabled, whether or not the menu is open.
Item {
    id: root

    property var imageSource: "qrc:/images/responsive_menu"
    property var imageSize: Qt.size(20, 20)
    property var imageColor: "#D3D3D3"
    property var rootWindow: parent
    property alias aboutWindow: aboutWindow
    property string baseExportName: "Export"
    // The folder the export dialog starts in; the documents folder unless set.
    property url exportFolder: Labs.StandardPaths.writableLocation(Labs.StandardPaths.DocumentsLocation)
    property bool canUndo: false
    property bool canRedo: false
    property bool canSave: false
    property bool canShare: false
    property bool canDelete: true
    property bool isAdmin: false
    property string appName: "Application"
    property bool showAudioManager: false
    property bool oscEnabled: true
    property bool showPerformanceEssentials: false
    // Where "MIVO Support Center..." leads; nothing opens while it is empty.
    property string supportCenterUrl: ""

    signal aboutClicked()
    signal performanceEssentialsClicked()
    signal midiCommandsClicked()
    signal oscManagerClicked()
    signal audioManagerClicked()
    signal playPause()
    signal stop()
    signal continuePlay()
    signal jumpToBarStart()
    signal nextMarker()
    signal previousMarker()
    signal nextBar()
    signal previousBar()
    signal zoomIn()
    signal zoomOut()
    signal deleteSelected()
    signal undo()
    signal redo()
    signal selectAll()
    signal getLatestLogClicked()
    signal changelogManagerOpened()
    signal exportChangelogClicked(url path)
    signal saveClicked()
    signal shareClicked()
    signal outputPaths()

    function setAdminPermission(admin) {
        isAdmin = admin
    }

    // "Cmd" means the command key on macOS; everywhere else the same shortcut
    // is the Ctrl key. `platform` is Qt.platform.os unless given.
    function convertShortCutForPlatform(shortcut, platform) {
        const os = String(platform === undefined ? Qt.platform.os : platform).toLowerCase()
        if (os === "osx" || os === "macos")
            return shortcut
        return String(shortcut).replace(/cmd/gi, "Ctrl")
    }

    // The file the export dialog chose. Qt's own dialog joins a whole path typed
    // into its name field to its folder, without a scheme ("<folder>//tmp/x.pdf"):
    // such a path is taken as typed. A path the dialog builds itself holds no "//".
    // A name typed without ".pdf" gets it: the report is a PDF file.
    function exportTarget(selectedFile) {
        const chosen = String(selectedFile)
        const scheme = chosen.startsWith("file://") ? "file://" : ""
        const path = decodeURIComponent(chosen.substring(scheme.length))
        const joined = path.lastIndexOf("//")
        const target = joined >= 0 ? "file://" + path.substring(joined + 1) : chosen
        return /\.pdf$/i.test(decodeURIComponent(target)) ? target : target + ".pdf"
    }

    function openExportDialog() {
        exportDialog.currentFolder = root.exportFolder
        exportDialog.selectedFile = root.exportFolder + "/" + root.baseExportName + ".pdf"
        exportDialog.open()
    }

    width: 20
    height: 20

    MivoTheme { id: theme }

    Image {
        id: icon
        objectName: "menuIcon"
        anchors.fill: parent
        source: root.imageSource
        sourceSize: Qt.size(root.imageSize.width * 2, root.imageSize.height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        // Qt's software renderer draws no shader effect (the tint): there the
        // icon shows in its own colours rather than not at all.
        visible: GraphicsInfo.api === GraphicsInfo.Software
    }

    ColorOverlay {
        objectName: "iconTint"
        anchors.fill: icon
        visible: !icon.visible
        source: icon
        color: iconArea.containsMouse ? Qt.lighter(root.imageColor, 1.65) : root.imageColor
    }

    MouseArea {
        id: iconArea
        objectName: "iconArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: mainMenu.open()
    }

    MivoCustomMenu {
        id: mainMenu
        objectName: "mainMenu"
        y: root.height

        MivoCustomMenu {
            title: "File"
            Action {
                objectName: "downloadLatestLogAction"
                text: "Download Latest Log"
                onTriggered: root.getLatestLogClicked()
            }
            MivoCustomMenuSeparator {}
            Action {
                objectName: "viewPastLogsAction"
                text: "View Past Logs..."
                enabled: root.isAdmin
                onTriggered: root.changelogManagerOpened()
            }
            Action {
                objectName: "exportAction"
                text: "Export Event Log..."
                enabled: root.isAdmin
                onTriggered: root.openExportDialog()
            }
            Action {
                objectName: "saveAction"
                text: "Save Edits"
                shortcut: root.convertShortCutForPlatform("Cmd+S")
                enabled: root.isAdmin && root.canSave
                onTriggered: root.saveClicked()
            }
            Action {
                objectName: "shareAction"
                text: "Share Edits"
                enabled: root.isAdmin && root.canShare
                onTriggered: root.shareClicked()
            }
            MivoCustomMenuSeparator {}
            Action {
                objectName: "quitAction"
                text: "Quit " + root.appName
                shortcut: root.convertShortCutForPlatform("Cmd+Q")
                // The window asks about unsaved edits before it closes.
                onTriggered: if (root.rootWindow) root.rootWindow.close()
            }
        }

        MivoCustomMenu {
            title: "Edit"
            Action {
                objectName: "undoAction"
                text: "Undo"
                shortcut: root.convertShortCutForPlatform("cmd+z")
                enabled: root.canUndo && root.isAdmin
                onTriggered: root.undo()
            }
            Action {
                objectName: "redoAction"
                text: "Redo"
                shortcut: root.convertShortCutForPlatform("cmd+shift+z")
                enabled: root.canRedo && root.isAdmin
                onTriggered: root.redo()
            }
            MivoCustomMenuSeparator {}
            Action {
                objectName: "deleteAction"
                text: "Delete"
                shortcut: root.convertShortCutForPlatform("backspace")
                enabled: root.canDelete && root.isAdmin
                onTriggered: root.deleteSelected()
            }
            Action {
                objectName: "selectAllAction"
                text: "Select All"
                shortcut: root.convertShortCutForPlatform("cmd+a")
                enabled: root.isAdmin
                onTriggered: root.selectAll()
            }
        }

        MivoCustomMenu {
            title: "Player"
            Action {
                objectName: "playPauseAction"
                text: "Play/Pause"
                shortcut: root.convertShortCutForPlatform(" ")
                onTriggered: root.playPause()
            }
            Action {
                objectName: "stopAction"
                text: "Stop"
                shortcut: root.convertShortCutForPlatform("Shift+ ")
                onTriggered: root.stop()
            }
            Action {
                objectName: "advanceAction"
                text: "Advance"
                shortcut: root.convertShortCutForPlatform("Right")
                onTriggered: root.continuePlay()
            }
            MivoCustomMenuSeparator {}
            Action {
                objectName: "jumpToBarAction"
                text: "Jump to Bar..."
                shortcut: root.convertShortCutForPlatform("Cmd+b")
                onTriggered: root.jumpToBarStart()
            }
            Action {
                objectName: "previousMarkerAction"
                text: "Previous Marker"
                shortcut: root.convertShortCutForPlatform(",")
                onTriggered: root.previousMarker()
            }
            Action {
                objectName: "nextMarkerAction"
                text: "Next Marker"
                shortcut: root.convertShortCutForPlatform(".")
                onTriggered: root.nextMarker()
            }
            Action {
                objectName: "previousBarAction"
                text: "Previous Bar"
                shortcut: root.convertShortCutForPlatform("Shift+,")
                onTriggered: root.previousBar()
            }
            Action {
                objectName: "nextBarAction"
                text: "Next Bar"
                shortcut: root.convertShortCutForPlatform("Shift+.")
                onTriggered: root.nextBar()
            }
        }

        MivoCustomMenu {
            title: "View"
            Action {
                objectName: "zoomInAction"
                text: "Zoom In Timeline"
                shortcut: root.convertShortCutForPlatform("=")
                onTriggered: root.zoomIn()
            }
            Action {
                objectName: "zoomOutAction"
                text: "Zoom Out Timeline"
                shortcut: root.convertShortCutForPlatform("-")
                onTriggered: root.zoomOut()
            }
        }

        MivoCustomMenu {
            title: "Tools"
            Action {
                objectName: "audioManagerAction"
                text: "Audio Manager..."
                shortcut: root.convertShortCutForPlatform("Shift+Cmd+G")
                enabled: root.showAudioManager
                onTriggered: root.audioManagerClicked()
            }
            Action {
                objectName: "midiManagerAction"
                text: "MIDI Manager..."
                shortcut: root.convertShortCutForPlatform("Shift+Cmd+M")
                onTriggered: root.midiCommandsClicked()
            }
            Action {
                objectName: "oscManagerAction"
                text: "OSC Manager..."
                shortcut: root.convertShortCutForPlatform("Shift+Cmd+O")
                enabled: root.oscEnabled
                onTriggered: root.oscManagerClicked()
            }
        }

        MivoCustomMenu {
            title: "Help"
            width: 280
            Action {
                objectName: "aboutAction"
                text: "About " + root.appName + "..."
                onTriggered: root.aboutClicked()
            }
            Action {
                objectName: "performanceEssentialsAction"
                text: "Performance Essentials..."
                enabled: root.showPerformanceEssentials
                onTriggered: root.performanceEssentialsClicked()
            }
            Action {
                objectName: "supportCenterAction"
                text: "MIVO Support Center..."
                // An entry that could do nothing is not offered.
                enabled: root.supportCenterUrl !== ""
                onTriggered: Qt.openUrlExternally(root.supportCenterUrl)
            }
        }
    }

    // The Delete key deletes too; the menu lists Backspace.
    Action {
        objectName: "deleteKeyAction"
        shortcut: "Delete"
        enabled: root.canDelete && root.isAdmin
        onTriggered: root.deleteSelected()
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: "Export Event Log"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        nameFilters: ["PDF files (*.pdf)", "All files (*)"]
        defaultSuffix: "pdf"
        // The main window asks before it replaces a file, also one whose name
        // only matches once ".pdf" is added: the dialog asks nothing itself.
        options: FileDialog.DontConfirmOverwrite
        onAccepted: root.exportChangelogClicked(root.exportTarget(selectedFile))
    }

    AboutWindow {
        id: aboutWindow
        objectName: "aboutWindow"
        rootWindow: root.rootWindow
        showAcknowledgments: true
    }
}
