import QtQuick
import QtQuick.Controls

// A switch that always shows `isOn`: a user's flip (click, key, or a screen reader's toggle)
// is reported by `flipped` and the switch goes straight back to showing the bound value, so
// a change the owner refuses never leaves it showing a state that is not there.
Switch {
    id: control
    property bool isOn
    signal flipped(bool wanted)

    checked: isOn
    onCheckedChanged: {
        if (checked === isOn)
            return
        const wanted = checked
        checked = Qt.binding(() => control.isOn)
        control.flipped(wanted)
    }
}
