pragma Singleton
import QtQuick
import Tavlin.Views

// The colours, fonts and motion the widgets share. Colours follow the application's palette
// (the desktop's, light or dark); a point is a device-independent pixel.
QtObject {
    id: style

    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property color text: palette.windowText
    readonly property color secondary: Qt.rgba(text.r, text.g, text.b, dark ? 0.62 : 0.66)
    readonly property color tertiary: Qt.rgba(text.r, text.g, text.b, dark ? 0.48 : 0.52)
    readonly property color quaternaryFill: Qt.rgba(text.r, text.g, text.b, dark ? 0.16 : 0.1)
    readonly property color quinaryFill: Qt.rgba(text.r, text.g, text.b, dark ? 0.07 : 0.045)
    readonly property color separator: Qt.rgba(text.r, text.g, text.b, dark ? 0.16 : 0.12)
    readonly property color accent: palette.highlight
    readonly property color orange: dark ? "#ff9f0a" : "#f08c00"
    readonly property color red: dark ? "#ff453a" : "#e0352b"
    readonly property color green: dark ? "#30d158" : "#28a745"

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
