import QtQuick
import QtTest
import com.quillmere.musical_ui

// Which pages the score view shows, what its buttons ask for and its label.
Item {
    id: top
    width: 800
    height: 600

    Component {
        id: viewComponent
        ScoreView {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: pageSpy
        signalName: "pageChanged"
    }

    TestCase {
        name: "ScoreView"
        when: windowShown

        // Five one-pixel pages of different colours.
        readonly property var pages: [
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC",
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNg+M8AAAICAQB7CYF4AAAAAElFTkSuQmCC",
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC",
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4/58BAAT/Af9dfQKHAAAAAElFTkSuQmCC",
            "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNg+P8fAAMBAf+2EqLVAAAAAElFTkSuQmCC"
        ]

        function makeView() {
            const view = createTemporaryObject(viewComponent, top)
            verify(view !== null)
            pageSpy.target = view
            pageSpy.clear()
            return view
        }

        function button(view, name) {
            return findChild(view, name)
        }

        // Without pages the label says there is no score, and the message says
        // why in the page area; with pages the message is gone.
        function test_withoutPagesItSaysWhy() {
            const view = makeView()
            const label = findChild(view, "pageLabel")
            const message = findChild(view, "scoreMessage")
            compare(label.text, "No Score")
            view.imageListModel = []
            compare(label.text, "No Score")
            verify(!message.visible)
            view.message = "This show has no score pages."
            verify(message.visible)
            compare(message.text, "This show has no score pages.")
            view.imageListModel = pages
            compare(label.text, "Page 1 of 5")
            verify(!message.visible)
        }

        // Without pages there is no page to ask for.
        function test_buttonsWithAnEmptyList() {
            const view = makeView()
            view.imageListModel = []
            verify(!button(view, "nextButton").enabled)
            verify(!button(view, "previousButton").enabled)
            mouseClick(button(view, "nextButton"))
            mouseClick(button(view, "previousButton"))
            compare(pageSpy.count, 0)
        }

        function test_buttonsAskAndDoNotMove_data() {
            return [
                { tag: "single, middle", twoUp: false, index: 2, next: 4, previous: 2 },
                { tag: "single, first", twoUp: false, index: 0, next: 2, previous: 1 },
                { tag: "single, last", twoUp: false, index: 4, next: 5, previous: 4 },
                { tag: "double, spread 1-2", twoUp: true, index: 1, next: 4, previous: 1 },
                { tag: "double, spread 3-4", twoUp: true, index: 3, next: 5, previous: 2 }
            ]
        }

        function test_buttonsAskAndDoNotMove(data) {
            const view = makeView()
            view.imageListModel = pages
            view.twoUpMode = data.twoUp
            view.currentIndex = data.index
            mouseClick(button(view, "nextButton"))
            mouseClick(button(view, "previousButton"))
            compare(pageSpy.count, 2)
            compare(pageSpy.signalArguments[0][0], data.next)
            compare(pageSpy.signalArguments[1][0], data.previous)
            compare(view.currentIndex, data.index)
        }

        function test_spreads_data() {
            return [
                { tag: "single 0", twoUp: false, index: 0, left: 0, right: -1 },
                { tag: "single 3", twoUp: false, index: 3, left: 3, right: -1 },
                { tag: "double 0", twoUp: true, index: 0, left: -1, right: 0 },
                { tag: "double 1", twoUp: true, index: 1, left: 1, right: 2 },
                { tag: "double 2", twoUp: true, index: 2, left: 1, right: 2 },
                { tag: "double 4", twoUp: true, index: 4, left: 3, right: 4 }
            ]
        }

        function test_spreads(data) {
            const view = makeView()
            view.imageListModel = pages
            view.twoUpMode = data.twoUp
            view.currentIndex = data.index
            tryCompare(view, "currentImage1", data.left < 0 ? "" : pages[data.left])
            if (data.right >= 0)
                tryCompare(view, "currentImage2", pages[data.right])
            compare(findChild(view, "rightPage").visible, data.twoUp)
        }

        // Out of sight (the edit mode shows) the pages turn as playback goes
        // but none is decoded; once the view shows, the page reached is drawn.
        function test_pagesTurnedOutOfSightAreDecodedWhenShown_data() {
            return [
                { tag: "single", twoUp: false, index: 3, left: 3, right: -1 },
                { tag: "double", twoUp: true, index: 3, left: 3, right: 4 }
            ]
        }

        function test_pagesTurnedOutOfSightAreDecodedWhenShown(data) {
            const view = makeView()
            const images = [findChild(findChild(view, "leftPage"), "shownImage"),
                            findChild(findChild(view, "rightPage"), "shownImage")]
            view.imageListModel = pages
            view.twoUpMode = data.twoUp
            // The first page stands alone on the right in a double view.
            tryCompare(images[data.twoUp ? 1 : 0], "status", Image.Ready)
            view.visible = false
            for (let index = 1; index <= data.index; ++index)
                view.currentIndex = index
            compare(view.currentImage1, pages[data.left])
            if (data.right >= 0)
                compare(view.currentImage2, pages[data.right])
            compare(images.map(image => String(image.source)), ["", ""])
            view.visible = true
            tryCompare(images[0], "status", Image.Ready)
            compare(String(images[0].source), pages[data.left])
            if (data.right >= 0) {
                tryCompare(images[1], "status", Image.Ready)
                compare(String(images[1].source), pages[data.right])
            }
        }

        function test_modeButton() {
            const view = makeView()
            const mode = button(view, "modeButton")
            compare(mode.text, "Double Page")
            mouseClick(mode)
            verify(view.twoUpMode)
            compare(mode.text, "Single Page")
            mouseClick(mode)
            verify(!view.twoUpMode)
        }

        function test_goToPageIsHidden() {
            const view = makeView()
            verify(!button(view, "goToPageButton").visible)
        }

        function test_zoomKeepsTheCentre() {
            const view = makeView()
            view.imageListModel = pages
            const area = findChild(view, "pageArea")
            const slider = findChild(view, "zoomSlider")
            tryCompare(findChild(view, "leftPage").shownImage, "status", Image.Ready)
            // At zoom 1 a single page never needs scrolling.
            compare(area.contentWidth, area.width)
            slider.value = 2
            verify(area.contentWidth > area.width)
            const centre = (area.contentX + area.width / 2) / area.contentWidth
            slider.value = 3
            verify(area.contentX > 0 && area.contentX < area.contentWidth - area.width)
            fuzzyCompare((area.contentX + area.width / 2) / area.contentWidth, centre, 0.001)
            slider.value = 1
            compare(area.contentX, 0)
        }

        function test_labelFollowsTheIndex() {
            const view = makeView()
            view.imageListModel = pages
            view.currentIndex = 3
            compare(findChild(view, "pageLabel").text, "Page 4 of 5")
        }
    }
}
