import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch with a two-line label: its title and, under it, a caption.
RowLayout {
    id: row
    property string title
    property string caption: ""
    property bool checked
    signal toggled(bool checked)

    Layout.fillWidth: true
    Layout.topMargin: 7
    Layout.bottomMargin: 7
    spacing: 10

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Label { text: row.title; wrapMode: Text.Wrap; Layout.fillWidth: true }
        FormCaption { visible: row.caption !== ""; text: row.caption; Layout.fillWidth: true }
    }
    Switch {
        Accessible.name: row.title
        checked: row.checked
        onToggled: row.toggled(checked)
        Layout.alignment: Qt.AlignVCenter
    }
}
