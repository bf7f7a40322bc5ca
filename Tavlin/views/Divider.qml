import QtQuick
import Tavlin.Views

// A divider between rows of a group, indented past the rows' badges.
Item {
    implicitHeight: 1
    Accessible.ignored: true
    Rectangle {
        x: 50
        width: parent.width - 50
        height: 1
        color: Style.separator
    }
}
