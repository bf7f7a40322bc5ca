import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The tray's panel: the control panel on top, then the rows that open the windows, check for
// updates and quit. Bound to `menuPanel`; placed and closed by the shell.
ApplicationWindow {
    id: panelWindow
    title: "Tavlin"
    width: 360
    height: content.implicitHeight + 24
    visible: false

    Shortcut {
        sequence: "Esc"
        onActivated: panelWindow.hide()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: panelWindow.palette.mid
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Loader {
            objectName: "controlPanel"
            Layout.fillWidth: true
            source: "ControlPanel.qml"
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            implicitHeight: 1
            color: panelWindow.palette.mid
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            MenuRow {
                text: qsTranslate("Tavlin", "Відкрити вікно Tavlin")
                onClicked: menuPanel.openWindow()
            }
            MenuRow {
                text: qsTranslate("Tavlin", "Налаштування…")
                shortcut: "Ctrl+,"
                onClicked: menuPanel.openSettings()
            }
            MenuRow {
                visible: menuPanel.updateRowShown
                text: menuPanel.updateTitle
                badge: menuPanel.updateBadge
                onClicked: menuPanel.checkForUpdates()
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: panelWindow.palette.mid
            }
            MenuRow {
                text: menuPanel.quitTitle
                shortcut: "Ctrl+Q"
                onClicked: menuPanel.quit()
            }
        }
    }
}
