import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One row of the tray panel: a full-width button that lights up under the pointer, with an
// optional dot after its title and a key hint at its end.
AbstractButton {
    id: row
    property string shortcut: ""
    property bool badge: false

    Layout.fillWidth: true
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    Accessible.name: text

    background: Rectangle {
        radius: 6
        color: row.hovered ? row.palette.highlight : "transparent"
    }
    contentItem: RowLayout {
        spacing: 6
        Label {
            text: row.text
            color: row.hovered ? "white" : row.palette.windowText
        }
        Rectangle {
            visible: row.badge
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: row.palette.highlight
        }
        Item { Layout.fillWidth: true }
        Label {
            visible: row.shortcut !== ""
            text: row.shortcut
            color: row.hovered ? Qt.rgba(1, 1, 1, 0.8) : row.palette.placeholderText
        }
    }
}
