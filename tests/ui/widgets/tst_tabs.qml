import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 600
    height: 200

    MivoTheme { id: theme }

    Column {
        width: parent.width

        CustomTabBar {
            id: panelTabs
            width: parent.width
            currentIndex: 0

            CustomTabButton { id: playlistTab; text: "Playlist"; source: "qrc:/images/info_icon.svg" }
            CustomTabButton { id: markersTab; text: "Markers and Mixer" }
            CustomTabButton { id: eventsTab; text: "Events" }
        }

        TabBar {
            id: modeBar
            ModeTabButton { id: musicTab; text: "Music Edit"; font: theme.default_font }
            ModeTabButton { id: scoreTab; text: "Score"; font: theme.default_font }
        }
    }

    TestCase {
        name: "Tabs"
        when: windowShown

        function line(name) {
            const found = findChild(panelTabs, name)
            verify(found, name)
            return found
        }

        function init() {
            panelTabs.currentIndex = 0
            modeBar.currentIndex = 0
            playlistTab.enabled = true
            playlistTab.showHoverEffect = false
            scoreTab.enabled = true
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_bottomLinesLeaveAGapUnderTheSelectedTab() {
            const bar = findChild(panelTabs, "tabBar")
            const left = line("leftBottomLine")
            const right = line("rightBottomLine")
            compare(left.width, 0)
            compare(right.x, playlistTab.width)
            compare(right.x + right.width, bar.contentWidth + 1)
            compare(right.x + right.width, eventsTab.x + eventsTab.width + 1)
            compare(left.y, panelTabs.height - 1)
            compare(right.y, panelTabs.height - 1)

            panelTabs.currentIndex = 1
            compare(left.width, markersTab.x)
            compare(right.x, markersTab.x + markersTab.width)
            compare(right.x + right.width, eventsTab.x + eventsTab.width + 1)
        }

        function test_tabsKeepTheirWidthWhenSelected() {
            const tabs = [playlistTab, markersTab, eventsTab]
            const unselected = tabs.map(tab => tab.width)
            for (let i = 0; i < tabs.length; ++i) {
                panelTabs.currentIndex = i
                verify(tabs[i].isSelected)
                verify(tabs[i].font.bold)
                compare(tabs[i].width, unselected[i], tabs[i].text)
            }
            verify(unselected[1] > unselected[2])
        }

        function test_selectedTabIsOpenBelow() {
            verify(!findChild(playlistTab, "bottomLines").visible)
            verify(findChild(markersTab, "bottomLines").visible)
        }

        function test_hoverEffectOnlyWhenAskedFor() {
            const stripe = findChild(playlistTab, "topStripe")
            mouseMove(playlistTab)
            tryCompare(playlistTab, "hovered", true)
            compare(String(playlistTab.background.color), String(theme.default_bg_color))
            compare(stripe.color, Qt.rgba(0, 0, 0, 0))

            playlistTab.showHoverEffect = true
            compare(String(playlistTab.background.color), String(theme.default_bg_hover_color))
            compare(String(stripe.color), "#ffffff")
        }

        function test_disabledTabsAreDimmed() {
            const icon = findChild(playlistTab, "icon")
            compare(String(icon.overlayColor), "#ffffff")
            panelTabs.currentIndex = 1
            compare(String(icon.overlayColor), "#808080")
            playlistTab.enabled = false
            compare(String(icon.overlayColor), "#696969")

            scoreTab.enabled = false
            compare(String(scoreTab.contentItem.color), "#696969")
        }

        // Pixels of the item's own drawing that differ from the tab's background.
        function drawnPixels(item) {
            const shot = grabImage(item)
            const background = Qt.color(theme.default_bg_color)
            let drawn = 0
            for (let x = 0; x < shot.width; ++x) {
                for (let y = 0; y < shot.height; ++y) {
                    const c = shot.pixel(x, y)
                    if (Math.abs(c.r - background.r) + Math.abs(c.g - background.g)
                            + Math.abs(c.b - background.b) > 0.1)
                        ++drawn
                }
            }
            return drawn
        }

        // The tests run on Qt's software renderer, which draws no shader effect
        // (the tint): the icon must still be there, in its own colours.
        function test_iconShowsWhereEffectsAreUnavailable() {
            const icon = findChild(playlistTab, "icon")
            compare(icon.GraphicsInfo.api, GraphicsInfo.Software)
            tryCompare(icon, "status", Image.Ready)
            verify(icon.visible)
            verify(icon.width > 4 && icon.height > 4)
            verify(drawnPixels(icon) > icon.width * icon.height / 20, "the icon draws nothing")
            panelTabs.currentIndex = 1
            playlistTab.enabled = false
            wait(0)
            verify(drawnPixels(icon) > icon.width * icon.height / 20, "a disabled icon draws nothing")
        }

        function test_modeTabClickSelectsDespiteItsPointerArea() {
            verify(musicTab.isSelected)
            mouseClick(scoreTab)
            compare(modeBar.currentIndex, 1)
            verify(scoreTab.isSelected)
            verify(scoreTab.contentItem.font.bold)
            compare(String(scoreTab.contentItem.color), "#ffffff")
            compare(String(musicTab.contentItem.color), "#808080")
        }
    }
}
