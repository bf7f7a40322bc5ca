import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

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
        Caption { visible: row.caption !== ""; text: row.caption; Layout.fillWidth: true }
    }
    SessionSwitch {
        Accessible.name: row.title
        Accessible.description: row.caption
        isOn: row.checked
        onFlipped: (wanted) => row.toggled(wanted)
        Layout.alignment: Qt.AlignVCenter
    }
}
