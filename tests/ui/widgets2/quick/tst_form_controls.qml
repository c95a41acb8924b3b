import QtQuick
import QtQuick.Controls
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 500
    height: 500

    Column {
        x: 10
        y: 10
        spacing: 10

        CustomCheckbox { id: checkbox; checkboxTextStr: "Acknowledge" }
        TextInputControl { id: textControl; width: 240; text: "Name"; value: "Verse two" }
        DirectoryInputControl { id: folderControl; width: 300; text: "Folder" }
        FileInputControl { id: fileControl; width: 300; nameFilters: ["Audio (*.wav)"] }
        PackageControl { id: packageControl; width: 300; height: 40; toggleText: "Include audio" }
        RecessedTextArea { id: area; width: 240; height: 60; text: "Line one\nLine two" }
        TextInputControl { id: other; width: 240 }
    }

    property url chosenUrl

    SignalSpy { id: textControlChanges; target: textControl; signalName: "textChanged" }
    SignalSpy { id: folderChanges; target: folderControl; signalName: "textChanged" }
    SignalSpy { id: fileChanges; target: fileControl; signalName: "textChanged" }
    SignalSpy { id: packageClicks; target: packageControl; signalName: "clicked" }
    SignalSpy { id: areaEdits; target: area; signalName: "textEdited" }

    TestCase {
        name: "FormControls"
        when: windowShown

        function init() {
            checkbox.checked = false
            checkbox.checkboxTextStr = "Acknowledge"
            checkbox.checkboxTextColor = "#a4a4a4"
            textControl.value = "Verse two"
            folderControl.value = ""
            packageControl.toggled = false
            area.text = "Line one\nLine two"
            for (const spy of [textControlChanges, folderChanges, fileChanges, packageClicks, areaEdits])
                spy.clear()
            root.forceActiveFocus()
        }

        function test_checkboxLabelIsColouredRichText() {
            compare(checkbox.text, "<font color='#a4a4a4'>Acknowledge</font>")
            compare(findChild(checkbox, "label").textFormat, Text.RichText)
            checkbox.checkboxTextColor = "red"
            compare(checkbox.text, "<font color='red'>Acknowledge</font>")
        }

        // The label is rich text; markup in the caller's text must show as
        // written, never as an image or a link.
        function test_checkboxEscapesItsText() {
            checkbox.checkboxTextStr = "<img src='http://example.invalid/x.png'> & \"more\""
            compare(checkbox.text, "<font color='#a4a4a4'>&lt;img src=&#39;http://example.invalid/x.png&#39;&gt;"
                                   + " &amp; &quot;more&quot;</font>")
        }

        function test_checkboxIndicatorAndCheckMark() {
            const box = findChild(checkbox, "indicatorBox")
            const mark = findChild(checkbox, "checkMark")
            compare(box.width, 22)
            compare(box.height, 22)
            compare(String(box.color), "#ffffff")
            verify(!mark.visible)

            mouseClick(checkbox)
            verify(checkbox.checked)
            compare(String(box.color), "#4682b4")
            verify(mark.visible)
            compare(String(box.border.color), "#4682b4") // the click gave it the focus

            // The stroke runs through (0.6 w, 0.5 h); the corner stays blue.
            const at = box.mapToItem(root, 0, 0)
            let image
            tryVerify(() => {
                image = grabImage(root)
                return image.red(at.x + 13, at.y + 11) > 200 && image.green(at.x + 13, at.y + 11) > 200
            })
            compare(image.red(at.x + 19, at.y + 19), 0x46)
            compare(image.blue(at.x + 19, at.y + 19), 0xb4)
        }

        function test_textInputControlSignalsEveryEditAndSelectsAllOnFocus() {
            textControl.hasFocus = true
            verify(textControl.field.activeFocus)
            compare(textControl.field.selectedText, "Verse two")

            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(textControl.value, "ab")
            compare(textControl.text, "Name")
            compare(textControlChanges.count, 2)

            textControl.value = "set by code"
            compare(textControlChanges.count, 2)
        }

        function test_typingAFolderSignalsEveryEdit() {
            folderControl.field.forceActiveFocus()
            keyClick(Qt.Key_Slash)
            keyClick(Qt.Key_T)
            compare(folderControl.value, "/t")
            compare(folderChanges.count, 2)
        }

        function test_chosenFolderBecomesADecodedPath() {
            const dialog = findChild(folderControl, "folderDialog")
            verify(testFolderUrl.endsWith("/Show%20Audio"))
            folderControl.button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.visible)
            dialog.selectedFolder = testFolderUrl
            dialog.accept()
            compare(folderControl.value, testFolderPath)
            compare(folderChanges.count, 1)
            verify(!dialog.visible)
        }

        function test_cancelledFolderDialogChangesNothing() {
            const dialog = findChild(folderControl, "folderDialog")
            mouseClick(folderControl.button)
            tryVerify(() => dialog.visible)
            dialog.reject()
            tryVerify(() => !dialog.visible)
            compare(folderControl.value, "")
            compare(folderChanges.count, 0)
        }

        function test_fileFieldIsReadOnly() {
            verify(!fileControl.field.enabled)
            mouseClick(fileControl.field)
            keyClick(Qt.Key_X)
            compare(fileControl.value, "")
        }

        function test_chooseOpensTheFileDialog() {
            const dialog = findChild(fileControl, "fileDialog")
            compare(dialog.nameFilters, ["Audio (*.wav)"])
            fileControl.button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => dialog.visible)
            dialog.reject()
            tryVerify(() => !dialog.visible)
            compare(fileChanges.count, 0)
        }

        function test_chosenFileKeepsItsUrlAndShowsALocalPath_data() {
            return [
                { tag: "space", name: "Thunder%20Roll.wav", path: "Thunder Roll.wav" },
                { tag: "percent sign", name: "100%25%20Mix.wav", path: "100% Mix.wav" },
                { tag: "escaped escape", name: "a%2520b.wav", path: "a%20b.wav" },
            ]
        }

        function test_chosenFileKeepsItsUrlAndShowsALocalPath(data) {
            compare(String(fileControl.fileUrl), "qrc:/qt/qml/com/quillmere/mivo_ui/qml/molecules/")
            chosenUrl = testFolderUrl + "/" + data.name
            fileControl.fileChosen(chosenUrl)
            compare(String(fileControl.fileUrl), String(chosenUrl))
            compare(fileControl.value, testFolderPath + "/" + data.path)
            compare(fileChanges.count, 1)
            fileControl.fileUrl = Qt.resolvedUrl("qrc:/qt/qml/com/quillmere/mivo_ui/qml/molecules/")
            fileControl.value = ""
        }

        function test_packageControlReturnKeys() {
            compare(packageControl.buttonText, "Package")
            packageControl.button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(packageClicks.count, 1)

            packageControl.toggle.forceActiveFocus()
            compare(packageControl.toggle.scale, 0.75)
            keyClick(Qt.Key_Return)
            verify(packageControl.toggled)
            keyClick(Qt.Key_Return)
            verify(!packageControl.toggled)
            compare(packageClicks.count, 1)

            root.forceActiveFocus()
            compare(packageControl.toggle.scale, 0.65)
        }

        function test_textAreaSelectsAllOnFocusAndReportsUserEdits() {
            const editor = findChild(area, "editor")
            area.forceActiveFocus()
            verify(editor.activeFocus)
            compare(editor.selectedText.length, area.text.length)
            keyClick(Qt.Key_Z)
            compare(area.text, "z")
            compare(areaEdits.count, 1)

            root.forceActiveFocus()
            area.text = "from code"
            compare(areaEdits.count, 1)
        }
    }
}
