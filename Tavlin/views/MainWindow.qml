import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tavlin.Views

// The main window: the header, the control panel and the footer. Its controller sizes it to
// `contentHeight` and places it; nothing here decides anything.
ApplicationWindow {
    id: window
    property QtObject panel
    signal settingsClicked()
    readonly property real contentHeight: Math.ceil(content.implicitHeight) + 20 + 20

    title: "Tavlin"
    visible: false
    width: 440
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint

    // The settings window, on the tab it showed last.
    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: window.settingsClicked()
    }

    FocusRing {}

    ColumnLayout {
        id: content
        x: 22
        y: 20
        width: 440 - 44
        spacing: 16

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            AppIcon { size: 52 }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: "Tavlin"
                    font: Style.title2
                    color: Style.text
                }
                Label {
                    text: qsTranslate("Tavlin", "Агенти й завантаження працюють далі, навіть коли кришку MacBook закрито.")
                    font: Style.callout
                    color: Style.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        ControlPanel {
            model: window.panel
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Label {
                text: qsTranslate("Tavlin", "Порада: закривайте кришку, лише коли MacBook лежить на твердій поверхні, а не в сумці.")
                font: Style.caption
                color: Style.tertiary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                text: qsTranslate("Tavlin", "Налаштування…")
                onClicked: window.settingsClicked()
            }
        }

        // Said once where the desktop shows no tray.
        Caption {
            objectName: "noTrayNotice"
            visible: text !== ""
            text: typeof shell !== "undefined" ? shell.noTrayNotice : ""
        }
    }
}
