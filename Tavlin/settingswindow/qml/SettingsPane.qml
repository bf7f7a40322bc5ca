import QtQuick
import QtQuick.Layouts
import Tavlin.Views

// A settings pane: its sections in a column, padded. It reports the height it needs to show
// all of them, so that the window can fit it.
Item {
    id: pane
    property int tab
    property real padding: 20
    default property alias sections: column.data

    implicitHeight: Math.ceil(column.implicitHeight + 2 * padding)
    onImplicitHeightChanged: settingsWindow.reportHeight(implicitHeight, tab)
    Component.onCompleted: settingsWindow.reportHeight(implicitHeight, tab)

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: pane.padding }
        spacing: 18
    }
}
