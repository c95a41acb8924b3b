import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "HeldKey.js" as HeldKey

// The round-cornered transport button of the play control: an icon (with a
// second icon and a blue tint for the toggled state), an optional label, a
// pulsing glow while `radiant`, a drop-down chevron, and `shortPressAndHold()`
// when it is held down for `shortPressAndHoldDelay` ms.
Button {
    id: control

    property color textColor: "silver"
    property bool showText: false
    property bool toggled: false
    property bool radiant: false
    property bool colorToggledOn: false
    property bool showDownChevron: false
    property var imageSource: undefined
    property var toggledOnImageSource: undefined
    property alias toolTip: toolTip
    property int pressOffsetX: 2
    property int pressOffsetY: 4
    property int shortPressAndHoldDelay: 500

    signal shortPressAndHold()

    implicitHeight: 52
    implicitWidth: implicitHeight
    // The content spans the whole button; the icon is centred in it.
    padding: 0
    focusPolicy: Qt.TabFocus
    font: theme.default_font

    Keys.onReturnPressed: (event) => { if (!HeldKey.repeated(event)) control.clicked() }
    // A held Space clicks once.
    Keys.onPressed: (event) => HeldKey.holdSpace(event)
    Keys.onReleased: (event) => HeldKey.holdSpace(event)

    onPressed: holdTimer.restart()
    onReleased: holdTimer.stop()
    onCanceled: holdTimer.stop()

    // Qt's software renderer draws no shader effect.
    readonly property bool drawsEffects: GraphicsInfo.api !== GraphicsInfo.Software

    MivoTheme { id: theme }

    Timer {
        id: holdTimer
        interval: control.shortPressAndHoldDelay
        repeat: false
        onTriggered: control.shortPressAndHold()
    }

    MivoToolTip {
        id: toolTip
        delay: 500
        visible: control.hovered && text !== ""
    }

    Image {
        objectName: "chevron"
        source: "qrc:/images/arrow_drop_down.svg"
        fillMode: Image.PreserveAspectFit
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: control.pressed ? control.pressOffsetX : control.pressOffsetX + 3
        anchors.bottomMargin: control.pressed ? control.pressOffsetY : control.pressOffsetY + 3
        visible: control.showDownChevron
        opacity: control.enabled && !control.pressed ? 1.0 : 0.5
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillHeight: true
        }

        Item {
            id: iconBox
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: control.pressed ? control.pressOffsetX : 0
            Layout.topMargin: control.pressed ? control.pressOffsetY : 0

            Image {
                id: iconImage
                objectName: "icon"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                opacity: control.enabled && !control.pressed ? 1.0 : 0.5
                source: {
                    const toggledSet = control.toggledOnImageSource !== undefined
                            && control.toggledOnImageSource !== null
                            && String(control.toggledOnImageSource) !== ""
                    if (control.toggled && toggledSet)
                        return control.toggledOnImageSource
                    const plainSet = control.imageSource !== undefined && control.imageSource !== null
                    return plainSet ? control.imageSource : ""
                }
            }

            // Made the first time it shows: most buttons are never toggled.
            Loader {
                id: tint
                readonly property bool shown: control.toggled && control.colorToggledOn && control.enabled
                anchors.fill: iconImage
                active: false
                onShownChanged: if (shown) active = true
                Component.onCompleted: if (shown) active = true

                sourceComponent: Colorize {
                    objectName: "toggledTint"
                    source: iconImage
                    hue: 0.547
                    saturation: 0.82
                    lightness: -0.3
                    visible: tint.shown
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: control.showText
            text: control.text
            textFormat: Text.PlainText
            font: theme.default_font
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            opacity: control.enabled ? 1.0 : 0.3
            color: control.down ? Qt.lighter(control.textColor, 0.75) : control.textColor
        }

        Item {
            Layout.fillHeight: true
        }
    }

    background: Item {
        Rectangle {
            id: face
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0.0
                    color: !control.enabled ? "#181818"
                         : control.pressed ? Qt.lighter(Qt.lighter("#181818", 0.4))
                         : control.hovered ? Qt.lighter(Qt.lighter("#181818", 0.6))
                         : "black"
                }
                GradientStop {
                    position: 1.0
                    color: control.pressed ? Qt.lighter(Qt.lighter("#282828", 0.8)) : Qt.lighter("#222222")
                }
            }
        }

        FocusHighlight {
            anchors.fill: parent
            visible: control.activeFocus
        }

        // Qt's software renderer draws no shader effect: there the tint of a
        // toggled button and the glow of a radiant one show as a blue wash over
        // the face, pulsing while radiant.
        Rectangle {
            id: wash
            objectName: "stateWash"
            anchors.fill: parent
            color: "#1596d1"
            opacity: 0.45
            visible: !control.drawsEffects && (tint.shown || glowLoader.shown)

            // Each change repaints on a renderer that walks every item of the
            // window per frame, so the pulse steps a dozen times a second rather
            // than at the display's rate: 0.45 down to 0.2 and back in 1.6 s.
            Timer {
                objectName: "washPulse"
                readonly property int stepsPerHalf: 10
                property int step: 0
                interval: 80
                repeat: true
                running: wash.visible && glowLoader.shown
                onRunningChanged: {
                    step = 0
                    wash.opacity = 0.45
                }
                onTriggered: {
                    step = (step + 1) % (2 * stepsPerHalf)
                    const down = step <= stepsPerHalf ? step : 2 * stepsPerHalf - step
                    wash.opacity = 0.45 - 0.25 * down / stepsPerHalf
                }
            }
        }

        // Made the first time the button is radiant: most never are.
        Loader {
            id: glowLoader
            readonly property bool shown: control.radiant && control.enabled
            anchors.fill: face
            active: false
            onShownChanged: if (shown) active = true
            Component.onCompleted: if (shown) active = true

            sourceComponent: Colorize {
                id: glow
                objectName: "glow"
                source: face
                hue: 0.547
                saturation: 0.87
                lightness: 0.10
                visible: glowLoader.shown

                // Only the hue pulses while the glow shows; it runs only then, so
                // an idle transport bar does not keep the window repainting, and
                // never where the glow is not drawn.
                SequentialAnimation on hue {
                    running: glow.visible && control.drawsEffects
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.547; duration: 800 }
                    NumberAnimation { to: 0.58; duration: 800 }
                }

                SequentialAnimation on lightness {
                    loops: Animation.Infinite
                    paused: control.enabled
                    NumberAnimation { to: 0.35; duration: 800 }
                    NumberAnimation { to: 0.10; duration: 800 }
                    NumberAnimation { to: 0.16; duration: 800 }
                    NumberAnimation { to: 0.05; duration: 800 }
                }
            }
        }
    }
}
