import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
        color: Qt.alpha(palette.base, 0.55)
        border.color: Qt.alpha(palette.windowText, 0.12)
        ColumnLayout {
            id: box
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4; leftMargin: 12; rightMargin: 12 }
            spacing: 0
        }
    }
    FormCaption {
        visible: section.footer !== ""
        text: section.footer
        Layout.leftMargin: 4
        Layout.fillWidth: true
    }
}
