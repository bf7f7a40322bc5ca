import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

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
        FormCaption { visible: row.caption !== ""; text: row.caption; Layout.fillWidth: true }
    }
    ComboBox {
        id: combo
        Accessible.name: row.title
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
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            width: combo.popup.width
            enabled: !modelData.separator
            text: modelData.separator ? "" : modelData.text
            highlighted: combo.highlightedIndex === index
            implicitHeight: modelData.separator ? 9 : implicitContentHeight + topPadding + bottomPadding
            Accessible.role: modelData.separator ? Accessible.Separator : Accessible.ListItem
            Accessible.name: text
            background: Rectangle {
                color: entry.highlighted ? palette.highlight : "transparent"
                Rectangle {
                    visible: entry.modelData.separator
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: parent.width - 16
                    height: 1
                    color: Qt.alpha(palette.windowText, 0.2)
                }
            }
        }
    }
}
