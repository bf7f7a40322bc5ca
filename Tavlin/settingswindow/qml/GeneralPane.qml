import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// The interface language, what happens at login and launch, how Tavlin shows itself, and which
// notifications it sends.
SettingsPane {
    tab: 0
    FormSection {
        PickerRow {
            title: qsTranslate("Tavlin", "Мова інтерфейсу")
            caption: qsTranslate("Tavlin", "За замовчуванням Tavlin показує першу мову зі списку macOS, на яку його перекладено.")
            items: general.languageItems
            currentIndex: general.languageIndex
            onActivated: (index) => general.languageIndex = index
        }
        RowLayout {
            visible: general.relaunchVisible
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            spacing: 10
            Caption { text: general.relaunchCaption; Layout.fillWidth: true }
            Button {
                text: qsTranslate("Tavlin", "Перезапустити")
                Accessible.description: general.relaunchCaption
                font.pointSize: Qt.application.font.pointSize * 0.9
                onClicked: general.relaunch()
            }
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Запуск")
        SwitchRow {
            title: qsTranslate("Tavlin", "Відкривати Tavlin під час входу в систему")
            checked: general.loginOn
            onToggled: (on) => general.loginOn = on
        }
        Caption {
            visible: general.loginNeedsApproval
            text: qsTranslate("Tavlin", "Дозвольте це в системних параметрах, розділ «Автозапуск і розширення».")
            Layout.fillWidth: true
            Layout.bottomMargin: 7
        }
        Caption {
            visible: general.loginError !== ""
            text: general.loginError
            color: Style.red
            Layout.fillWidth: true
            Layout.bottomMargin: 7
        }
        RowSeparator {}
        SwitchRow {
            title: qsTranslate("Tavlin", "Вмикати сеанс одразу після запуску")
            caption: qsTranslate("Tavlin", "Разом з автозапуском Mac не засинатиме від самого входу в систему.")
            checked: preferences.startOnLaunch
            onToggled: (on) => preferences.startOnLaunch = on
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Вигляд")
        SwitchRow {
            title: qsTranslate("Tavlin", "Показувати значок у Dock")
            caption: qsTranslate("Tavlin", "Без значка в Dock Tavlin доступний у рядку меню.")
            checked: preferences.showInDock
            onToggled: (on) => preferences.showInDock = on
        }
        RowSeparator {}
        SwitchRow {
            title: qsTranslate("Tavlin", "Показувати в рядку меню, скільки часу залишилось")
            caption: qsTranslate("Tavlin", "Лише для сеансу з обмеженою тривалістю.")
            checked: preferences.showTimeInMenuBar
            onToggled: (on) => preferences.showTimeInMenuBar = on
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Сповіщення")
        SwitchRow {
            title: qsTranslate("Tavlin", "Повідомляти, коли сеанс завершився сам")
            caption: qsTranslate("Tavlin", "За таймером, через низький заряд, перегрів, відкриту кришку або перехід на батарею.")
            checked: preferences.notifyAutoStop
            onToggled: (on) => preferences.notifyAutoStop = on
        }
        RowSeparator {}
        SwitchRow {
            title: qsTranslate("Tavlin", "Повідомляти, скільки Mac працював із закритою кришкою")
            checked: preferences.notifyLidReport
            onToggled: (on) => preferences.notifyLidReport = on
        }
        RowLayout {
            visible: general.notificationWarning
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            spacing: 10
            Caption { id: notificationCaption; text: qsTranslate("Tavlin", "Сповіщення від Tavlin вимкнено в macOS."); Layout.fillWidth: true }
            Button {
                visible: text !== ""
                Accessible.ignored: !visible
                text: general.notificationAction
                Accessible.description: notificationCaption.text
                font.pointSize: Qt.application.font.pointSize * 0.9
                onClicked: general.notificationActionPressed()
            }
        }
    }
}
