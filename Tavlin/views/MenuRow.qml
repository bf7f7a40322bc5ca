import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// One row of the tray panel: a full-width button that lights up under the pointer, with an
// optional dot after its title and a key hint at its end.
AbstractButton {
    id: row
    property string shortcut: ""
    property bool badge: false

    Layout.fillWidth: true
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    Accessible.name: text

    background: Rectangle {
        radius: 6
        color: row.hovered ? Style.highlight : "transparent"
    }
    contentItem: RowLayout {
        spacing: 6
        Label {
            text: row.text
            color: row.hovered ? Style.highlightText : Style.text
        }
        Rectangle {
            visible: row.badge
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: Style.accent
        }
        Item { Layout.fillWidth: true }
        Label {
            visible: row.shortcut !== ""
            text: row.shortcut
            color: row.hovered ? Style.highlightText : Style.hint
        }
    }
}
