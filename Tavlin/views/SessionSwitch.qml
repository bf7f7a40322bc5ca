import QtQuick
import QtQuick.Controls
import Tavlin.Views

// A switch that always shows `isOn`: a user's flip (click, key, or a screen reader's toggle)
// is reported by `flipped` and the switch goes straight back to showing the bound value, so
// a change the owner refuses never leaves it showing a state that is not there. Its track
// keeps 3:1 against the tiles it sits on in both states.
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

    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Style.accent : Style.switchOff
        opacity: control.enabled ? 1 : 0.45

        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            y: 3
            width: parent.height - 6
            height: width
            radius: width / 2
            color: Style.knob
            Behavior on x {
                enabled: !Style.reduceMotion
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }
}
