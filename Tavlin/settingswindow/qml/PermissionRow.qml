import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        // The one action the row asks for: the accent's colours, not an ordinary button's.
        highlighted: permission.row.prominent || false
        palette.button: highlighted ? Style.highlight : Style.colors.button
        palette.buttonText: highlighted ? Style.onHighlight : Style.colors.buttonText
        enabled: permission.row.enabled || false
        onClicked: permission.triggered()
    }
}
