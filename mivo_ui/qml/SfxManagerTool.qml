import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import "HeldKey.js" as HeldKey

// The sound-effect manager: source files on the left, instances on the right.
// The window only shows its owner's two models, keeps the selection and the
// ids of the instances it started, and reports every request by signal; the
// owner carries them out and reports finished sounds through sfxFinished.
Window {
    id: window

    property alias availableSoundEffectsModel: sourceList.model
    property alias soundEffectInstancesModel: instanceList.model
    property string selectedSfxEffectId: ""
    property string selectedSfxInstanceEventId: ""
    property var playing: []

    signal playSfx(string eventId)
    signal stopSfx(string eventId)
    signal addSoundEffectInstanceClicked(string effectId)
    signal editSoundEffectInstanceClicked(string eventId)
    signal deleteSoundEffectInstanceClicked(string eventId)
    signal soundEffectSelected(var index)
    signal playStateUpdated()
    signal requestClose()
    signal sfxFinished(string eventId)
    signal resetSfxButton(string eventId)
    signal playStateUpdatedExternally(string eventId)

    function playingContains(eventId) {
        return playing.indexOf(eventId) !== -1
    }

    function removeFromPlaying(eventId) {
        playing = playing.filter((id) => id !== eventId)
        playStateUpdated()
    }

    function addToPlaying(eventId) {
        playing = playing.concat([eventId])
        playStateUpdated()
    }

    function enableModificationButtons() {
        return selectedSfxInstanceEventId !== "" && playing.length === 0
    }

    function enableCreationButton() {
        return playing.length === 0 && sourceList.count > 0
    }

    function requestCreate() {
        addSoundEffectInstanceClicked(selectedSfxEffectId)
        playStateUpdated()
    }

    function requestEdit() {
        stopSfx(selectedSfxInstanceEventId)
        editSoundEffectInstanceClicked(selectedSfxInstanceEventId)
        playStateUpdated()
    }

    function requestDelete() {
        stopSfx(selectedSfxInstanceEventId)
        deleteSoundEffectInstanceClicked(selectedSfxInstanceEventId)
        selectedSfxInstanceEventId = ""
        playStateUpdated()
    }

    // Whether the instance row at `index` may become current. Rows whose
    // sound is not ready take no input; the arrow keys skip them too.
    function instanceRowReady(index) {
        const rows = instanceList.model
        if (rows && typeof rows.get === "function") {
            const entry = rows.get(index)
            return !entry || entry.isReady !== false
        }
        let item = instanceList.itemAtIndex(index)
        if (!item) {
            instanceList.positionViewAtIndex(index, ListView.Contain)
            item = instanceList.itemAtIndex(index)
        }
        return !item || item.rowReady
    }

    function moveInstanceRow(step) {
        for (let i = instanceList.currentIndex + step; i >= 0 && i < instanceList.count; i += step) {
            if (instanceRowReady(i)) {
                instanceList.currentIndex = i
                return
            }
        }
    }

    // Every row gets the report; the window handles it once, so an instance
    // whose row is scrolled out of view still leaves the playing record.
    onSfxFinished: (eventId) => {
        if (playingContains(eventId))
            playing = playing.filter((id) => id !== eventId)
        playStateUpdated()
    }

    onClosing: requestClose()

    title: qsTr("SFX Manager")
    width: 800
    height: 600
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    color: theme.dark_background_color

    MivoTheme { id: theme }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10

        Keys.onEscapePressed: (event) => { if (!HeldKey.repeated(event)) window.close() }
        Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) window.close() }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            ColumnLayout {
                Layout.preferredWidth: window.width * 0.4
                Layout.fillHeight: true
                spacing: 10

                Text {
                    text: qsTr("SFX Source Files")
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: theme.light_text_color
                    Layout.alignment: Qt.AlignHCenter
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: theme.default_bg_color

                    BasicBevel {
                    }

                    ListView {
                        id: sourceList
                        objectName: "sourceList"
                        anchors.fill: parent
                        focus: true
                        activeFocusOnTab: true
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        keyNavigationEnabled: true
                        ScrollBar.vertical: CustomScrollBar { id: sourceScrollBar }

                        onCurrentIndexChanged: {
                            window.selectedSfxEffectId = currentItem ? currentItem.rowSfxId : ""
                            window.soundEffectSelected(currentIndex)
                            window.selectedSfxInstanceEventId = ""
                            sourceList.forceActiveFocus()
                        }

                        Keys.onTabPressed: (event) => {
                            instanceList.forceActiveFocus()
                            event.accepted = true
                        }
                        Keys.onBacktabPressed: (event) => {
                            closeButton.forceActiveFocus()
                            event.accepted = true
                        }
                        Keys.onSpacePressed: (event) => {
                            if (HeldKey.repeated(event))
                                return
                            if (window.enableCreationButton())
                                window.requestCreate()
                            event.accepted = true
                        }

                        delegate: Rectangle {
                            id: sourceRow

                            readonly property string rowSfxId: model.sfxid === undefined ? "" : model.sfxid
                            readonly property bool isCurrent: ListView.isCurrentItem

                            width: sourceList.width - sourceScrollBar.width
                            height: 40
                            color: isCurrent ? Qt.lighter(theme.default_bg_color, 1.3) : theme.default_bg_color

                            FocusHighlight {
                                anchors.fill: parent
                                visible: sourceRow.isCurrent && sourceList.activeFocus
                            }

                            Text {
                                id: sourceText
                                objectName: "sourceText"
                                x: 10
                                width: parent.width - 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: model.displayname === undefined ? "" : model.displayname
                                textFormat: Text.PlainText
                                color: "white"
                                font: theme.default_font
                                elide: Text.ElideRight
                            }

                            MouseArea {
                                id: sourceArea
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: sourceList.currentIndex = index
                                onDoubleClicked: {
                                    if (window.enableCreationButton())
                                        window.requestCreate()
                                }
                                ToolTip.visible: sourceText.truncated && containsMouse
                                ToolTip.text: sourceText.text
                                ToolTip.delay: 1000
                                ToolTip.timeout: 5000
                            }
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 2
                        border.color: theme.default_selected_color_intense
                        opacity: 0.7
                        visible: sourceList.activeFocus
                    }
                }
            }

            ColumnLayout {
                id: rightColumn
                Layout.preferredWidth: window.width * 0.6
                Layout.fillHeight: true
                spacing: 10

                Text {
                    text: qsTr("Instances")
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    color: theme.light_text_color
                    Layout.alignment: Qt.AlignHCenter
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: theme.default_bg_color

                    BasicBevel {
                    }

                    ListView {
                        id: instanceList
                        objectName: "instanceList"
                        anchors.fill: parent
                        activeFocusOnTab: true
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        keyNavigationEnabled: true
                        ScrollBar.vertical: CustomScrollBar { id: instanceScrollBar }

                        onCurrentIndexChanged: {
                            window.selectedSfxInstanceEventId = currentItem ? currentItem.rowEventId : ""
                            window.playStateUpdated()
                        }

                        Keys.onUpPressed: (event) => {
                            window.moveInstanceRow(-1)
                            event.accepted = true
                        }
                        Keys.onDownPressed: (event) => {
                            window.moveInstanceRow(1)
                            event.accepted = true
                        }
                        // Space follows the Edit button's rule.
                        Keys.onSpacePressed: (event) => {
                            if (HeldKey.repeated(event))
                                return
                            if (window.enableModificationButtons())
                                window.requestEdit()
                            event.accepted = true
                        }

                        delegate: Rectangle {
                            id: instanceRow

                            readonly property string rowEventId: model.eventId === undefined ? "" : model.eventId
                            readonly property bool rowReady: model.isReady !== false
                            readonly property bool isCurrent: ListView.isCurrentItem

                            width: instanceList.width - instanceScrollBar.width
                            height: 40
                            color: isCurrent ? Qt.lighter(theme.default_bg_color, 1.3) : theme.default_bg_color

                            FocusHighlight {
                                anchors.fill: parent
                                visible: instanceRow.isCurrent && instanceList.activeFocus
                            }

                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 5
                                spacing: 5

                                Text {
                                    objectName: "eventIdText"
                                    text: instanceRow.rowEventId
                                    textFormat: Text.PlainText
                                    color: "gray"
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                    Layout.maximumWidth: instanceRow.width * 0.3
                                }

                                Text {
                                    id: summaryText
                                    objectName: "summaryText"
                                    text: model.summary === undefined ? "" : model.summary
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font: theme.default_font
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true

                                    MouseArea {
                                        id: summaryHover
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        acceptedButtons: Qt.NoButton
                                        ToolTip.visible: summaryText.truncated && containsMouse
                                        ToolTip.text: summaryText.text
                                        ToolTip.delay: 1000
                                        ToolTip.timeout: 5000
                                    }
                                }

                                SfxPlayButton {
                                    id: rowPlayButton
                                    objectName: "playButton"
                                    Layout.preferredWidth: 24
                                    Layout.preferredHeight: 24
                                    playing: window.playingContains(instanceRow.rowEventId)
                                    buttonManagesState: false

                                    MouseArea {
                                        objectName: "playArea"
                                        anchors.fill: parent
                                        onClicked: {
                                            const id = instanceRow.rowEventId
                                            if (window.playingContains(id)) {
                                                window.stopSfx(id)
                                                window.removeFromPlaying(id)
                                            } else {
                                                window.playSfx(id)
                                                window.addToPlaying(id)
                                            }
                                        }
                                    }
                                }
                            }

                            MouseArea {
                                objectName: "selectArea"
                                x: 0
                                y: 0
                                width: parent.width * 0.75
                                height: parent.height
                                onClicked: {
                                    if (instanceRow.rowEventId === window.selectedSfxInstanceEventId)
                                        return
                                    window.selectedSfxInstanceEventId = instanceRow.rowEventId
                                    instanceList.currentIndex = index
                                    instanceList.forceActiveFocus()
                                    window.playStateUpdated()
                                }
                                onDoubleClicked: {
                                    if (instanceRow.rowEventId === window.selectedSfxInstanceEventId
                                            && window.enableModificationButtons()) {
                                        window.stopSfx(window.selectedSfxInstanceEventId)
                                        window.editSoundEffectInstanceClicked(instanceRow.rowEventId)
                                    }
                                }
                            }

                            // A row whose sound is not ready is dimmed and takes no mouse input.
                            Rectangle {
                                objectName: "notReadyCover"
                                anchors.fill: parent
                                color: "#80000000"
                                visible: !instanceRow.rowReady
                                z: 100

                                MouseArea {
                                    anchors.fill: parent
                                    acceptedButtons: Qt.AllButtons
                                }
                            }
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 2
                        border.color: theme.default_selected_color_intense
                        opacity: 0.7
                        visible: instanceList.activeFocus
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: rightColumn.width
            Layout.preferredHeight: 50
            Layout.alignment: Qt.AlignRight
            spacing: 10

            FlatButton {
                id: createButton
                objectName: "createButton"
                text: qsTr("Create")
                enabled: window.enableCreationButton()
                onClicked: window.requestCreate()
            }

            FlatButton {
                id: editButton
                objectName: "editButton"
                text: qsTr("Edit")
                enabled: window.enableModificationButtons()
                onClicked: window.requestEdit()
            }

            FlatButton {
                id: deleteButton
                objectName: "deleteButton"
                text: qsTr("Delete")
                enabled: window.enableModificationButtons()
                onClicked: window.requestDelete()
            }

            Item {
                Layout.fillWidth: true
            }

            FlatButton {
                id: closeButton
                objectName: "closeButton"
                text: qsTr("Close")
                isDefault: true
                onClicked: window.close()
            }
        }
    }
}
