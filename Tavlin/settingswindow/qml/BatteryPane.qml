import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// The battery thresholds, the overheat stop, and the power reading as the engine has it now.
SettingsPane {
    tab: 2
    FormSection {
        header: qsTranslate("Tavlin", "Від батареї")
        PickerRow {
            title: qsTranslate("Tavlin", "Завершувати сеанс, коли заряд знизиться до")
            caption: qsTranslate("Tavlin", "Тоді Tavlin поверне звичайний сон, щоб MacBook не розрядився повністю. Якщо кришку закрито, Mac засне.")
            items: battery.stopItems
            currentIndex: battery.stopIndex
            onActivated: (index) => battery.stopIndex = index
        }
        RowSeparator {}
        PickerRow {
            title: qsTranslate("Tavlin", "Дозволяти екрану гаснути, коли заряд знизиться до")
            caption: qsTranslate("Tavlin", "Сеанс триває, а екран гасне як зазвичай, щоб заощадити заряд. Діє, коли ввімкнено «Не гасити екран».")
            items: battery.displayItems
            currentIndex: battery.displayIndex
            onActivated: (index) => battery.displayIndex = index
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Перегрів")
        SwitchRow {
            title: qsTranslate("Tavlin", "Завершувати сеанс, якщо Mac перегрівся")
            caption: qsTranslate("Tavlin", "Спрацьовує, коли macOS повідомляє про критичну температуру. Не залишайте MacBook із закритою кришкою в сумці чи на м’якій поверхні.")
            checked: preferences.stopOnOverheat
            onToggled: (on) => preferences.stopOnOverheat = on
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Зараз")
        ValueRow { label: qsTranslate("Tavlin", "Заряд"); value: battery.chargeText }
        RowSeparator {}
        ValueRow { label: qsTranslate("Tavlin", "Живлення"); value: battery.powerText }
        RowSeparator {}
        ValueRow { label: qsTranslate("Tavlin", "Температура"); value: battery.thermalText }
    }
}
