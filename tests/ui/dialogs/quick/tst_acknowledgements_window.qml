import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: windowComponent
        AcknowledgementsWindow { }
    }

    TestCase {
        name: "AcknowledgementsWindow"
        when: windowShown

        function test_visibleAtCreationAndCloseHides() {
            const window = createTemporaryObject(windowComponent, root)
            verify(window)
            compare(window.visible, true)
            compare(window.modality, Qt.ApplicationModal)
            compare(window.acknowledgementText, "")

            const longText = "RtMidi: MIT licence.\n".repeat(400)
            window.acknowledgementText = longText
            const text = findChild(window.contentItem, "mainText")
            compare(text.text, longText)
            compare(text.readOnly, true)

            // Dragging does not flick the text; it is moved with the scroll bar.
            const flickable = findChild(window.contentItem, "flickable")
            compare(flickable.interactive, false)
            verify(flickable.contentHeight > flickable.height)

            mouseClick(findChild(window.contentItem, "closeButton"))
            tryCompare(window, "visible", false)
        }
    }
}
