import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One permission: its badge, what it is for, its state, and the one action its state allows.
// `row` is the model's {text, tone, action, prominent, enabled}.
RowLayout {
    id: permission
    property string symbol
    property bool granted
    property string title
    property string detail
    property var row: ({})
    signal triggered()

    Layout.fillWidth: true
    Layout.topMargin: 10
    Layout.bottomMargin: 10
    spacing: 12

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 32
        implicitHeight: 32
        radius: 16
        color: permission.granted ? "#28a745" : Qt.alpha(palette.windowText, 0.1)
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Label { text: permission.title; font.weight: Font.Medium; wrapMode: Text.Wrap; Layout.fillWidth: true }
        FormCaption { text: permission.detail; Layout.fillWidth: true }
        StateText { text: permission.row.text || ""; tone: permission.row.tone || "neutral"; Layout.topMargin: 2 }
    }
    Button {
        visible: (permission.row.action || "") !== ""
        Layout.alignment: Qt.AlignTop
        Layout.leftMargin: 2
        text: permission.row.action || ""
        highlighted: permission.row.prominent || false
        enabled: permission.row.enabled || false
        onClicked: permission.triggered()
    }
}
