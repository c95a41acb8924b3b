import QtQuick
import QtQuick.Controls
import com.quillmere.mivo_ui

// A labelled marker (also the song's keys, tempos and meters). When neighbours
// crowd it the timeline hides its label and it shows a small diamond with the
// label as tool tip.
Item {
    id: control

    property double viewScale: 1.0
    property int basePosition: 0
    property string labelText: "Label"
    property bool visibleLabel: true
    property int diamondSize: 8
    // The diamond sits a little under the label line.
    property int diamondHeight: Math.sqrt((2 * diamondSize) ^ 2)
    property color textColorDefault: "white"
    property color textColorHover: "white"
    property color backgroundColorDefault: "#404040"
    property color backgroundColorHover: "white"
    property bool editable: false
    property bool selected: false
    property bool doHighlight: true

    signal clicked()
    signal doubleClicked()
    signal dragged(int start, int end)

    x: viewScale * basePosition
    width: labelMetrics.width + 5
    height: visibleLabel ? 20 : diamondHeight
    z: 16000

    function reportDrag() {
        control.dragged(control.x / control.viewScale, (control.x + control.width) / control.viewScale)
    }
    function restorePosition() {
        control.x = Qt.binding(function() { return control.viewScale * control.basePosition })
    }
    // A view used again for another marker: back to how a new one starts, but
    // for its label's visibility, which the timeline sets after every build.
    function restore() {
        selected = false
        restorePosition()
    }

    // Whether the mouse is over the diamond, which then shows the label as tool tip.
    property bool diamondHovered: false

    // Each part is made the first time it shows and kept after: a timeline holds
    // hundreds of markers, and most only ever show one of the two. While the
    // timeline has yet to say whether the label shows, neither is made.
    property bool labelPending: false

    function makeShownPart() {
        if (labelPending) {
            return
        }
        if (visibleLabel) {
            labelPart.active = true
        } else {
            diamondPart.active = true
        }
    }
    onVisibleLabelChanged: makeShownPart()
    onLabelPendingChanged: makeShownPart()
    Component.onCompleted: makeShownPart()

    TextMetrics {
        id: labelMetrics
        font.pixelSize: 10
        text: control.labelText
    }

    Loader {
        id: labelPart
        anchors.fill: parent
        active: false
        visible: control.visibleLabel
        sourceComponent: Item {
            Text {
                y: -2
                height: parent.height
                text: control.labelText + " "
                textFormat: Text.PlainText
                font.pixelSize: 10
                verticalAlignment: Text.AlignVCenter
                color: labelArea.containsMouse && control.doHighlight && control.editable
                       ? control.textColorHover : control.textColorDefault
            }

            MouseArea {
                id: labelArea
                property bool moved: false
                anchors.fill: parent
                enabled: control.visibleLabel
                hoverEnabled: true
                cursorShape: control.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
                drag.target: control.editable ? control : undefined
                drag.axis: Drag.XAxis
                drag.smoothed: false
                onPressed: moved = false
                onPositionChanged: if (drag.active) moved = true
                onClicked: if (control.editable) control.clicked()
                onDoubleClicked: control.doubleClicked()
                onReleased: {
                    if (moved && control.editable) {
                        control.reportDrag()
                    }
                    moved = false
                }
                onCanceled: {
                    moved = false
                    control.restorePosition()
                }
            }

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: 3
                opacity: 0.7
                border.width: 1
                border.color: labelArea.containsMouse && control.editable && !control.selected ? "gray" : "white"
                visible: (control.selected && control.visibleLabel) || (labelArea.containsMouse && control.editable)
            }
        }
    }

    Loader {
        id: diamondPart
        x: -control.diamondSize / 2
        y: control.height / 2 + control.diamondHeight / 2
        width: control.diamondSize
        height: control.diamondSize
        active: false
        visible: !control.visibleLabel
        sourceComponent: Rectangle {
            rotation: 45
            border.color: "#515151"
            color: diamondArea.containsMouse && control.doHighlight && control.editable
                   ? control.backgroundColorHover : control.backgroundColorDefault

            MouseArea {
                id: diamondArea
                property bool moved: false
                anchors.fill: parent
                enabled: !control.visibleLabel
                hoverEnabled: true
                cursorShape: control.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
                drag.target: control
                drag.axis: Drag.XAxis
                drag.smoothed: false
                onContainsMouseChanged: control.diamondHovered = containsMouse
                onPressed: moved = false
                onPositionChanged: if (drag.active) moved = true
                onClicked: if (control.editable) control.clicked()
                onReleased: {
                    if (moved && control.editable) {
                        control.reportDrag()
                    }
                    moved = false
                }
                onCanceled: {
                    moved = false
                    control.restorePosition()
                }
            }

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                radius: 1
                opacity: 0.7
                border.width: 1
                border.color: "white"
                visible: control.selected
            }
        }
    }

    // Made only while it shows: a timeline holds hundreds of markers, and a tool
    // tip each would slow every build.
    Loader {
        active: control.diamondHovered && !control.visibleLabel
        sourceComponent: Component {
            MivoToolTip {
                text: control.labelText
                visible: true
                y: -height * 1.1
            }
        }
    }
}
