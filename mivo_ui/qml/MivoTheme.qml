import QtQuick

// The read-only look of every window: colours, fonts and sizes. Derived colours
// keep the full precision of the colour they derive from, as Qt.lighter and
// Qt.darker compute it (16 bits a channel, "#rrrrggggbbbb"). The values are
// literals, not expressions: every view holds a theme of its own, and hundreds
// of expressions per window cost a good part of the start. The expression each
// value stands for follows it.
QtObject {
    readonly property color default_text_color: "#a4a4a4" // Qt.rgba(164 / 255, 164 / 255, 164 / 255, 1)
    readonly property color dim_text_color: "#7ea57ea57ea5" // Qt.darker(default_text_color, 1.3)
    readonly property color default_text_header_color: "#808080" // Qt.rgba(128 / 255, 128 / 255, 128 / 255, 1)
    readonly property color light_text_color: "#e8e8e8" // Qt.rgba(232 / 255, 232 / 255, 232 / 255, 1)
    readonly property color tab_selected_text_color: "#ffffff" // Qt.rgba(1, 1, 1, 1)
    readonly property color hyperlink_text_color: "#00a8e4" // Qt.rgba(0 / 255, 168 / 255, 228 / 255, 1)

    readonly property font default_font: Qt.font({ pixelSize: 14 })
    readonly property font small_font: Qt.font({ pixelSize: 11 })
    readonly property font heavy_label: Qt.font({ pixelSize: 14, bold: true })
    readonly property font default_mobile_font: Qt.font({ pixelSize: 19 })
    readonly property font heavy_mobile_font: Qt.font({ pixelSize: 19, bold: true })
    readonly property font mobile_label_font: Qt.font({ pixelSize: 25 })

    readonly property color default_bg_color: "#202020" // Qt.lighter(Qt.rgba(40 / 255, 40 / 255, 40 / 255, 1), 0.8)
    readonly property color default_bg_color_popup: "#268c268c268c" // Qt.lighter(default_bg_color, 1.2)
    readonly property color lighter_bg_color_popup: "#2e412e412e41" // Qt.lighter(default_bg_color_popup, 1.2)
    readonly property color default_bg_unselected_color: "#18b618b618b6" // Qt.darker(default_bg_color, 1.3)
    readonly property color default_bg_hover_color: "#29c329c329c3" // Qt.lighter(default_bg_color, 1.3)
    readonly property color light_background_color: "#1b1b1b" // Qt.rgba(27 / 255, 27 / 255, 27 / 255, 1)
    readonly property color dark_background_color: "#1ac51ac51ac5" // Qt.darker(default_bg_color, 1.2)
    readonly property color lighter_background_color: "#235623562356" // Qt.lighter(default_bg_color, 1.1)
    readonly property color high_vis_popup_unselected: "#666666" // Qt.rgba(102 / 255, 102 / 255, 102 / 255, 1)
    readonly property color high_vis_popup_selected: "#7ae07ae07ae0" // Qt.lighter(high_vis_popup_unselected, 1.2)
    readonly property color high_vis_blue_background: "#00a8e4" // hyperlink_text_color
    readonly property color light_border_color: "#3c3c3c" // Qt.rgba(60 / 255, 60 / 255, 60 / 255, 1)
    readonly property color default_selected_color: "#363636" // Qt.rgba(54 / 255, 54 / 255, 54 / 255, 1)
    readonly property color default_selected_color_intense: "#0f4242415925" // Qt.lighter(Qt.rgba(38 / 255, 165 / 255, 222 / 255, 1), 0.4)
    readonly property color default_selected_color_intense_opaque: "#26a5de" // Qt.rgba(38 / 255, 165 / 255, 222 / 255, 1)
    readonly property color bevel_dark_color: "#191919" // Qt.rgba(25 / 255, 25 / 255, 25 / 255, 1)
    readonly property color bevel_light_color: "#3c3c3c" // Qt.rgba(60 / 255, 60 / 255, 60 / 255, 1)
    readonly property int bevel_width: 1
    readonly property color checkbox_color: "#1e7c46" // Qt.rgba(30 / 255, 124 / 255, 70 / 255, 1)
    readonly property color on_indicator_color: "lawngreen"
    readonly property color off_indicator_color: "dimgray"

    readonly property color flowControlDefaultColor: "#333"
    readonly property color fermataColor: "#6e3493"
    readonly property color repeatColor: "#DAA520"
    readonly property color vampColor: "#00BFFF"
    readonly property color transposeColor: "#e9e900"
    readonly property color clickColor: "#00ab92"
    readonly property color caesuraColor: "#DC143C"
}
