import QtQuick
import QtQuick.Layouts

// The thin line between two rows of a section.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Qt.alpha(palette.windowText, 0.1)
}
