import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 900
    height: 700

    // The item the about window fills: smaller than the window and off its
    // corner, so centring on it differs from centring on the window.
    Item {
        id: holder
        x: 40
        y: 30
        width: 700
        height: 600

        AboutWindow {
            id: about
        }
    }

    QtObject {
        id: mainWindowSize
        property real width: 1000
        property real height: 800
    }

    SignalSpy { id: acknowledgementsSpy; target: about; signalName: "acknowledgementsClicked" }

    TestCase {
        name: "AboutWindow"
        when: windowShown

        property var popup: findChild(about, "about")

        function init() {
            about.rootWindow = holder
            acknowledgementsSpy.clear()
        }

        function cleanup() {
            popup.close()
            tryCompare(popup, "visible", false)
        }

        function test_centredOnTheRootWindowOrOnItself_data() {
            return [
                { tag: "default: the parent", rootWindow: "parent", width: 700, height: 600 },
                { tag: "the main window", rootWindow: "main", width: 1000, height: 800 },
                { tag: "unset", rootWindow: "none", width: 700, height: 600 },
            ]
        }

        function test_centredOnTheRootWindowOrOnItself(data) {
            if (data.rootWindow === "main")
                about.rootWindow = mainWindowSize
            else if (data.rootWindow === "none")
                about.rootWindow = null
            compare(about.width, 700)
            about.open()
            tryCompare(popup, "opened", true)
            compare(popup.width, 525)
            compare(popup.x, (data.width - 525) * 0.5)
            compare(popup.y, (data.height - popup.height) * 0.5)
            verify(popup.height > 125 + 60)
        }

        function test_versionLines() {
            const versionText = findChild(about, "versionText")
            const identifier = findChild(about, "versionIdentifierText")
            compare(versionText.text, "Version See Installation File for Version Info")
            compare(identifier.text, "")
            // An empty identifier still keeps its line.
            verify(identifier.height > 10)

            about.version = "2.0.0"
            about.versionIdentifier = "rehearsal build"
            compare(versionText.text, "Version 2.0.0")
            compare(identifier.text, "rehearsal build")
            about.version = "See Installation File for Version Info"
            about.versionIdentifier = ""
        }

        function test_closeButtonAndEscapeClose_data() {
            return [ { tag: "Close button", key: false }, { tag: "Escape", key: true } ]
        }

        function test_closeButtonAndEscapeClose(data) {
            about.open()
            tryCompare(popup, "opened", true)
            verify(popup.activeFocus)
            if (data.key)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(about, "closeButton"))
            tryCompare(popup, "visible", false)
            compare(acknowledgementsSpy.count, 0)
        }

        // No browser opens here (the offscreen platform opens none): the window
        // says so and gives the address, until it closes.
        function test_licenseWithoutABrowserGivesTheAddress() {
            about.open()
            tryCompare(popup, "opened", true)
            const note = findChild(about, "licenseNote")
            verify(!note.visible)
            mouseClick(findChild(about, "licenseButton"))
            verify(note.visible)
            verify(note.text.indexOf(about.linkUrl) > 0, note.text)
            verify(popup.visible)
            popup.close()
            tryCompare(popup, "visible", false)
            verify(!note.visible)
        }

        function test_acknowledgmentsButtonSignalsAndStaysOpen() {
            about.open()
            tryCompare(popup, "opened", true)
            mouseClick(findChild(about, "acknowledgmentsButton"))
            compare(acknowledgementsSpy.count, 1)
            verify(popup.visible)
        }
    }
}
