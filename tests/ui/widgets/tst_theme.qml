import QtQuick
import QtTest
import com.quillmere.mivo_ui

// The theme's values as Qt 6.4 computes them (8 bits per channel), each derived
// colour from the full-precision colour it derives from.
TestCase {
    name: "Theme"

    MivoTheme { id: theme }

    function test_values_data() {
        return [
            { tag: "default_text_color", value: "#a4a4a4" },
            { tag: "dim_text_color", value: "#7e7e7e" },
            { tag: "default_text_header_color", value: "#808080" },
            { tag: "light_text_color", value: "#e8e8e8" },
            { tag: "tab_selected_text_color", value: "#ffffff" },
            { tag: "hyperlink_text_color", value: "#00a8e4" },
            { tag: "default_font", font: { pixelSize: 14, bold: false } },
            { tag: "small_font", font: { pixelSize: 11, bold: false } },
            { tag: "heavy_label", font: { pixelSize: 14, bold: true } },
            { tag: "default_mobile_font", font: { pixelSize: 19, bold: false } },
            { tag: "heavy_mobile_font", font: { pixelSize: 19, bold: true } },
            { tag: "mobile_label_font", font: { pixelSize: 25, bold: false } },
            { tag: "default_bg_color", value: "#202020" },
            { tag: "default_bg_color_popup", value: "#262626" },
            { tag: "lighter_bg_color_popup", value: "#2e2e2e" },
            { tag: "default_bg_unselected_color", value: "#191919" },
            { tag: "default_bg_hover_color", value: "#2a2a2a" },
            { tag: "light_background_color", value: "#1b1b1b" },
            { tag: "dark_background_color", value: "#1b1b1b" },
            { tag: "lighter_background_color", value: "#232323" },
            { tag: "high_vis_popup_unselected", value: "#666666" },
            { tag: "high_vis_popup_selected", value: "#7a7a7a" },
            { tag: "high_vis_blue_background", value: "#00a8e4" },
            { tag: "light_border_color", value: "#3c3c3c" },
            { tag: "default_selected_color", value: "#363636" },
            { tag: "default_selected_color_intense", value: "#0f4259" },
            { tag: "default_selected_color_intense_opaque", value: "#26a5de" },
            { tag: "bevel_dark_color", value: "#191919" },
            { tag: "bevel_light_color", value: "#3c3c3c" },
            { tag: "bevel_width", number: 1 },
            { tag: "checkbox_color", value: "#1e7c46" },
            { tag: "on_indicator_color", value: "#7cfc00" },
            { tag: "off_indicator_color", value: "#696969" },
            { tag: "flowControlDefaultColor", value: "#333333" },
            { tag: "fermataColor", value: "#6e3493" },
            { tag: "repeatColor", value: "#daa520" },
            { tag: "vampColor", value: "#00bfff" },
            { tag: "transposeColor", value: "#e9e900" },
            { tag: "clickColor", value: "#00ab92" },
            { tag: "caesuraColor", value: "#dc143c" },
        ]
    }

    function test_values(data) {
        const actual = theme[data.tag]
        verify(actual !== undefined, data.tag)
        if (data.font !== undefined) {
            compare(actual.pixelSize, data.font.pixelSize)
            compare(actual.bold, data.font.bold)
        } else if (data.number !== undefined) {
            compare(actual, data.number)
        } else {
            compare(String(actual), data.value)
        }
    }

    function test_derivedColoursKeepFullPrecision() {
        // Both round to #1b1b1b, but the derived one lies a shade below grey 27.
        verify(theme.dark_background_color.r < theme.light_background_color.r)
        verify(Qt.colorEqual(theme.high_vis_blue_background, theme.hyperlink_text_color))
    }
}
