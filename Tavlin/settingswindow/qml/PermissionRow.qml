import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Fusion.impl
import Tavlin.Views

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

    SymbolBadge {
        Layout.alignment: Qt.AlignTop
        symbol: permission.symbol
        on: permission.granted
        tint: Style.greenFill
        size: 32
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Label {
            text: permission.title
            font: Qt.font({ family: Style.body.family, pointSize: Style.body.pointSize, weight: Font.Medium })
            color: Style.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Caption { text: permission.detail; Layout.fillWidth: true }
        StateLabel { text: permission.row.text || ""; tone: permission.row.tone || "neutral"; Layout.topMargin: 2 }
    }
    Button {
        visible: (permission.row.action || "") !== ""
        // A row without an action has no button, for a screen reader either.
        Accessible.ignored: !visible
        Accessible.description: permission.title
        Layout.alignment: Qt.AlignTop
        Layout.leftMargin: 2
        text: permission.row.action || ""
        // The one action the row asks for: a flat accent under light text, not an ordinary
        // button (Fusion's highlighted button only tints the frame, and lightens a coloured
        // button's gradient past what its text needs).
        id: rowButton
        readonly property bool prominent: permission.row.prominent || false
        palette.buttonText: prominent ? Style.highlightText : Style.colors.buttonText
        background: Item {
            implicitWidth: 80
            implicitHeight: 24
            ButtonPanel { anchors.fill: parent; control: rowButton; visible: !rowButton.prominent }
            Rectangle {
                anchors.fill: parent
                visible: rowButton.prominent
                radius: 2
                color: rowButton.down || rowButton.hovered ? Qt.darker(Style.highlight, 1.15) : Style.highlight
                border.color: Qt.darker(Style.highlight, 1.3)
                opacity: rowButton.enabled ? 1 : 0.5
            }
        }
        enabled: permission.row.enabled || false
        onClicked: permission.triggered()
    }
}
