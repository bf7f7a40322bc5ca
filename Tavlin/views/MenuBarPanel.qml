import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// The tray's panel: the control panel on top, then the rows that open the windows, check for
// updates and quit. Bound to `controlPanel` (a ControlPanelModel) and `menuPanel` (a
// MenuBarPanelModel); placed and closed by the shell.
ApplicationWindow {
    id: panelWindow
    property QtObject controlPanel
    property QtObject menuPanel
    // A title of its own, for the compositor's rules (a floating panel on a tiling desktop).
    title: qsTranslate("Tavlin", "Панель Tavlin")
    width: 360
    height: content.implicitHeight + 24
    visible: false

    Shortcut {
        sequence: "Esc"
        onActivated: panelWindow.hide()
    }

    // The panel's edge, seen over light windows and dark ones alike.
    Rectangle {
        objectName: "panelEdge"
        anchors.fill: parent
        color: "transparent"
        border.color: Style.edge
        border.width: 1
        z: 1
    }
    FocusRing {}

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        ControlPanel {
            model: panelWindow.controlPanel
            Layout.fillWidth: true
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            implicitHeight: 1
            color: Style.separator
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            MenuRow {
                text: qsTranslate("Tavlin", "Відкрити вікно Tavlin")
                onClicked: panelWindow.menuPanel.openWindow()
            }
            MenuRow {
                text: qsTranslate("Tavlin", "Налаштування…")
                shortcut: "Ctrl+,"
                onClicked: panelWindow.menuPanel.openSettings()
            }
            MenuRow {
                visible: panelWindow.menuPanel.updateRowShown
                text: panelWindow.menuPanel.updateTitle
                badge: panelWindow.menuPanel.updateBadge
                onClicked: panelWindow.menuPanel.checkForUpdates()
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: Style.separator
            }
            MenuRow {
                text: panelWindow.menuPanel.quitTitle
                shortcut: "Ctrl+Q"
                onClicked: panelWindow.menuPanel.quit()
            }
        }
    }
}
