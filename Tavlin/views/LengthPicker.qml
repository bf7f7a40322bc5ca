import QtQuick
import QtQuick.Controls
import Tavlin.Views

// The pop-up of session lengths at its natural size, a separator after the first item (no limit).
ComboBox {
    id: picker
    property var titles: []
    property int index: 0
    signal picked(int index)

    model: titles
    currentIndex: index
    implicitContentWidthPolicy: ComboBox.WidestText
    font: Style.body
    onActivated: (i) => { picker.picked(i); currentIndex = Qt.binding(() => picker.index) }

    // The list is as wide as its longest entry with the check mark before it, at least as wide
    // as the button.
    FontMetrics { id: metrics; font: picker.font }
    readonly property real widestTitle: titles.reduce((w, t) => Math.max(w, metrics.advanceWidth(t)), 0)
    popup.width: Math.max(picker.width, Math.ceil(widestTitle) + 64)
    popup.margins: 4 // kept inside the window, which a wider list would overflow on the right

    delegate: Column {
        width: picker.popup.width - picker.popup.leftPadding - picker.popup.rightPadding
        required property int index
        required property string modelData
        MenuItem {
            id: entry
            width: parent.width
            text: parent.modelData
            font: picker.font
            highlighted: picker.highlightedIndex === parent.index
            checkable: true
            checked: picker.currentIndex === parent.index
            onClicked: { picker.popup.close(); picker.activated(parent.index) }
            // A check mark by the current length alone: empty boxes by every other entry
            // would be controls that cannot be told from the list in the dark scheme.
            indicator: Label {
                x: entry.leftPadding
                y: entry.topPadding + (entry.availableHeight - height) / 2
                width: 14
                text: entry.checked ? "\u2713" : ""
                font: picker.font
                color: entry.highlighted ? Style.highlightText : Style.text
                Accessible.ignored: true
            }
        }
        MenuSeparator {
            visible: parent.index === 0
            width: parent.width
        }
    }
}
