import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// A read-only row: a label on the left, its value on the right.
RowLayout {
    property string label
    property string value
    Layout.fillWidth: true
    Layout.topMargin: 7
    Layout.bottomMargin: 7
    Label { text: parent.label; Layout.fillWidth: true }
    Label { text: parent.value; color: Style.secondary }
}
