import QtQuick
import Tavlin.Views

// The application's picture: the white paw on a rounded square in the awake green.
Item {
    id: icon
    property real size: 52
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: icon.size * 0.225
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(Style.pawGreen, 1.18) }
            GradientStop { position: 1; color: Qt.darker(Style.pawGreen, 1.12) }
        }
    }
    PawShape {
        anchors.centerIn: parent
        width: icon.size * 0.62
        height: width
        color: "white"
    }
}
