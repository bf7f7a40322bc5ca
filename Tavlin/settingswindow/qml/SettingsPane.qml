import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// A settings pane: its sections in a column, padded. It reports the height it needs to show
// all of them, so that the window can fit it; where the screen caps the window lower, the pane
// scrolls, and a control that takes the keyboard focus is scrolled into sight.
Flickable {
    id: pane
    property int tab
    property real padding: 20
    default property alias sections: column.data
    readonly property real measure: Math.ceil(column.implicitHeight + 2 * padding)
    readonly property bool scrolls: contentHeight > height + 0.5

    implicitHeight: measure
    height: parent ? parent.height : measure
    contentWidth: width
    contentHeight: measure
    clip: scrolls
    interactive: scrolls
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: pane.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

    onMeasureChanged: settingsWindow.reportHeight(measure, tab)
    Component.onCompleted: settingsWindow.reportHeight(measure, tab)
    onScrollsChanged: if (!scrolls) contentY = 0

    function reveal(item) {
        if (!visible || !scrolls || !item)
            return
        let inside = item
        while (inside && inside !== column)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(pane.contentItem, 0, 0).y - 8
        const bottom = top + item.height + 16
        if (top < contentY)
            contentY = Math.max(0, top)
        else if (bottom > contentY + height)
            contentY = Math.min(contentHeight - height, bottom - height)
    }
    Connections {
        target: pane.Window.window
        function onActiveFocusItemChanged() { pane.reveal(pane.Window.activeFocusItem) }
    }

    ColumnLayout {
        id: column
        x: pane.padding
        y: pane.padding
        width: pane.width - 2 * pane.padding
        spacing: 18
    }
}
