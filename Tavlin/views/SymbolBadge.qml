import QtQuick
import Tavlin.Views

// A system symbol on a round badge: white on the tint when on, secondary on a faint fill when off.
Item {
    id: badge
    property string symbol
    property bool on
    property color tint: Style.accent
    property real size: 28

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    SpringColor { id: fill; to: badge.on ? badge.tint : Style.quaternaryFill }
    SpringColor { id: ink; to: badge.on ? Style.highlightText : Style.secondary }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: fill.value
    }
    SymbolImage {
        anchors.centerIn: parent
        width: Math.round(badge.size * 0.56)
        height: width
        symbol: badge.symbol
        color: ink.value
    }
}
