import QtQuick
import QtQuick.Controls
import Tavlin.Views

// The keyboard focus, made visible: a ring around the control that has it, drawn above the
// window's content and its pop-ups, shown only when the focus came from the keyboard. One per
// window; it follows the control as it moves (a pane that scrolls, a pop-up that opens).
Rectangle {
    id: ring
    readonly property Item target: Window.activeFocusItem
    // A control says whether its focus came from the keyboard; a plain item taken by Tab (a
    // link) is ringed whenever it has the focus.
    readonly property bool shown: target !== null && target.visible
                                  && (target.visualFocus === true || (target.visualFocus === undefined && target.activeFocusOnTab))
    parent: Overlay.overlay
    z: 1000000
    visible: shown
    color: "transparent"
    border.color: Style.focus
    border.width: 2
    radius: 5
    Accessible.ignored: true

    function place() {
        if (!shown || !parent)
            return
        const p = target.mapToItem(parent, 0, 0)
        x = Math.round(p.x) - 3
        y = Math.round(p.y) - 3
        width = Math.round(target.width) + 6
        height = Math.round(target.height) + 6
    }
    onShownChanged: place()
    onTargetChanged: place()
    Connections {
        target: ring.Window.window
        function onAfterAnimating() { ring.place() }
    }
}
