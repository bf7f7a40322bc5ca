import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// A pop-up picker with a two-line label. `items` holds {text, separator}; a separator is a line
// between choices that cannot be picked.
RowLayout {
    id: row
    property string title
    property string caption: ""
    property var items: []
    property int currentIndex: -1
    signal activated(int index)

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
    ComboBox {
        id: combo
        Accessible.name: row.title
        Accessible.description: row.caption
        model: row.items
        textRole: "text"
        currentIndex: row.currentIndex
        displayText: currentIndex >= 0 && currentIndex < row.items.length ? row.items[currentIndex].text : ""
        implicitContentWidthPolicy: ComboBox.WidestText
        Layout.alignment: Qt.AlignVCenter
        onActivated: (index) => {
            if (!row.items[index].separator)
                row.activated(index)
            currentIndex = Qt.binding(() => row.currentIndex)
        }
        // A separator is no button at all, so that neither a click nor a screen reader takes it
        // for a choice.
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            width: combo.popup.width
            implicitHeight: modelData.separator ? 9 : choice.implicitHeight
            ItemDelegate {
                id: choice
                visible: !entry.modelData.separator
                anchors.fill: parent
                text: entry.modelData.separator ? "" : entry.modelData.text
                highlighted: combo.highlightedIndex === entry.index
                onClicked: {
                    combo.popup.close()
                    row.activated(entry.index)
                }
            }
            Rectangle {
                visible: entry.modelData.separator
                Accessible.role: Accessible.Separator
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                width: parent.width - 16
                height: 1
                color: Style.separator
            }
        }
    }
}
