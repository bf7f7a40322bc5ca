import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views
import QtQuick.Window

// The settings window: a toolbar of five tabs over the pane of the selected one. Its height is
// set by the controller from the pane's own measure; the window cannot be resized by hand.
ApplicationWindow {
    id: window
    objectName: "settingsWindow"
    title: settingsWindow.title
    width: 620
    minimumWidth: 620
    maximumWidth: 620
    height: 560
    visible: false
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowSystemMenuHint
    onActiveChanged: if (active) settingsWindow.activated()

    Shortcut {
        sequences: [StandardKey.Close, "Esc"]
        onActivated: window.close()
    }
    Shortcut {
        sequences: ["Ctrl+Tab"]
        onActivated: settingsWindow.step(1)
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab"]
        onActivated: settingsWindow.step(-1)
    }

    FocusRing {}

    header: ToolBar {
        objectName: "toolbar"
        TabBar {
            id: tabs
            anchors.horizontalCenter: parent.horizontalCenter
            currentIndex: settingsWindow.tab
            onCurrentIndexChanged: settingsWindow.tab = currentIndex
            background: Item {}
            Repeater {
                model: [
                    { title: qsTranslate("Tavlin", "Загальні"), symbol: "gearshape" },
                    { title: qsTranslate("Tavlin", "Сеанс"), symbol: "laptopcomputer" },
                    { title: qsTranslate("Tavlin", "Батарея"), symbol: "battery.75percent" },
                    { title: qsTranslate("Tavlin", "Дозволи"), symbol: "lock.shield" },
                    { title: qsTranslate("Tavlin", "Про програму"), symbol: "info.circle" }
                ]
                TabButton {
                    id: tab
                    required property var modelData
                    required property int index
                    text: modelData.title
                    width: Math.max(72, implicitWidth)
                    contentItem: Column {
                        spacing: 2
                        SymbolImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22
                            height: 22
                            symbol: tab.modelData.symbol
                            color: tab.checked ? Style.accent : Style.secondary
                            Accessible.ignored: true
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.text
                            font: Style.caption
                            color: tab.checked ? Style.accentText : Style.text
                            Accessible.ignored: true
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: tab.checked ? Style.quaternaryFill : "transparent"
                    }
                }
            }
        }
    }

    // Every pane keeps the window's width while hidden, so that it measures itself as it will
    // be shown, and the window can take its height at once when its tab is chosen.
    Item {
        anchors.fill: parent
        GeneralPane { width: parent.width; visible: settingsWindow.tab === 0 }
        SessionPane { width: parent.width; visible: settingsWindow.tab === 1 }
        BatteryPane { width: parent.width; visible: settingsWindow.tab === 2 }
        PermissionsPane { width: parent.width; visible: settingsWindow.tab === 3 }
        AboutPane { width: parent.width; visible: settingsWindow.tab === 4 }
    }
    // The Permissions pane reads the system again while it is in sight.
    Binding { target: permissions; property: "visible"; value: window.visible && settingsWindow.tab === 3 }
}
