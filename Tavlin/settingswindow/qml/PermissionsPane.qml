import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// Everything Tavlin asks of the system, each with the action its state allows, and the manual
// way back to normal sleep.
SettingsPane {
    tab: 3
    Caption {
        text: qsTranslate("Tavlin", "Тут зібрано все, що Tavlin просить у macOS. Кожен дозвіл можна змінити будь-коли.")
        Layout.fillWidth: true
    }
    FormSection {
        footer: qsTranslate("Tavlin", "Схвалення діє, доки Tavlin лежить у папці «Програми». Пароль Tavlin не бачить і не зберігає.")
        PermissionRow {
            symbol: "lock.shield.fill"
            granted: permissions.serviceGranted
            title: qsTranslate("Tavlin", "Служба Tavlin")
            detail: qsTranslate("Tavlin", "Вимикає системний сон, коли кришку закрито. Без неї Mac не засинає лише з відкритою кришкою.")
            row: permissions.serviceRow
            onTriggered: permissions.serviceAction()
        }
    }
    FormSection {
        PermissionRow {
            symbol: "power"
            granted: permissions.loginGranted
            title: qsTranslate("Tavlin", "Відкриття під час входу")
            detail: qsTranslate("Tavlin", "Tavlin запускається сам після входу в систему й чекає в рядку меню.")
            row: permissions.loginRow
            onTriggered: permissions.loginAction()
        }
    }
    FormSection {
        PermissionRow {
            symbol: "bell.badge.fill"
            granted: permissions.notificationsGranted
            title: qsTranslate("Tavlin", "Сповіщення")
            detail: qsTranslate("Tavlin", "Повідомлення про сеанси, що завершилися самі, і про роботу із закритою кришкою.")
            row: permissions.notificationsRow
            onTriggered: permissions.notificationsAction()
        }
    }
    FormSection {
        visible: permissions.legacyVisible
        PermissionRow {
            symbol: "trash.fill"
            granted: false
            title: qsTranslate("Tavlin", "Служба Tavlin 1.x")
            detail: qsTranslate("Tavlin", "Стара служба в /Library заважає новій. Щоб її видалити, знадобиться пароль адміністратора.")
            row: permissions.legacyRow
            onTriggered: permissions.removeLegacy()
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Якщо сон лишився вимкненим")
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Label { text: permissions.restoreStatus; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Caption {
                    text: qsTranslate("Tavlin", "Якщо служба не відповідає, а сон лишився вимкненим, Tavlin виконає «pmset -a disablesleep 0» від імені адміністратора.")
                    Layout.fillWidth: true
                }
            }
            Button {
                Layout.alignment: Qt.AlignTop
                text: qsTranslate("Tavlin", "Повернути сон…")
                enabled: !permissions.working
                onClicked: permissions.restoreSleep()
            }
        }
    }
    Caption {
        visible: permissions.message !== ""
        text: permissions.message
        color: Style.red
        Layout.fillWidth: true
    }
}
