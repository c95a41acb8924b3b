import QtQuick

// One page place of the score view: the page on screen and a hidden image that
// loads the next page. A turned page stays on screen until the next one is
// decoded, so turning never flashes an empty page. A page is loaded by one of
// the two images only: one that cannot be shown is said once in the log (by
// the image that tried), and on the page.
Item {
    id: holder

    // The URL of the page on screen.
    property string source: ""
    property int horizontalAlignment: Image.AlignHCenter
    readonly property alias shownImage: shown
    property bool waitingForNext: false
    // The page on screen could not be decoded.
    property bool failed: false
    // Off, the holder keeps its page but decodes none: a page place that is
    // not on screen (the right page in single-page mode).
    property bool active: true

    // Shows `url` at once, without waiting for it to load.
    function showNow(url) {
        waitingForNext = false
        next.visible = false
        next.source = ""
        // The page on screen already (shown, or said not to be): not loaded
        // again.
        if (url === source)
            return
        failed = false
        source = url
    }

    function clearNow() {
        failed = false
        source = ""
    }

    // The page `next` loaded goes on screen; one that failed is not loaded
    // again by `shown`.
    function takeNext() {
        failed = next.status === Image.Error
        source = next.source.toString()
        next.visible = false
    }

    // Loads `url` behind the page on screen and swaps it in once it is ready.
    function turnTo(url) {
        if (!active) {
            showNow(url)
            return
        }
        waitingForNext = false
        // Through the empty URL, so even a cached page is loaded again.
        next.source = ""
        next.source = url
        Qt.callLater(holder.settle)
    }

    function settle() {
        // A page that cannot be shown is turned to all the same: it says so.
        if (next.status === Image.Ready || next.status === Image.Error || next.source.toString() === "") {
            takeNext()
        } else {
            waitingForNext = true
            next.visible = true
        }
    }

    Image {
        id: shown
        objectName: "shownImage"
        anchors.fill: parent
        source: holder.active && !holder.failed ? holder.source : ""
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: holder.horizontalAlignment
        smooth: true
        mipmap: true
        cache: true
        asynchronous: true
        onStatusChanged: {
            if (status === Image.Error)
                holder.failed = true
        }
    }

    Image {
        id: next
        objectName: "nextImage"
        anchors.fill: parent
        visible: false
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: holder.horizontalAlignment
        smooth: true
        mipmap: true
        cache: true
        asynchronous: true
        onStatusChanged: {
            if (holder.waitingForNext && (status === Image.Ready || status === Image.Error)) {
                holder.waitingForNext = false
                holder.takeNext()
            }
        }
    }

    Text {
        objectName: "pageNotShown"
        anchors.centerIn: parent
        width: parent.width - 20
        visible: holder.failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "white"
        font.pixelSize: 18
        textFormat: Text.PlainText
        text: "This page cannot be shown."
    }
}
