import QtQuick
import QtTest
import com.quillmere.musical_ui

// The menu's entries, when they are enabled, their shortcuts and what they emit.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: menuComponent
        ResponsiveMenu {
            x: 10
            y: 10
        }
    }

    Component {
        id: darkBackdrop
        Rectangle {
            width: 40
            height: 40
            color: "black"
        }
    }

    SignalSpy {
        id: saveSpy
        signalName: "saveClicked"
    }

    SignalSpy {
        id: deleteSpy
        signalName: "deleteSelected"
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "ResponsiveMenu"
        when: windowShown

        function makeMenu() {
            const menu = createTemporaryObject(menuComponent, top)
            verify(menu !== null)
            saveSpy.target = menu
            saveSpy.clear()
            deleteSpy.target = menu
            deleteSpy.clear()
            return menu
        }

        function action(menu, name) {
            const found = findChild(menu, name)
            verify(found !== null, name)
            return found
        }

        function test_shortcutConversion_data() {
            return [
                { tag: "windows", platform: "windows", shortcut: "Shift+Cmd+G", expected: "Shift+Ctrl+G" },
                { tag: "windows lower case", platform: "windows", shortcut: "cmd+shift+z", expected: "Ctrl+shift+z" },
                { tag: "linux", platform: "linux", shortcut: "Cmd+S", expected: "Ctrl+S" },
                { tag: "linux, no cmd", platform: "linux", shortcut: "Shift+,", expected: "Shift+," },
                { tag: "macos keeps it", platform: "osx", shortcut: "Cmd+S", expected: "Cmd+S" },
                { tag: "this machine", platform: undefined, shortcut: "cmd+a", expected: "Ctrl+a" }
            ]
        }

        function test_shortcutConversion(data) {
            const menu = makeMenu()
            compare(menu.convertShortCutForPlatform(data.shortcut, data.platform), data.expected)
        }

        function test_enabling_data() {
            // [isAdmin, canUndo, canRedo, canSave, canShare]
            return [
                { tag: "nothing", flags: [false, false, false, false, false],
                  enabled: [] },
                { tag: "no permission", flags: [false, true, true, true, true],
                  enabled: [] },
                { tag: "permission only", flags: [true, false, false, false, false],
                  enabled: ["viewPastLogsAction", "exportAction", "deleteAction", "selectAllAction", "deleteKeyAction"] },
                { tag: "everything", flags: [true, true, true, true, true],
                  enabled: ["viewPastLogsAction", "exportAction", "deleteAction", "selectAllAction", "deleteKeyAction",
                            "undoAction", "redoAction", "saveAction", "shareAction"] },
                { tag: "save without share", flags: [true, false, false, true, false],
                  enabled: ["viewPastLogsAction", "exportAction", "deleteAction", "selectAllAction", "deleteKeyAction",
                            "saveAction"] }
            ]
        }

        function test_enabling(data) {
            const menu = makeMenu()
            menu.setAdminPermission(data.flags[0])
            menu.canUndo = data.flags[1]
            menu.canRedo = data.flags[2]
            menu.canSave = data.flags[3]
            menu.canShare = data.flags[4]
            const editing = ["viewPastLogsAction", "exportAction", "saveAction", "shareAction", "undoAction",
                             "redoAction", "deleteAction", "selectAllAction", "deleteKeyAction"]
            for (const name of editing)
                compare(action(menu, name).enabled, data.enabled.indexOf(name) >= 0, name)
            const always = ["downloadLatestLogAction", "quitAction", "playPauseAction", "stopAction", "advanceAction",
                            "jumpToBarAction", "previousMarkerAction", "nextMarkerAction", "previousBarAction",
                            "nextBarAction", "zoomInAction", "zoomOutAction", "midiManagerAction", "aboutAction"]
            for (const name of always)
                verify(action(menu, name).enabled, name)
        }

        // "MIVO Support Center..." is offered only while it has somewhere to lead.
        function test_supportCenterNeedsAnAddress() {
            const menu = makeMenu()
            verify(!action(menu, "supportCenterAction").enabled)
            menu.supportCenterUrl = "https://support.example/"
            verify(action(menu, "supportCenterAction").enabled)
        }

        function test_productSwitches() {
            const menu = makeMenu()
            verify(!action(menu, "audioManagerAction").enabled)
            verify(action(menu, "oscManagerAction").enabled)
            verify(!action(menu, "performanceEssentialsAction").enabled)
            menu.oscEnabled = false
            menu.showAudioManager = true
            menu.showPerformanceEssentials = true
            verify(action(menu, "audioManagerAction").enabled)
            verify(!action(menu, "oscManagerAction").enabled)
            verify(action(menu, "performanceEssentialsAction").enabled)
        }

        function test_entryTexts() {
            const menu = makeMenu()
            menu.appName = "Bell|wyn"
            compare(action(menu, "quitAction").text, "Quit Bell|wyn")
            compare(action(menu, "aboutAction").text, "About Bell|wyn...")
        }

        function test_shortcutsAreLive() {
            const menu = makeMenu()
            compare(String(action(menu, "saveAction").shortcut), "Ctrl+S")
            compare(String(action(menu, "undoAction").shortcut), "Ctrl+z")
            compare(String(action(menu, "redoAction").shortcut), "Ctrl+shift+z")
        }

        function test_ctrlSSavesOnlyWhileEnabled() {
            const menu = makeMenu()
            top.Window.window.requestActivate()
            tryVerify(function() { return top.Window.window.active })
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(saveSpy.count, 0)
            menu.setAdminPermission(true)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(saveSpy.count, 0)
            menu.canSave = true
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(saveSpy.count, 1)
            menu.setAdminPermission(false)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(saveSpy.count, 1)
        }

        function test_deleteAndBackspaceDelete() {
            const menu = makeMenu()
            top.Window.window.requestActivate()
            tryVerify(function() { return top.Window.window.active })
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Backspace)
            compare(deleteSpy.count, 0)
            menu.setAdminPermission(true)
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Backspace)
            compare(deleteSpy.count, 2)
        }

        function test_exportProposesTheBaseName() {
            const menu = makeMenu()
            const dialog = findChild(menu, "exportDialog")
            menu.openExportDialog()
            verify(String(dialog.selectedFile).endsWith("/Export.pdf"), String(dialog.selectedFile))
            compare(dialog.title, "Export Event Log")
            dialog.close()
            menu.baseExportName = "My Show"
            menu.openExportDialog()
            verify(String(dialog.selectedFile).endsWith("/My%20Show.pdf") || String(dialog.selectedFile).endsWith("/My Show.pdf"),
                   String(dialog.selectedFile))
            dialog.close()
        }

        // The dialog starts in the folder it is given; a whole path typed into its
        // name field is where the report goes, not a folder of that name inside it.
        function test_exportGoesWhereTheDialogSays_data() {
            return [
                { tag: "proposed name", selected: "file:///home/ada/Export.pdf", expected: "file:///home/ada/Export.pdf" },
                { tag: "typed name", selected: "file:///home/ada/Mine.pdf", expected: "file:///home/ada/Mine.pdf" },
                { tag: "typed path", selected: "file:///home/ada//tmp/Mine.pdf", expected: "file:///tmp/Mine.pdf" },
                { tag: "typed path, encoded", selected: "file:///home/ada/%2Ftmp%2FMine.pdf", expected: "file:///tmp/Mine.pdf" },
                { tag: "typed path, no scheme", selected: "/home/ada//tmp/Mine.pdf", expected: "file:///tmp/Mine.pdf" },
                { tag: "typed name, no extension", selected: "file:///home/ada/Mine", expected: "file:///home/ada/Mine.pdf" },
                { tag: "typed path, no extension", selected: "file:///home/ada//tmp/Mine", expected: "file:///tmp/Mine.pdf" },
                { tag: "other extension", selected: "file:///home/ada/Mine.txt", expected: "file:///home/ada/Mine.txt.pdf" },
                { tag: "capital extension", selected: "file:///home/ada/Mine.PDF", expected: "file:///home/ada/Mine.PDF" },
            ]
        }

        function test_exportGoesWhereTheDialogSays(data) {
            const menu = makeMenu()
            const exported = createTemporaryObject(spyComponent, top, { target: menu, signalName: "exportChangelogClicked" })
            menu.exportFolder = "file:///home/ada"
            const dialog = findChild(menu, "exportDialog")
            menu.openExportDialog()
            compare(String(dialog.currentFolder), "file:///home/ada")
            dialog.selectedFile = data.selected
            dialog.accepted()
            compare(exported.count, 1)
            compare(String(exported.signalArguments[0][0]), data.expected)
            dialog.close()
        }

        function test_iconFindsItsImage() {
            const menu = makeMenu()
            tryCompare(findChild(menu, "menuIcon"), "status", Image.Ready)
        }

        // The tests run on Qt's software renderer, which draws no shader effect
        // (the tint): the menu's only way in must still show.
        function test_iconShowsWhereEffectsAreUnavailable() {
            const backdrop = createTemporaryObject(darkBackdrop, top)
            const menu = createTemporaryObject(menuComponent, backdrop)
            const icon = findChild(menu, "menuIcon")
            compare(icon.GraphicsInfo.api, GraphicsInfo.Software)
            tryCompare(icon, "status", Image.Ready)
            const shot = grabImage(backdrop)
            let lit = 0
            for (let x = 0; x < shot.width; ++x) {
                for (let y = 0; y < shot.height; ++y) {
                    const c = shot.pixel(x, y)
                    if (c.r + c.g + c.b > 1.5)
                        ++lit
                }
            }
            verify(lit > menu.width * menu.height / 10, "the menu icon draws " + lit + " pixels")
        }

        function test_hoverLightensTheIcon() {
            const menu = makeMenu()
            const tint = findChild(menu, "iconTint")
            compare(String(tint.color), "#d3d3d3")
            mouseMove(menu, 5, 5)
            tryVerify(function() { return String(tint.color) === "#ffffff" })
            mouseMove(top, 400, 400)
            tryVerify(function() { return String(tint.color) === "#d3d3d3" })
        }
    }
}
