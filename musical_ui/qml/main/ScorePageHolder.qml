import QtQuick

// One page place of the score view: the page on screen and a hidden image that
// loads the next page. A turned page stays on screen until the next one is
// decoded, so turning never flashes an empty page.
Item {
    id: holder

    // The URL of the page on screen.
    property string source: ""
    property int horizontalAlignment: Image.AlignHCenter
    readonly property alias shownImage: shown
    property bool waitingForNext: false

    // Shows `url` at once, without waiting for it to load.
    function showNow(url) {
        waitingForNext = false
        next.visible = false
        source = url
        next.source = url
    }

    function clearNow() {
        source = ""
    }

    // Loads `url` behind the page on screen and swaps it in once it is ready.
    function turnTo(url) {
        waitingForNext = false
        // Through the empty URL, so even a cached page is loaded again.
        next.source = ""
        next.source = url
        Qt.callLater(holder.settle)
    }

    function settle() {
        // A page that cannot be shown is turned to all the same: it says so.
        if (next.status === Image.Ready || next.status === Image.Error || next.source.toString() === "") {
            source = next.source.toString()
            next.visible = false
        } else {
            waitingForNext = true
            next.visible = true
        }
    }

    Image {
        id: shown
        objectName: "shownImage"
        anchors.fill: parent
        source: holder.source
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: holder.horizontalAlignment
        smooth: true
        mipmap: true
        cache: true
        asynchronous: true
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
                holder.source = source.toString()
                visible = false
            }
        }
    }

    Text {
        objectName: "pageNotShown"
        anchors.centerIn: parent
        width: parent.width - 20
        visible: shown.status === Image.Error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "white"
        font.pixelSize: 18
        textFormat: Text.PlainText
        text: "This page cannot be shown."
    }
}
