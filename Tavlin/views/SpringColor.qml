import QtQuick

// A colour that springs to `to` whenever it changes.
Item {
    id: root
    property color to
    readonly property color value: Style.mix(from_, to_, t_)

    property color from_
    property color to_
    property real t_: 1
    visible: false

    Component.onCompleted: { from_ = to; to_ = to }
    onToChanged: {
        from_ = Style.mix(from_, to_, t_)
        to_ = to
        if (Style.reduceMotion || !root.Window.window || !root.Window.window.visible) {
            spring.stop()
            t_ = 1
            return
        }
        t_ = 0
        spring.restart()
    }

    SpringAnimation {
        id: spring
        target: root
        property: "t_"
        to: 1
        spring: Style.springStiffness
        damping: Style.springDamping
        epsilon: 0.002
    }
}
