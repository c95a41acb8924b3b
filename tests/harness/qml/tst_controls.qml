import QtQuick
import QtQuick.Controls
import QtTest

Item {
    id: root
    width: 200
    height: 100

    Button {
        id: button
        text: "Play"
        property int presses: 0
        onClicked: presses++
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_clickReachesTheButton() {
            mouseClick(button)
            compare(button.presses, 1)
        }
    }
}
