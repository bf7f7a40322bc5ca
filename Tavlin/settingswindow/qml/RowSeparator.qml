import QtQuick
import QtQuick.Layouts
import Tavlin.Views

// The thin line between two rows of a section.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Style.separator
}
