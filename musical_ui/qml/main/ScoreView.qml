import QtQuick
import QtQuick.Layouts
import com.quillmere.mivo_ui

// The printed score of the loaded show: one page, or two facing pages, with a
// zoom. The page buttons only ask for a page (`pageChanged`); the view moves
// when the player reports that playback reached it (`currentIndex`).
Item {
    id: root

    property var imageListModel: null
    property int currentIndex: 0
    property bool twoUpMode: false
    property var imageList: imageListModel
    readonly property string currentImage1: leftHolder.source
    readonly property string currentImage2: rightHolder.source
    property real baseWidth: flickable.width / (twoUpMode ? 2 : 1)
    property real baseHeight: flickable.height
    readonly property int listLength: imageList ? imageList.length : 0
    property real zoom: 1.0
    // Why there are no pages to show (still loading, the show has none, they
    // could not be read); set by the controller.
    property string message: ""

    signal pageChanged(int value)

    // Two-page spreads: the first page stands alone on the right, then odd
    // indices face even ones: [blank | 0], [1 | 2], [3 | 4], ...
    function leftIndex() {
        if (!twoUpMode)
            return currentIndex
        return currentIndex % 2 === 0 ? currentIndex - 1 : currentIndex
    }

    function rightIndex() {
        return currentIndex % 2 === 1 ? currentIndex + 1 : currentIndex
    }

    // Read from the list itself: handlers of a list change may run before the
    // bound `listLength` follows.
    function pageCount() {
        return imageList ? imageList.length : 0
    }

    function urlAt(index) {
        if (!imageList || index < 0 || index >= imageList.length)
            return ""
        return String(imageList[index])
    }

    function updateImages() {
        const left = leftIndex()
        if (twoUpMode && left < 0)
            leftHolder.clearNow()
        if (pageCount() > 0 && left >= 0 && left < pageCount())
            leftHolder.showNow(urlAt(left))
    }

    function turnPages() {
        const left = leftIndex()
        const right = rightIndex()
        if (twoUpMode && left < 0)
            leftHolder.clearNow()
        leftHolder.turnTo(urlAt(left))
        if (right === pageCount())
            rightHolder.clearNow()
        if (right === pageCount() - 1)
            rightHolder.showNow(urlAt(right))
        rightHolder.turnTo(urlAt(right))
    }

    function takePagesFromList() {
        if (pageCount() > 0 && leftHolder.source === "")
            leftHolder.showNow(urlAt(leftIndex()))
        if (pageCount() > rightIndex() && rightHolder.source === "")
            rightHolder.showNow(urlAt(rightIndex()))
    }

    // Painted share of a page: page images with blank margins would otherwise
    // widen the scroll area.
    function paintedRatio() {
        const image = leftHolder.shownImage
        if (image.status === Image.Ready && image.width > 0)
            return image.paintedWidth / image.width
        return 1
    }

    function trimmedWidth(atZoom) {
        const pageWidth = baseWidth * atZoom
        const blank = (1 - paintedRatio()) * pageWidth / (twoUpMode ? 1 : 2)
        return pageWidth * (twoUpMode ? 2 : 1) + (twoUpMode ? 5 : 0) - 2 * blank
    }

    function trim() {
        const blank = (1 - paintedRatio()) * baseWidth * zoom
        return twoUpMode ? blank : blank / 2
    }

    function zoomTo(newZoom) {
        const oldWidth = trimmedWidth(zoom)
        const centre = (flickable.contentX + flickable.width / 2) / Math.max(1, oldWidth)
        const newWidth = trimmedWidth(newZoom)
        zoom = newZoom
        if (newWidth <= flickable.width)
            flickable.contentX = 0
        else
            flickable.contentX = Math.max(0, Math.min(centre * newWidth - flickable.width / 2,
                                                      newWidth - flickable.width))
    }

    function pageStep() {
        return twoUpMode ? 2 : 1
    }

    function requestPreviousPage() {
        pageChanged(Math.max(0, currentIndex - pageStep()) + 1)
    }

    function requestNextPage() {
        if (imageList)
            pageChanged(Math.min(pageCount() - 1, currentIndex + pageStep()) + 1)
    }

    onCurrentIndexChanged: turnPages()
    onImageListChanged: takePagesFromList()
    onTwoUpModeChanged: {
        if (twoUpMode)
            rightHolder.showNow(urlAt(rightIndex()))
        updateImages()
    }
    Component.onCompleted: takePagesFromList()

    MivoTheme { id: theme }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 5
        color: theme.default_bg_color

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 5
            spacing: 12

            Flickable {
                id: flickable
                objectName: "pageArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: Math.max(root.trimmedWidth(root.zoom), width)
                contentHeight: leftHolder.height

                Row {
                    spacing: 5
                    x: Math.max(0, (flickable.width - root.trimmedWidth(root.zoom)) / 2) - root.trim()

                    // Pages turn while the view is out of sight (the edit mode
                    // shows): they are decoded once it shows, not at each turn.
                    ScorePageHolder {
                        id: leftHolder
                        objectName: "leftPage"
                        active: root.visible
                        width: root.baseWidth * root.zoom
                        height: root.baseHeight * root.zoom
                        horizontalAlignment: root.twoUpMode ? Image.AlignRight : Image.AlignHCenter
                    }

                    ScorePageHolder {
                        id: rightHolder
                        objectName: "rightPage"
                        visible: root.twoUpMode
                        active: root.twoUpMode && root.visible
                        width: root.baseWidth * root.zoom
                        height: root.baseHeight * root.zoom
                        horizontalAlignment: Image.AlignLeft
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10

                // Without pages there is no page to turn to.
                FlatButton {
                    objectName: "previousButton"
                    text: "Previous"
                    enabled: root.listLength > 0
                    onClicked: root.requestPreviousPage()
                }

                FlatButton {
                    objectName: "goToPageButton"
                    text: "Go to Page"
                    visible: false
                }

                FlatButton {
                    objectName: "nextButton"
                    text: "Next"
                    enabled: root.listLength > 0
                    onClicked: root.requestNextPage()
                }

                MivoCustomSlider {
                    id: zoomSlider
                    objectName: "zoomSlider"
                    from: 1.0
                    to: 3.0
                    step: 0.01
                    value: 1.0
                    zeroMark: 1.0
                    snapTolerance: 0
                    onValueChanged: root.zoomTo(value)
                }
            }

            Text {
                objectName: "pageLabel"
                Layout.alignment: Qt.AlignHCenter
                color: "white"
                font: theme.default_font
                textFormat: Text.PlainText
                text: root.listLength > 0
                      ? "Page " + NumberText.write(root.currentIndex + 1, Qt.locale(), 0) + " of "
                        + NumberText.write(root.listLength, Qt.locale(), 0) : "No Score"
            }
        }

        Text {
            objectName: "scoreMessage"
            anchors.centerIn: parent
            width: parent.width - 40
            visible: root.listLength === 0 && root.message !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "white"
            font: theme.default_mobile_font
            textFormat: Text.PlainText
            text: root.message
        }

        FlatButton {
            objectName: "modeButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 5
            text: root.twoUpMode ? "Single Page" : "Double Page"
            onClicked: root.twoUpMode = !root.twoUpMode
        }
    }
}
