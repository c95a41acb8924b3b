import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import com.quillmere.mivo_ui

// Changes the click resolution of a region: the choices are the resolutions the
// player offers for the chosen In to Out region, each drawn as its note value.
EditTool {
    id: tool

    property alias barModel: panel.inBarModel
    property alias inBarModel: panel.inBarModel
    // The chosen resolution (0 while there is none to choose).
    readonly property int intValue: {
        const number = parseInt(clickInput.displayText, 10)
        return isNaN(number) ? 0 : number
    }
    property alias clickCountModel: clickInput.model
    property alias clickCountIndex: clickInput.currentIndex
    // Set by the controller where the song has no click track.
    property string toolNote: ""

    signal changeClickRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal createClickRequest(string startBar, int startBeat, string endBar, int endBeat, int count)
    signal clickToolClosing()
    signal updateAvailableClicks()

    // A black note picture shown white on the dark field. Qt's software
    // renderer draws no shader effect (the tint): there the picture stands on
    // a light backing in its own black rather than not at all.
    component NoteIcon: Item {
        id: noteIcon
        property alias source: picture.source
        readonly property bool tinted: GraphicsInfo.api !== GraphicsInfo.Software

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: 3
            color: "#e6e6e6"
            visible: !noteIcon.tinted && picture.source != ""
        }
        Image {
            id: picture
            objectName: "notePicture"
            anchors.fill: parent
            sourceSize: Qt.size(width, height)
            visible: !noteIcon.tinted
        }
        ColorOverlay {
            anchors.fill: picture
            source: picture
            color: "#ffffff"
            visible: noteIcon.tinted
        }
    }

    function noteImage(value) {
        return value === undefined || value === null || String(value) === ""
               ? "" : "qrc:/images/notehead-" + value + ".svg"
    }

    function confirm() {
        const request = isEdit ? changeClickRequest : createClickRequest
        request(panel.inBar, NumberText.beat(panel.inBeat, numberLocale), panel.outBar,
                NumberText.beat(panel.outBeat, numberLocale), tool.intValue)
        if (panel.rangeMessage === "")
            close()
    }

    title: isEdit ? "Edit Click Resolution" : "Change Click Resolution"
    // Wide enough for the window's title beside the title bar's buttons.
    width: Math.max(panel.comboBoxWidth * 2.5, titleMetrics.advanceWidth + 150)
    toolHeight: column.implicitHeight + 50
    modality: Qt.ApplicationModal
    flags: Qt.CustomizeWindowHint | Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    onWindowClosing: clickToolClosing()

    TextMetrics {
        id: titleMetrics
        font.bold: true
        font.pixelSize: 14
        text: tool.title
    }

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 25
        spacing: 15

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) tool.close() }
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) tool.confirm() }

        BarAndBeatPanel {
            id: panel
            objectName: "barAndBeatPanel"
            hasDuration: true
            Layout.fillWidth: true
            onPressEnter: tool.confirm()
            onInBarInputChanged: {
                tool.inBarChanged()
                tool.updateAvailableClicks()
            }
            onInBeatInputChanged: {
                tool.inBeatChanged()
                tool.updateAvailableClicks()
            }
            onOutBarInputChanged: tool.updateAvailableClicks()
            onOutBeatInputChanged: tool.updateAvailableClicks()
        }

        Label {
            objectName: "clickLabel"
            text: "Click Resolution"
            color: theme.default_text_color
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
        }

        CustomComboBox {
            id: clickInput
            objectName: "clickInput"
            Layout.preferredWidth: 125
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignHCenter
            onEnterPressed: tool.confirm()
            Component.onCompleted: {
                mainLabel.visible = false
                comboControl.forceActiveFocus()
            }

            delegate: ItemDelegate {
                id: clickRow

                width: ListView.view ? ListView.view.width : clickInput.width
                implicitHeight: 40
                highlighted: ListView.isCurrentItem
                padding: 0
                background: null
                contentItem: Item {
                }

                Rectangle {
                    anchors.fill: parent
                    color: clickRow.highlighted || (clickRow.hovered && !clickInput.comboControl.arrowSelection)
                           ? Qt.lighter(clickInput.default_popup_bg_color, 1.3)
                           : clickInput.default_popup_bg_color

                    NoteIcon {
                        anchors.centerIn: parent
                        width: 25
                        height: 25
                        source: tool.noteImage(modelData)
                    }
                }
            }

            NoteIcon {
                objectName: "fieldIcon"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: tool.noteImage(clickInput.displayText)
                visible: clickInput.displayText !== ""
            }
        }

        // Read before OK: the edit is still made, but it is not heard.
        Text {
            id: noteText
            objectName: "toolNote"
            // Wrapped at the column's width from the start, so that its height
            // is known before the layout runs.
            width: column.width
            visible: tool.toolNote !== ""
            text: tool.toolNote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: theme.small_font
            color: theme.default_text_color
            Layout.fillWidth: true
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
            visible: false
        }
    }
}
