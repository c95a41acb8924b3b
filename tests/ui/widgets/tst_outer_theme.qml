import QtQuick
import QtTest

// Some module types read the `theme` of the document that places them. This
// document declares none, so only the fixture's own theme can reach them.
Item {
    id: root
    width: 200
    height: 100

    TestCase {
        name: "OuterTheme"
        when: windowShown

        function backgroundOf(file) {
            const component = Qt.createComponent(file)
            compare(component.status, Component.Ready, component.errorString())
            const holder = createTemporaryObject(component, root)
            verify(holder)
            return findChild(holder.button, "graphicButtonControl").background
        }

        function test_themeOfThePlacingDocumentColoursTheButton() {
            compare(String(backgroundOf("fixtures/WithTheme.qml").color), "#202020")
        }

        function test_withoutAThemeTheColoursAreMissing() {
            ignoreWarning(/default_bg_color/)
            verify(String(backgroundOf("fixtures/WithoutTheme.qml").color) !== "#202020")
        }
    }
}
