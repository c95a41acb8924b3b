import QtQuick
import QtTest
import com.quillmere.mivo_ui

Item {
    id: root
    width: 400
    height: 100

    // A segment row of 300 pixels: 2 + 300 + 5 (layout spacing) + 35 + 2.
    VolumeIndicatorSegmented {
        id: meter
        width: 344
        height: 12
        segments: 10
    }

    Component {
        id: freshMeter
        VolumeIndicatorSegmented {
            width: 344
            height: 12
            segments: 10
            value: 1
        }
    }

    TestCase {
        name: "VolumeIndicatorSegmented"
        when: windowShown

        function segment(i) { return findChild(meter, "segment" + i) }
        function litWidth(i) { return findChild(segment(i), "colorPart").width }
        function litColor(i) { return findChild(segment(i), "colorPart").color }

        function test_geometryOfTheDefaults() {
            compare(findChild(meter, "grayBar").width, 300)
            compare(meter.spacing, 2)
            compare(meter.radius, 1)
            compare(segment(0).width, 28)
        }

        // full: segments lit over their whole width; partial: the one where
        // the fill ends, with its fraction of the segment.
        function test_levels_data() {
            return [
                { tag: "silence", value: 0, readout: "-∞ dB", full: 0, partial: -1, fraction: 0 },
                { tag: "below silence", value: -0.5, readout: "-∞ dB", full: 0, partial: -1, fraction: 0 },
                { tag: "-60 dB", value: 0.001, readout: "-60 dB", full: 0, partial: 0, fraction: 0.091 * 282 / 28 },
                { tag: "half", value: 0.5, readout: "-6 dB", full: 7, partial: 7, fraction: 0.0863 * 282 / 28 },
                { tag: "full scale", value: 1, readout: "0 dB", full: 10, partial: -1, fraction: 0 },
                { tag: "above full scale", value: 2, readout: "6 dB", full: 10, partial: -1, fraction: 0 },
            ]
        }

        function test_levels(data) {
            meter.value = data.value
            compare(findChild(meter, "readout").text, data.readout)
            for (let i = 0; i < meter.segments; ++i) {
                const lit = i < data.full || i === data.partial
                if (i < data.full)
                    compare(litWidth(i), segment(i).width, "segment " + i)
                else if (i === data.partial)
                    fuzzyCompare(litWidth(i) / segment(i).width, data.fraction, 0.01, "segment " + i)
                else
                    compare(litWidth(i), 0, "segment " + i)
                const expected = lit ? meter.interpolateColor(meter.startColor, meter.endColor, i / 10)
                                     : Qt.color("#444")
                verify(Qt.colorEqual(litColor(i), expected), "colour of segment " + i)
            }
        }

        // The inner glow is not made with the meter but after the window's next
        // frame; it then shows on lit segments while enabled. Qt's software
        // renderer draws no shader effect: there it is never made.
        function test_glowIsMadeAfterAFrame() {
            const fresh = createTemporaryObject(freshMeter, root, { y: 50 })
            const first = findChild(fresh, "segment0")
            compare(findChild(first, "glow"), null)
            if (fresh.GraphicsInfo.api === GraphicsInfo.Software) {
                // A frame is drawn; the glow is still not made.
                waitForRendering(fresh)
                compare(findChild(first, "glow"), null)
                return
            }
            tryVerify(() => findChild(first, "glow") !== null)
            const glow = findChild(first, "glow")
            verify(glow.visible)
            fresh.value = 0
            verify(!glow.visible)
            fresh.value = 1
            fresh.enableInnerGlow = false
            verify(!glow.visible)
        }

        function test_lastSegmentNeverReachesTheEndColour() {
            meter.value = 1
            const last = litColor(9)
            verify(!Qt.colorEqual(last, meter.endColor))
            verify(Qt.colorEqual(last, meter.interpolateColor(meter.startColor, meter.endColor, 0.9)))
            verify(Qt.colorEqual(litColor(0), meter.startColor))
        }
    }
}
