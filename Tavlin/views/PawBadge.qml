import QtQuick
import Tavlin.Views

// The paw on a round badge in the colour of the session's state (0 off, 1 awake,
// 2 display on, 3 attention).
Item {
    id: badge
    property int pawState: 0
    property real size: 38

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    readonly property color stateColor: pawState === 1 ? Style.pawGreen
                                      : pawState === 2 ? Style.pawAmber
                                      : pawState === 3 ? Style.pawRed : Style.quaternaryFill
    SpringColor { id: fill; to: badge.stateColor }
    SpringColor { id: ink; to: badge.pawState === 0 ? Style.secondary : "white" }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: fill.value
    }
    PawShape {
        anchors.centerIn: parent
        width: badge.size * 0.52
        height: width
        color: ink.value
    }
}
