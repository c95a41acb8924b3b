import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import com.quillmere.mivo_ui

// Creates a vamp or changes the selected one: the In to Out region loops the
// given number of times, "∞" (0) until the performer releases it.
EditTool {
    id: tool

    readonly property int maximumCount: 500
    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    property alias intValue: countInput.intValue
    property alias value: countInput.value
    // Set once the user touches the count: only then is it held to the input's
    // range, so that a larger count read from a changelog is kept as it is.
    property bool countEdited: false

    signal changeVampRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createVampRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal vampToolClosing()

    function showInfinite() {
        countInput.intValue = 0
        countInput.value = "∞"
        countInput.decrementButton.enabled = false
        countInput.incrementButton.enabled = true
    }

    function checkInput() {
        const text = countInput.value.trim()
        if (!/^[-+]?[0-9]+$/.test(text)) {
            showInfinite()
            return
        }
        const number = parseInt(text, 10)
        if (number <= 0) {
            showInfinite()
        } else if (number >= maximumCount) {
            countInput.intValue = maximumCount
            countInput.value = String(maximumCount)
            countInput.decrementButton.enabled = true
            countInput.incrementButton.enabled = false
        } else {
            countInput.intValue = number
            countInput.value = String(number)
            countInput.decrementButton.enabled = true
            countInput.incrementButton.enabled = true
        }
    }

    function increment() {
        countEdited = true
        if (countInput.value === "∞") {
            countInput.intValue = 1
            countInput.value = "1"
        } else {
            countInput.intValue = countInput.intValue + 1
            countInput.value = String(countInput.intValue)
            if (countInput.intValue >= maximumCount)
                countInput.incrementButton.enabled = false
        }
        countInput.decrementButton.enabled = true
    }

    function decrement() {
        countEdited = true
        if (countInput.value === "1") {
            showInfinite()
            return
        }
        countInput.intValue = countInput.intValue - 1
        countInput.value = String(countInput.intValue)
        countInput.incrementButton.enabled = true
    }

    function confirm() {
        if (countEdited)
            checkInput()
        if (isEdit)
            changeVampRequest(panel.inBar, parseInt(panel.inBeat, 10), panel.outBar, parseInt(panel.outBeat, 10),
                              countInput.intValue)
        else
            createVampRequest(panel.inBar, parseInt(panel.inBeat, 10), panel.outBar, parseInt(panel.outBeat, 10),
                              countInput.intValue)
        close()
    }

    title: isEdit ? "Edit Vamp" : "Create Vamp"
    width: panel.comboBoxWidth * 2.5
    height: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: vampToolClosing()
    Component.onCompleted: countInput.decrementButton.enabled = false

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        spacing: 15

        Keys.onEscapePressed: tool.close()
        Keys.onReturnPressed: tool.confirm()

        BarAndBeatPanel {
            id: panel
            objectName: "barAndBeatPanel"
            hasDuration: true
            Layout.fillWidth: true
            onPressEnter: tool.confirm()
            onInBarInputChanged: tool.inBarChanged()
            onInBeatInputChanged: tool.inBeatChanged()
        }

        Label {
            objectName: "countLabel"
            text: "Vamp Count"
            color: theme.default_text_color
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
        }

        RecessedSpinBox {
            id: countInput
            objectName: "countInput"
            inputWidth: 45
            from: 0
            to: tool.maximumCount
            defaultValue: "∞"
            textIndent: 0
            inputFocus: true
            Layout.preferredWidth: 125
            Layout.alignment: Qt.AlignHCenter
            onIncrementValue: tool.increment()
            onDecrementValue: tool.decrement()
            onTextEdited: tool.countEdited = true
            onEditingFinished: {
                if (tool.countEdited)
                    tool.checkInput()
            }
        }

        StandardEditButtons {
            objectName: "editButtons"
            Layout.fillWidth: true
            onOkayClicked: tool.confirm()
            onCancelClicked: tool.close()
        }

        EventIdLabel {
            objectName: "eventIdLabel"
            Layout.fillWidth: true
            value: tool.eventId
        }
    }
}
