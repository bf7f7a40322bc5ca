import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// How a session runs. Every control writes its setting at once.
SettingsPane {
    tab: 1
    FormSection {
        SwitchRow {
            title: qsTranslate("Tavlin", "Працювати із закритою кришкою")
            caption: qsTranslate("Tavlin", "Tavlin вимикає системний сон через свою службу. Із закритою кришкою екран гасне, а програми працюють далі, навіть від батареї.")
            checked: preferences.closedLid
            onToggled: (on) => preferences.closedLid = on
        }
        RowSeparator {}
        SwitchRow {
            title: qsTranslate("Tavlin", "Не гасити екран, поки кришка відкрита")
            caption: qsTranslate("Tavlin", "Екран не згасне, доки триває сеанс. Коли заряд низький, екран може гаснути як зазвичай: поріг можна задати в розділі «Батарея».")
            checked: preferences.keepDisplayOn
            onToggled: (on) => preferences.keepDisplayOn = on
        }
        RowSeparator {}
        PickerRow {
            title: qsTranslate("Tavlin", "Тривалість")
            caption: qsTranslate("Tavlin", "Коли час мине, Tavlin поверне звичайний сон.")
            items: sessionPane.lengthItems
            currentIndex: sessionPane.lengthIndex
            onActivated: (index) => sessionPane.lengthIndex = index
        }
    }
    FormSection {
        header: qsTranslate("Tavlin", "Завершувати сеанс")
        SwitchRow {
            title: qsTranslate("Tavlin", "Коли кришку знову відкрили")
            caption: qsTranslate("Tavlin", "Mac працює, поки кришка закрита. Щойно її відкриють, сон повернеться.")
            checked: preferences.stopWhenLidOpens
            onToggled: (on) => preferences.stopWhenLidOpens = on
        }
        RowSeparator {}
        SwitchRow {
            title: qsTranslate("Tavlin", "Коли Mac переходить на живлення від батареї")
            caption: qsTranslate("Tavlin", "Для тих, хто хоче працювати із закритою кришкою лише від мережі.")
            checked: preferences.stopOnBattery
            onToggled: (on) => preferences.stopOnBattery = on
        }
    }
}
