import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        sequence: StandardKey.Close
        onActivated: window.close()
    }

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
                    { title: qsTranslate("Tavlin", "Загальні"), icon: "preferences-system" },
                    { title: qsTranslate("Tavlin", "Сеанс"), icon: "computer-laptop" },
                    { title: qsTranslate("Tavlin", "Батарея"), icon: "battery-good" },
                    { title: qsTranslate("Tavlin", "Дозволи"), icon: "security-high" },
                    { title: qsTranslate("Tavlin", "Про програму"), icon: "help-about" }
                ]
                TabButton {
                    required property var modelData
                    text: modelData.title
                    icon.name: modelData.icon
                    display: AbstractButton.TextUnderIcon
                    width: implicitWidth + 16
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: settingsWindow.tab
        GeneralPane {}
        SessionPane {}
        BatteryPane {}
        PermissionsPane {}
        AboutPane {}
    }
    // The Permissions pane reads the system again while it is in sight.
    Binding { target: permissions; property: "visible"; value: window.visible && settingsWindow.tab === 3 }
}
