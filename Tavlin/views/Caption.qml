import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// Secondary explanatory text, wrapping onto as many lines as it needs.
Label {
    font: Style.caption
    color: Style.secondary
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
