pragma Singleton
import QtQuick
import Tavlin.Views

// The colours, fonts and motion the widgets share. Colours are the desktop's scheme, light or
// dark, as core's Scheme holds them (where their contrast is tested); a point is a
// device-independent pixel.
QtObject {
    id: style

    readonly property var colors: Desktop.colors
    readonly property bool dark: Desktop.prefersDark

    readonly property color window: colors.window
    readonly property color text: colors.text
    readonly property color secondary: colors.secondary
    readonly property color tertiary: colors.tertiary
    readonly property color quaternaryFill: colors.fill
    readonly property color quinaryFill: colors.tile
    readonly property color separator: colors.separator
    readonly property color edge: colors.edge
    readonly property color hint: colors.hint
    readonly property color accent: colors.accent
    readonly property color accentText: colors.accentText
    readonly property color highlight: colors.highlight
    readonly property color highlightText: colors.highlightText
    readonly property color switchOff: colors.switchOff
    readonly property color knob: colors.knob
    readonly property color focus: colors.accent
    readonly property color orange: colors.orange
    readonly property color orangeFill: colors.orangeFill
    readonly property color red: colors.red
    readonly property color green: colors.green
    readonly property color greenFill: colors.greenFill
    readonly property real noticeTint: colors.noticeTint

    // The paw's state colours, the same as the tray's.
    readonly property color pawGreen: "#30b84c"
    readonly property color pawAmber: Qt.rgba(1.0, 0.72, 0.0, 1.0)
    readonly property color pawRed: "#f03a2e"

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function mix(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
    }

    // Text styles, scaled from the desktop's font.
    readonly property font base: Qt.application.font
    readonly property real basePoints: base.pointSizeF > 0 ? base.pointSizeF : 10
    readonly property font body: Qt.font({ family: base.family, pointSize: basePoints })
    readonly property font headline: Qt.font({ family: base.family, pointSize: basePoints, weight: Font.DemiBold })
    readonly property font callout: Qt.font({ family: base.family, pointSize: basePoints * 0.94 })
    readonly property font calloutBold: Qt.font({ family: base.family, pointSize: basePoints * 0.94, weight: Font.DemiBold })
    readonly property font caption: Qt.font({ family: base.family, pointSize: Math.max(7.5, basePoints * 0.85) })
    readonly property font captionMedium: Qt.font({ family: base.family, pointSize: Math.max(7.5, basePoints * 0.85), weight: Font.Medium })
    readonly property font title2: Qt.font({ family: base.family, pointSize: basePoints * 1.35, weight: Font.DemiBold })

    // State changes spring with a response of 0.2 s and a damping fraction of 0.85: stiffness
    // (2 pi / 0.2)^2 and damping 2 * 0.85 * sqrt(stiffness), per 16 ms step as SpringAnimation
    // takes them.
    readonly property bool reduceMotion: Desktop.reduceMotion
    readonly property real springStiffness: Math.pow(2 * Math.PI / 0.2, 2) * 0.016
    readonly property real springDamping: 2 * 0.85 * (2 * Math.PI / 0.2) * 0.016
}
