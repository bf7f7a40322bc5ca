import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// One group of a settings form: an optional header above a rounded box of rows, and an optional
// caption under it.
ColumnLayout {
    id: section
    property string header: ""
    property string footer: ""
    default property alias rows: box.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        visible: section.header !== ""
        text: section.header
        font.weight: Font.DemiBold
        Layout.leftMargin: 4
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 8
        radius: 8
        color: Style.quinaryFill
        border.color: Style.separator
        ColumnLayout {
            id: box
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4; leftMargin: 12; rightMargin: 12 }
            spacing: 0
        }
    }
    Caption {
        visible: section.footer !== ""
        text: section.footer
        Layout.leftMargin: 4
        Layout.fillWidth: true
    }
}
