import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 1500
    height: 200

    Rectangle { id: nameHeader; x: 0; width: 100; height: 30 }
    Rectangle { id: addressHeader; x: 110; width: 120; height: 30 }
    Rectangle { id: statusLabel; x: 240; width: 80; height: 24 }

    HeaderLabelDrag {
        id: splitter
        height: 30
        controlToLeft: addressHeader
        controlToFarLeft: nameHeader
        minWidth: 40
    }

    TestCase {
        name: "HeaderLabelDrag"
        when: windowShown

        // The splitter's x for which the dragged width comes out as `width`.
        function xForWidth(width) {
            return nameHeader.x + nameHeader.width + splitter.colSpacing - 1 + width
        }

        function test_followsItsLeftNeighbourUntilDragged() {
            compare(splitter.x, 233)
            addressHeader.width = 140
            compare(splitter.x, 253)
            compare(findChild(splitter, "line").height, 20)

            mouseDrag(splitter, 4, 10, 50, 0)
            const dropped = splitter.x
            verify(dropped > 253)
            addressHeader.width = 120
            compare(splitter.x, dropped)
        }

        function test_limits_data() {
            return [
                { tag: "inside the limits", to: 300, dragging: 300, released: 300 },
                { tag: "far right", to: 1300, dragging: 1024, released: 1300 },
                { tag: "left of the column start", to: -80, dragging: 40, released: 40 },
            ]
        }

        function test_limits(data) {
            const grabX = splitter.x + 4
            mousePress(root, grabX, 10)
            // Past the drag threshold first; then the splitter follows the mouse.
            mouseMove(root, grabX + 20, 10)
            mouseMove(root, grabX + 40, 10)
            const lag = grabX + 40 - splitter.x
            const target = xForWidth(data.to) + lag
            mouseMove(root, (grabX + 40 + target) / 2, 10)
            mouseMove(root, target, 10)
            compare(splitter._draggedWidth(), data.to)
            compare(splitter.desiredWidth, data.dragging)
            mouseRelease(root, target, 10)
            compare(splitter.desiredWidth, data.released)
        }
    }
}
