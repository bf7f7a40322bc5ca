import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// A switch row with a symbol badge; read by assistive technology as its switch, named by the
// title and described by the detail.
Item {
    id: row
    property string symbol
    property string title
    property string detail
    property bool isOn
    property color tint: Style.accent
    property bool disabled: false
    signal toggled(bool on)

    implicitWidth: layout.implicitWidth + 24
    implicitHeight: layout.implicitHeight + 18

    RowLayout {
        id: layout
        x: 12
        y: 9
        width: row.width - 24
        spacing: 10

        SymbolBadge { symbol: row.symbol; on: row.isOn; tint: row.tint; size: 28 }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                text: row.title
                font: Style.body
                color: Style.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.ignored: true
            }
            Label {
                text: row.detail
                font: Style.caption
                color: Style.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.ignored: true
            }
        }
        Item { Layout.minimumWidth: 8 - parent.spacing; Layout.fillWidth: false }
        SessionSwitch {
            isOn: row.isOn
            enabled: !row.disabled
            padding: 0
            Layout.alignment: Qt.AlignVCenter
            Accessible.name: row.title
            Accessible.description: row.detail
            onFlipped: (wanted) => row.toggled(wanted)
        }
    }
}
