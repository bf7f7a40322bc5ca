import QtQuick
import QtQuick.Controls
import Tavlin.Views

// A button whose action cannot be undone: red text on a flat button face. Flat, because
// Fusion's gradient lightens a dark face until red text no longer reads on it.
Button {
    id: control
    palette.buttonText: Style.red
    background: Rectangle {
        implicitWidth: 80
        implicitHeight: 24
        radius: 2
        color: Style.colors.button
        border.color: control.down || control.hovered ? Style.red : Style.edge
    }
}
