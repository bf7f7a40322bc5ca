import QtQuick
import QtQuick.Controls
import Tavlin.Views

// A link that reads as its words: reached by Tab, opened by a click, Return, Space or a screen
// reader's Press. An item of its own, since a control's role would call it a push button.
Item {
    id: link
    property alias text: label.text
    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: label.text
    Accessible.focusable: true
    Accessible.onPressAction: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Keys.onSpacePressed: link.clicked()

    Label {
        id: label
        color: label.palette.link
        font.underline: hover.hovered || link.activeFocus
        Accessible.ignored: true
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: link.clicked() }
}
