import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// What Tavlin is and which version runs, its updates, its maker, and the reset of all settings.
SettingsPane {
    id: pane
    tab: 4
    FormSection {
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 14
            AppIcon { size: 64 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label { text: "Tavlin"; font: Style.title2; color: Style.text }
                Label { text: about.version; color: Style.secondary }
                Label {
                    text: qsTranslate("Tavlin", "Дає MacBook працювати із закритою кришкою, навіть від батареї.")
                    font: Style.callout
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
    FormSection {
        visible: about.updatesSupported
        header: qsTranslate("Tavlin", "Оновлення")
        SwitchRow {
            title: qsTranslate("Tavlin", "Перевіряти оновлення автоматично")
            caption: qsTranslate("Tavlin", "Tavlin шукає нову версію під час запуску й раз на добу. Без вашої згоди нічого не завантажується.")
            checked: updater.automaticallyChecks
            onToggled: (on) => updater.automaticallyChecks = on
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            Item { Layout.fillWidth: true }
            Button {
                text: qsTranslate("Tavlin", "Перевірити зараз")
                enabled: updater.canCheckForUpdates
                onClicked: about.checkNow()
            }
        }
    }
    FormSection {
        ValueRow { label: qsTranslate("Tavlin", "Автор"); value: about.author }
        RowSeparator {}
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 7
            Layout.bottomMargin: 7
            Label { text: qsTranslate("Tavlin", "Сайт"); Layout.fillWidth: true }
            LinkLabel {
                text: about.siteLabel
                onClicked: about.openSite()
            }
        }
    }
    FormSection {
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 7
            Layout.bottomMargin: 7
            spacing: 10
            Caption {
                id: resetCaption
                text: qsTranslate("Tavlin", "Параметри сеансу, батареї, вигляду й сповіщень повернуться до початкових. Дозволи macOS не зміняться.")
                Layout.fillWidth: true
            }
            DestructiveButton {
                text: qsTranslate("Tavlin", "Скинути налаштування…")
                Accessible.description: resetCaption.text
                onClicked: confirmReset.open()
            }
        }
    }

    Dialog {
        id: confirmReset
        objectName: "confirmReset"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTranslate("Tavlin", "Скинути всі налаштування?")
        padding: 20
        topPadding: 10
        bottomPadding: 16
        header: Label {
            text: confirmReset.title
            font: Style.headline
            color: Style.text
            leftPadding: 20
            rightPadding: 20
            topPadding: 18
        }
        Label { text: qsTranslate("Tavlin", "Дозволи macOS не зміняться.") }
        // The keyboard starts on the safe choice, ringed so that it shows where Return goes: Cancel
        // unless the user moved on.
        onOpened: cancelReset.forceActiveFocus(Qt.TabFocusReason)
        // Cancel first, then the destructive choice, on every desktop; both on one line.
        footer: Item {
            implicitWidth: buttons.implicitWidth + 40
            implicitHeight: buttons.implicitHeight + 20
            RowLayout {
                id: buttons
                anchors { right: parent.right; rightMargin: 20; top: parent.top }
                spacing: 8
                Button {
                    id: cancelReset
                    text: qsTranslate("Tavlin", "Скасувати")
                    Accessible.defaultButton: true
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: confirmReset.close()
                }
                DestructiveButton {
                    text: qsTranslate("Tavlin", "Скинути")
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: { about.reset(); confirmReset.close() }
                }
            }
        }
    }
}
