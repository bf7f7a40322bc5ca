<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="uk">
<context>
    <name>Tavlin</name>
    <message>
        <source>Сеанс вимкнено.</source>
        <translation>Session turned off.</translation>
    </message>
    <message>
        <source>Час сеансу минув.</source>
        <translation>The session time is up.</translation>
    </message>
    <message>
        <source>Заряд знизився до %1.</source>
        <translation>The charge fell to %1.</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Mac перегрівся.</source>
        <translation>The computer overheated.</translation>
    </message>
    <message>
        <source>Кришку відкрили.</source>
        <translation>The lid was opened.</translation>
    </message>
    <message>
        <source>Mac перейшов на живлення від батареї.</source>
        <translation>The computer switched to battery power.</translation>
    </message>
    <message>
        <source>Служба Tavlin перестала відповідати.</source>
        <translation>The Tavlin service stopped responding.</translation>
    </message>
    <message>
        <source>Кришку відкрито</source>
        <translation>Lid opened</translation>
    </message>
    <message>
        <source>Кришку закрили на надто короткий час, щоб це перевірити.</source>
        <translation>The lid was closed too briefly to tell.</translation>
    </message>
    <message>
        <source>Поки кришка була закрита, macOS переходила в сон.</source>
        <translation>While the lid was closed, the system went to sleep.</translation>
    </message>
    <message>
        <source>Із закритою кришкою Mac працював щонайменше %1.</source>
        <translation>With the lid closed, the computer worked for at least %1.</translation>
    </message>
    <message>
        <source>Mac знову може заснути</source>
        <translation>The computer can sleep again</translation>
    </message>
    <message>
        <source>Не вдалося повернути звичайний сон</source>
        <translation>Normal sleep could not be restored</translation>
    </message>
    <message>
        <source>Mac не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора.</source>
        <translation>The computer will not sleep until sleep is restored. You can do this with an administrator password.</translation>
    </message>
    <message>
        <source>Без обмеження</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>Спершу видаліть службу Tavlin 1.x у розділі «Дозволи».</source>
        <translation>First remove the Tavlin 1.x service under “Permissions”.</translation>
    </message>
    <message>
        <source>Дію скасовано.</source>
        <translation>The action was cancelled.</translation>
    </message>
    <message>
        <source>У цій копії Tavlin немає служби. Відкрийте програму з папки «Програми».</source>
        <translation>This copy of Tavlin has no service. Install Tavlin and open the installed copy.</translation>
    </message>
    <message>
        <source>macOS не дозволила цю дію.</source>
        <translation>The system did not allow this action.</translation>
    </message>
    <message>
        <source>Mac засинає як зазвичай</source>
        <translation>The computer sleeps as usual</translation>
    </message>
    <message>
        <source>Mac надто гарячий</source>
        <translation>The computer is too hot</translation>
    </message>
    <message>
        <source>macOS не дозволила вимкнути сон</source>
        <translation>The system did not allow sleep to be held off</translation>
    </message>
    <message>
        <source>Із закритою кришкою Mac засне</source>
        <translation>With the lid closed the computer will sleep</translation>
    </message>
    <message>
        <source>Без неї Mac засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи».</source>
        <translation>Without it the computer sleeps when the lid closes. Check the service in Settings, under “Permissions”.</translation>
    </message>
    <message>
        <source>Вимкнено о %1. %2</source>
        <translation>Turned off at %1. %2</translation>
    </message>
    <message>
        <source>Вимкнути сеанс</source>
        <translation>Stop the session</translation>
    </message>
    <message>
        <source>Вмикаємо…</source>
        <translation>Turning on…</translation>
    </message>
    <message>
        <source>Від батареї</source>
        <translation>On battery</translation>
    </message>
    <message>
        <source>Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях.</source>
        <translation>A session will not start on battery. Connect power or change the threshold in Settings.</translation>
    </message>
    <message>
        <source>Від мережі</source>
        <translation>On power adapter</translation>
    </message>
    <message>
        <source>Відкрити «Дозволи»</source>
        <translation>Open “Permissions”</translation>
    </message>
    <message>
        <source>Відкрити параметри</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Вікно Tavlin</source>
        <translation>Tavlin Window</translation>
    </message>
    <message>
        <source>Дайте йому охолонути й спробуйте ще раз.</source>
        <translation>Let it cool down and try again.</translation>
    </message>
    <message>
        <source>Доки не вимкнете</source>
        <translation>Until you turn it off</translation>
    </message>
    <message>
        <source>Екран гасне як зазвичай</source>
        <translation>The display turns off as usual</translation>
    </message>
    <message>
        <source>Живлення від мережі</source>
        <translation>Powered from the mains</translation>
    </message>
    <message>
        <source>Завершити Tavlin</source>
        <translation>Quit Tavlin</translation>
    </message>
    <message>
        <source>Залишилось %1, до %2</source>
        <translation>%1 left, until %2</translation>
    </message>
    <message>
        <source>Заряд %1 або менше</source>
        <translation>Charge at %1 or less</translation>
    </message>
    <message>
        <source>Заряд %1 або менше: екран може згаснути</source>
        <translation>Charge at %1 or less: the display may turn off</translation>
    </message>
    <message>
        <source>Заряджається</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>Знайдено стару службу Tavlin</source>
        <translation>An old Tavlin service was found</translation>
    </message>
    <message>
        <source>Його вимкнула інша програма або команда pmset. Mac не засне, доки сон не повернуть.</source>
        <translation>Another program or command turned it off. The computer will not sleep until sleep is restored.</translation>
    </message>
    <message>
        <source>Кришку закрито</source>
        <translation>Lid closed</translation>
    </message>
    <message>
        <source>Кришку можна закривати</source>
        <translation>You can close the lid</translation>
    </message>
    <message>
        <source>Кришку поки не закривайте: Mac засне</source>
        <translation>Do not close the lid yet: the computer would sleep</translation>
    </message>
    <message>
        <source>Налаштування батареї</source>
        <translation>Battery Settings</translation>
    </message>
    <message>
        <source>Не вдалося ввімкнути службу</source>
        <translation>The service could not be enabled</translation>
    </message>
    <message>
        <source>Не гасити екран</source>
        <translation>Keep the display on</translation>
    </message>
    <message>
        <source>Не давати Mac заснути</source>
        <translation>Keep the computer awake</translation>
    </message>
    <message>
        <source>Повернути з паролем…</source>
        <translation>Restore with password…</translation>
    </message>
    <message>
        <source>Повернути звичайний сон</source>
        <translation>Restore normal sleep</translation>
    </message>
    <message>
        <source>Повертаємо звичайний сон…</source>
        <translation>Restoring normal sleep…</translation>
    </message>
    <message>
        <source>Поки кришка відкрита</source>
        <translation>While the lid is open</translation>
    </message>
    <message>
        <source>Потрібен дозвіл для закритої кришки</source>
        <translation>Permission needed for the closed lid</translation>
    </message>
    <message>
        <source>Потім Mac знову зможе заснути</source>
        <translation>Then the computer can sleep again</translation>
    </message>
    <message>
        <source>Працювати із закритою кришкою</source>
        <translation>Work with the lid closed</translation>
    </message>
    <message>
        <source>Режим закритої кришки вимкнено: із закритою кришкою Mac засне.</source>
        <translation>Closed-lid mode is off: with the lid closed the computer will sleep.</translation>
    </message>
    <message>
        <source>Служба Tavlin не відповідає</source>
        <translation>The Tavlin service does not respond</translation>
    </message>
    <message>
        <source>Служба з версії 1.x заважає новій. Її треба видалити, знадобиться пароль адміністратора.</source>
        <translation>The service of version 1.x is in the way of the new one. It must be removed; an administrator password is needed.</translation>
    </message>
    <message>
        <source>Сон вимкнено поза Tavlin</source>
        <translation>Sleep was turned off outside Tavlin</translation>
    </message>
    <message>
        <source>Сон вимкнеться повністю, навіть від батареї</source>
        <translation>Sleep turns off completely, even on battery</translation>
    </message>
    <message>
        <source>Сон повернули поза Tavlin</source>
        <translation>Sleep was restored outside Tavlin</translation>
    </message>
    <message>
        <source>Спробуйте ще раз або перезапустіть Tavlin.</source>
        <translation>Try again or restart Tavlin.</translation>
    </message>
    <message>
        <source>Тривалість</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Увімкнено о %1, без обмеження в часі</source>
        <translation>On since %1, no time limit</translation>
    </message>
    <message>
        <source>Увімкнути знову</source>
        <translation>Turn on again</translation>
    </message>
    <message>
        <source>Увімкнути сеанс</source>
        <translation>Start a session</translation>
    </message>
    <message>
        <source>Увімкніть Tavlin у системних параметрах, розділ «Автозапуск і розширення». macOS попросить пароль або Touch ID.</source>
        <translation>Enable the Tavlin service under “Permissions”. The system will ask for an administrator password.</translation>
    </message>
    <message>
        <source>Якщо змінити, відлік почнеться заново</source>
        <translation>Changing it restarts the countdown</translation>
    </message>
    <message>
        <source>Доступне оновлення…</source>
        <translation>Update available…</translation>
    </message>
    <message>
        <source>Перевірити оновлення…</source>
        <translation>Check for updates…</translation>
    </message>
    <message>
        <source>Мова</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Як у системі</source>
        <translation>As in the system</translation>
    </message>
    <message>
        <source>Агенти й завантаження працюють далі, навіть коли кришку MacBook закрито.</source>
        <translation>Agents and downloads keep running, even with the laptop’s lid closed.</translation>
    </message>
    <message>
        <source>Порада: закривайте кришку, лише коли MacBook лежить на твердій поверхні, а не в сумці.</source>
        <translation>Tip: close the lid only when the laptop rests on a hard surface, not in a bag.</translation>
    </message>
    <message>
        <source>Налаштування…</source>
        <translation>Settings…</translation>
    </message>
</context>
</TS>
