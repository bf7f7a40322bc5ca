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
            <translation>This copy of Tavlin has no service. Install Tavlin from its package and open the installed copy.</translation>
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
            <translation>Another program or a “systemctl mask” turned it off. The computer will not sleep until sleep is restored.</translation>
        </message>
        <message>
            <source>Сну заважають: %1.</source>
            <translation>Keeping it from sleeping: %1.</translation>
        </message>
        <message>
            <source>адміністратор (маска в /etc)</source>
            <translation>an administrator (a mask in /etc)</translation>
        </message>
        <message>
            <source>інша програма (маска в /run)</source>
            <translation>another program (a mask in /run)</translation>
        </message>
        <message>
            <source>Сон ще вимкнено службою Tavlin</source>
            <translation>Sleep is still turned off by the Tavlin service</translation>
        </message>
        <message>
            <source>служба Tavlin (маска в /run)</source>
            <translation>the Tavlin service (a mask in /run)</translation>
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
            <source>Сеанс завершився, команда працює далі: %1</source>
            <translation>The session ended; the command goes on: %1</translation>
        </message>
        <message>
            <source>Сеанс завершився, процес працює далі: %1</source>
            <translation>The session ended; the process goes on: %1</translation>
        </message>
        <message>
            <source>Закрита кришка не діє: із закритою кришкою комп’ютер засне.</source>
            <translation>The closed lid is not covered: with the lid closed the computer sleeps.</translation>
        </message>
        <message>
            <source>Tavlin завершив роботу.</source>
            <translation>Tavlin has quit.</translation>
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
            <source>Відкрити панель Tavlin</source>
            <translation>Open the Tavlin Panel</translation>
        </message>
        <message>
            <source>Панель Tavlin</source>
            <translation>Tavlin panel</translation>
        </message>
        <message>
            <source>Налаштування…</source>
            <translation>Settings…</translation>
        </message>
        <message>
            <source>⌘,</source>
            <translation>Ctrl+,</translation>
        </message>
        <message>
            <source>⌘Q</source>
            <translation>Ctrl+Q</translation>
        </message>
        <message>
            <source>Tavlin: звичайний сон</source>
            <translation>Tavlin: normal sleep</translation>
        </message>
        <message>
            <source>Tavlin: Mac не засинає</source>
            <translation>Tavlin: the computer stays awake</translation>
        </message>
        <message>
            <source>Tavlin: Mac не засинає, екран не гасне</source>
            <translation>Tavlin: the computer stays awake, the display stays on</translation>
        </message>
        <message>
            <source>Tavlin: потрібна ваша увага</source>
            <translation>Tavlin: needs your attention</translation>
        </message>
        <message>
            <source>Вийти з Tavlin</source>
            <translation>Quit Tavlin</translation>
        </message>
        <message>
            <source>Відкрити вікно Tavlin</source>
            <translation>Open the Tavlin Window</translation>
        </message>
        <message>
            <source>Повернути сон і вийти</source>
            <translation>Restore Sleep and Quit</translation>
        </message>
        <message>
            <source>Агенти й завантаження працюють далі, навіть коли кришку MacBook закрито.</source>
            <translation>Agents and downloads keep going, even with the laptop’s lid closed.</translation>
        </message>
        <message>
            <source>Порада: закривайте кришку, лише коли MacBook лежить на твердій поверхні, а не в сумці.</source>
            <translation>Tip: close the lid only when the laptop rests on a hard surface, not in a bag.</translation>
        </message>
        <message>
            <source>Загальні</source>
            <translation>General</translation>
        </message>
        <message>
            <source>Сеанс</source>
            <translation>Session</translation>
        </message>
        <message>
            <source>Батарея</source>
            <translation>Battery</translation>
        </message>
        <message>
            <source>Дозволи</source>
            <translation>Permissions</translation>
        </message>
        <message>
            <source>Про програму</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Запуск</source>
            <translation>Startup</translation>
        </message>
        <message>
            <source>Відкривати Tavlin під час входу в систему</source>
            <translation>Open Tavlin when you log in</translation>
        </message>
        <message>
            <source>Дозволити</source>
            <translation>Allow</translation>
        </message>
        <message>
            <source>Дозвольте це в системних параметрах, розділ «Автозапуск і розширення».</source>
            <translation>Allow this in your desktop’s autostart settings.</translation>
        </message>
        <message>
            <source>Вмикати сеанс одразу після запуску</source>
            <translation>Start a session as soon as Tavlin opens</translation>
        </message>
        <message>
            <source>Разом з автозапуском Mac не засинатиме від самого входу в систему.</source>
            <translation>Together with opening at login, the computer stays awake from the moment you log in.</translation>
        </message>
        <message>
            <source>Вигляд</source>
            <translation>Appearance</translation>
        </message>
        <message>
            <source>Показувати значок у Dock</source>
            <translation>Show in the taskbar</translation>
        </message>
        <message>
            <source>Без значка в Dock Tavlin доступний у рядку меню.</source>
            <translation>Without a taskbar entry, Tavlin is in the system tray.</translation>
        </message>
        <message>
            <source>Показувати в рядку меню, скільки часу залишилось</source>
            <translation>Show the time left in the system tray</translation>
        </message>
        <message>
            <source>Лише для сеансу з обмеженою тривалістю.</source>
            <translation>Only for a session with a time limit.</translation>
        </message>
        <message>
            <source>Сповіщення</source>
            <translation>Notifications</translation>
        </message>
        <message>
            <source>Повідомляти, коли сеанс завершився сам</source>
            <translation>Notify when a session ends by itself</translation>
        </message>
        <message>
            <source>За таймером, через низький заряд, перегрів, відкриту кришку або перехід на батарею.</source>
            <translation>When its time is up, on low charge, overheating, an opened lid or a switch to battery.</translation>
        </message>
        <message>
            <source>Повідомляти, скільки Mac працював із закритою кришкою</source>
            <translation>Notify how long the computer worked with the lid closed</translation>
        </message>
        <message>
            <source>Сповіщення від Tavlin вимкнено в macOS.</source>
            <translation>Notifications from Tavlin are turned off in your desktop.</translation>
        </message>
        <message>
            <source>Мова інтерфейсу</source>
            <translation>Interface language</translation>
        </message>
        <message>
            <source>За замовчуванням Tavlin показує першу мову зі списку macOS, на яку його перекладено.</source>
            <translation>By default Tavlin uses the first language of your desktop’s list that it is translated into.</translation>
        </message>
        <message>
            <source>Мова зміниться після перезапуску Tavlin.</source>
            <translation>The language changes when Tavlin restarts.</translation>
        </message>
        <message>
            <source>Мова зміниться після перезапуску Tavlin. Поточний сеанс продовжиться.</source>
            <translation>The language changes when Tavlin restarts. The current session goes on.</translation>
        </message>
        <message>
            <source>Перезапустити</source>
            <translation>Restart</translation>
        </message>
        <message>
            <source>Tavlin вимикає системний сон через свою службу. Із закритою кришкою екран гасне, а програми працюють далі, навіть від батареї.</source>
            <translation>Tavlin switches system sleep off through its service. With the lid closed the screen goes dark and programs keep running, even on battery.</translation>
        </message>
        <message>
            <source>Mac працює, поки кришка закрита. Щойно її відкриють, сон повернеться.</source>
            <translation>The computer works while the lid is closed. As soon as it is opened, sleep comes back.</translation>
        </message>
        <message>
            <source>Не гасити екран, поки кришка відкрита</source>
            <translation>Keep the screen on while the lid is open</translation>
        </message>
        <message>
            <source>Екран не згасне, доки триває сеанс. Коли заряд низький, екран може гаснути як зазвичай: поріг можна задати в розділі «Батарея».</source>
            <translation>The screen stays on while the session lasts. When the charge is low it may turn off as usual: set the level under “Battery”.</translation>
        </message>
        <message>
            <source>Завершувати сеанс</source>
            <translation>End the session</translation>
        </message>
        <message>
            <source>Коли кришку знову відкрили</source>
            <translation>When the lid is opened again</translation>
        </message>
        <message>
            <source>Коли Mac переходить на живлення від батареї</source>
            <translation>When the computer switches to battery power</translation>
        </message>
        <message>
            <source>Для тих, хто хоче працювати із закритою кришкою лише від мережі.</source>
            <translation>For those who want to work with the lid closed only on mains power.</translation>
        </message>
        <message>
            <source>Коли час мине, Tavlin поверне звичайний сон.</source>
            <translation>When the time is up, Tavlin gives normal sleep back.</translation>
        </message>
        <message>
            <source>Ніколи</source>
            <translation>Never</translation>
        </message>
        <message>
            <source>Завершувати сеанс, коли заряд знизиться до</source>
            <translation>End the session when the charge falls to</translation>
        </message>
        <message>
            <source>Тоді Tavlin поверне звичайний сон, щоб MacBook не розрядився повністю. Якщо кришку закрито, Mac засне.</source>
            <translation>Tavlin then gives normal sleep back so that the laptop does not run flat. If the lid is closed, the computer goes to sleep.</translation>
        </message>
        <message>
            <source>Дозволяти екрану гаснути, коли заряд знизиться до</source>
            <translation>Let the screen turn off when the charge falls to</translation>
        </message>
        <message>
            <source>Сеанс триває, а екран гасне як зазвичай, щоб заощадити заряд. Діє, коли ввімкнено «Не гасити екран».</source>
            <translation>The session goes on and the screen turns off as usual to save power. Applies when “Keep the screen on” is turned on.</translation>
        </message>
        <message>
            <source>Перегрів</source>
            <translation>Overheating</translation>
        </message>
        <message>
            <source>Завершувати сеанс, якщо Mac перегрівся</source>
            <translation>End the session if the computer overheats</translation>
        </message>
        <message>
            <source>Спрацьовує, коли macOS повідомляє про критичну температуру. Не залишайте MacBook із закритою кришкою в сумці чи на м’якій поверхні.</source>
            <translation>Acts when the system reports a critical temperature. Do not leave the laptop with its lid closed in a bag or on a soft surface.</translation>
        </message>
        <message>
            <source>Зараз</source>
            <translation>Now</translation>
        </message>
        <message>
            <source>Заряд</source>
            <translation>Charge</translation>
        </message>
        <message>
            <source>Живлення</source>
            <translation>Power</translation>
        </message>
        <message>
            <source>Температура</source>
            <translation>Temperature</translation>
        </message>
        <message>
            <source>Звичайна</source>
            <translation>Normal</translation>
        </message>
        <message>
            <source>Трохи підвищена</source>
            <translation>Slightly raised</translation>
        </message>
        <message>
            <source>Висока</source>
            <translation>High</translation>
        </message>
        <message>
            <source>Критична</source>
            <translation>Critical</translation>
        </message>
        <message>
            <source>—</source>
            <translation>—</translation>
        </message>
        <message>
            <source>Тут зібрано все, що Tavlin просить у macOS. Кожен дозвіл можна змінити будь-коли.</source>
            <translation>Here is everything Tavlin asks of the system. You can change each permission at any time.</translation>
        </message>
        <message>
            <source>Служба Tavlin</source>
            <translation>Tavlin service</translation>
        </message>
        <message>
            <source>Вимикає системний сон, коли кришку закрито. Без неї Mac не засинає лише з відкритою кришкою.</source>
            <translation>Switches system sleep off when the lid is closed. Without it, the computer stays awake only with the lid open.</translation>
        </message>
        <message>
            <source>Увімкнено</source>
            <translation>On</translation>
        </message>
        <message>
            <source>Вимкнено</source>
            <translation>Off</translation>
        </message>
        <message>
            <source>Не ввімкнено</source>
            <translation>Not turned on</translation>
        </message>
        <message>
            <source>Чекає на ваше схвалення</source>
            <translation>Waiting for your approval</translation>
        </message>
        <message>
            <source>Недоступно</source>
            <translation>Unavailable</translation>
        </message>
        <message>
            <source>Недоступно: відкрийте Tavlin з папки «Програми»</source>
            <translation>Unavailable: run the installed copy of Tavlin</translation>
        </message>
        <message>
            <source>Увімкнути…</source>
            <translation>Turn On…</translation>
        </message>
        <message>
            <source>Увімкнути</source>
            <translation>Turn On</translation>
        </message>
        <message>
            <source>Вимкнути</source>
            <translation>Turn Off</translation>
        </message>
        <message>
            <source>Схвалення діє, доки Tavlin лежить у папці «Програми». Пароль Tavlin не бачить і не зберігає.</source>
            <translation>The approval holds while Tavlin stays installed. Tavlin never sees or keeps your password.</translation>
        </message>
        <message>
            <source>Служба Tavlin 1.x</source>
            <translation>Tavlin 1.x service</translation>
        </message>
        <message>
            <source>Треба видалити</source>
            <translation>Needs removing</translation>
        </message>
        <message>
            <source>Стара служба в /Library заважає новій. Щоб її видалити, знадобиться пароль адміністратора.</source>
            <translation>The old service gets in the way of the new one. Removing it needs an administrator password.</translation>
        </message>
        <message>
            <source>Видалити…</source>
            <translation>Remove…</translation>
        </message>
        <message>
            <source>Відкриття під час входу</source>
            <translation>Open at login</translation>
        </message>
        <message>
            <source>Tavlin запускається сам після входу в систему й чекає в рядку меню.</source>
            <translation>Tavlin starts by itself when you log in and waits in the system tray.</translation>
        </message>
        <message>
            <source>Дозволено</source>
            <translation>Allowed</translation>
        </message>
        <message>
            <source>Заборонено</source>
            <translation>Not allowed</translation>
        </message>
        <message>
            <source>Ще не запитано</source>
            <translation>Not asked yet</translation>
        </message>
        <message>
            <source>Повідомлення про сеанси, що завершилися самі, і про роботу із закритою кришкою.</source>
            <translation>Messages about sessions that ended by themselves and about work with the lid closed.</translation>
        </message>
        <message>
            <source>Якщо сон лишився вимкненим</source>
            <translation>If sleep stayed off</translation>
        </message>
        <message>
            <source>Системний сон зараз вимкнено</source>
            <translation>System sleep is off now</translation>
        </message>
        <message>
            <source>Системний сон зараз увімкнено</source>
            <translation>System sleep is on now</translation>
        </message>
        <message>
            <source>Якщо служба не відповідає, а сон лишився вимкненим, Tavlin виконає «pmset -a disablesleep 0» від імені адміністратора.</source>
            <translation>If the service does not respond and sleep stayed off, Tavlin runs “systemctl -⁠-⁠runtime unmask” on the sleep targets as administrator.</translation>
        </message>
        <message>
            <source>Повернути сон…</source>
            <translation>Restore Sleep…</translation>
        </message>
        <message>
            <source>Дає MacBook працювати із закритою кришкою, навіть від батареї.</source>
            <translation>Lets your laptop work with the lid closed, even on battery.</translation>
        </message>
        <message>
            <source>Версія %1 (%2)</source>
            <translation>Version %1 (%2)</translation>
        </message>
        <message>
            <source>Оновлення</source>
            <translation>Updates</translation>
        </message>
        <message>
            <source>Перевіряти оновлення автоматично</source>
            <translation>Check for updates automatically</translation>
        </message>
        <message>
            <source>Tavlin шукає нову версію під час запуску й раз на добу. Без вашої згоди нічого не завантажується.</source>
            <translation>Tavlin looks for a new version at startup and once a day. Nothing is downloaded without your consent.</translation>
        </message>
        <message>
            <source>Перевірити зараз</source>
            <translation>Check Now</translation>
        </message>
        <message>
            <source>Автор</source>
            <translation>Author</translation>
        </message>
        <message>
            <source>Сайт</source>
            <translation>Website</translation>
        </message>
        <message>
            <source>Скинути налаштування…</source>
            <translation>Reset Settings…</translation>
        </message>
        <message>
            <source>Скинути всі налаштування?</source>
            <translation>Reset all settings?</translation>
        </message>
        <message>
            <source>Параметри сеансу, батареї, вигляду й сповіщень повернуться до початкових. Дозволи macOS не зміняться.</source>
            <translation>Session, battery, appearance and notification settings return to their defaults. System permissions stay as they are.</translation>
        </message>
        <message>
            <source>Дозволи macOS не зміняться.</source>
            <translation>System permissions stay as they are.</translation>
        </message>
        <message>
            <source>Скинути</source>
            <translation>Reset</translation>
        </message>
        <message>
            <source>Скасувати</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Доступна нова версія Tavlin: %1.</source>
            <translation>A new version of Tavlin is available: %1.</translation>
        </message>
        <message>
            <source>Відкрити сторінку випуску</source>
            <translation>Open the release page</translation>
        </message>
        <message>
            <source>У вас найновіша версія Tavlin.</source>
            <translation>You have the latest version of Tavlin.</translation>
        </message>
        <message>
            <source>Не вдалося перевірити оновлення. Спробуйте пізніше.</source>
            <translation>Could not check for updates. Try again later.</translation>
        </message>
        <message>
            <source>Розробники Tavlin</source>
            <translation>The Tavlin developers</translation>
        </message>
        <message>
            <source>Ця стільниця не показує значків у треї. Щоб повернутися до Tavlin, запустіть його знову.</source>
            <translation>This desktop shows no tray icons. To come back to Tavlin, launch it again.</translation>
        </message>
        <message>
            <source>Закрити</source>
            <translation>Close</translation>
        </message>
    </context>
</TS>
