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
    // timeline has yet to say whether the label shows, neither is made. The parts
    // are made without a loader each, and their frames and the tool tip only
    // when first needed: every item a marker holds counts hundreds of times.
    property bool labelPending: false
    property Item labelPart: null
    property Item diamondPart: null

    function makeShownPart() {
        if (labelPending) {
            return
        }
        if (visibleLabel && !labelPart) {
            labelPart = labelComponent.createObject(control)
        } else if (!visibleLabel && !diamondPart) {
            diamondPart = diamondComponent.createObject(control)
        }
    }
    onVisibleLabelChanged: makeShownPart()
    onLabelPendingChanged: makeShownPart()
    Component.onCompleted: makeShownPart()

    // The tool tip exists only while it shows.
    property QtObject toolTip: null
    onDiamondHoveredChanged: {
        if (diamondHovered && !visibleLabel && !toolTip) {
            toolTip = toolTipComponent.createObject(control)
        } else if (!diamondHovered && toolTip) {
            toolTip.destroy()
            toolTip = null
        }
    }

    TextMetrics {
        id: labelMetrics
        font.pixelSize: 10
        text: control.labelText
    }

    Component {
        id: labelComponent

        Text {
            id: label
            // The frame of a selected or hovered label, made when first needed.
            property Item frame: null
            readonly property bool framed: (control.selected && control.visibleLabel)
                                           || (labelArea.containsMouse && control.editable)
            onFramedChanged: if (framed && !frame) frame = labelFrameComponent.createObject(label)

            y: -2
            height: control.height
            visible: control.visibleLabel
            text: control.labelText + " "
            textFormat: Text.PlainText
            font.pixelSize: 10
            verticalAlignment: Text.AlignVCenter
            color: labelArea.containsMouse && control.doHighlight && control.editable
                   ? control.textColorHover : control.textColorDefault

            MouseArea {
                id: labelArea
                property bool moved: false
                y: 2
                width: control.width
                height: control.height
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

            Component {
                id: labelFrameComponent

                Rectangle {
                    y: 2
                    width: control.width
                    height: control.height
                    color: "transparent"
                    radius: 3
                    opacity: 0.7
                    border.width: 1
                    border.color: labelArea.containsMouse && control.editable && !control.selected ? "gray" : "white"
                    visible: label.framed
                }
            }
        }
    }

    Component {
        id: diamondComponent

        Rectangle {
            id: diamond
            // The frame of a selected diamond, made when first needed.
            property Item frame: null

            x: -control.diamondSize / 2
            y: control.height / 2 + control.diamondHeight / 2
            width: control.diamondSize
            height: control.diamondSize
            visible: !control.visibleLabel
            rotation: 45
            border.color: "#515151"
            color: diamondArea.containsMouse && control.doHighlight && control.editable
                   ? control.backgroundColorHover : control.backgroundColorDefault

            function makeFrame() {
                if (control.selected && !frame) {
                    frame = diamondFrameComponent.createObject(diamond)
                }
            }
            Component.onCompleted: makeFrame()
            Connections {
                target: control
                function onSelectedChanged() { diamond.makeFrame() }
            }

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

            Component {
                id: diamondFrameComponent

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
    }

    Component {
        id: toolTipComponent

        MivoToolTip {
            text: control.labelText
            visible: true
            y: -height * 1.1
        }
    }
}
