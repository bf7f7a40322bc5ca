<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk" sourcelanguage="uk">
<context>
    <name>Tavlin</name>
    <message>
        <source>Mac перегрівся.</source>
        <translation>Комп’ютер перегрівся.</translation>
    </message>
    <message>
        <source>Mac перейшов на живлення від батареї.</source>
        <translation>Комп’ютер перейшов на живлення від батареї.</translation>
    </message>
    <message>
        <source>Поки кришка була закрита, macOS переходила в сон.</source>
        <translation>Поки кришка була закрита, система переходила в сон.</translation>
    </message>
    <message>
        <source>Із закритою кришкою Mac працював щонайменше %1.</source>
        <translation>Із закритою кришкою комп’ютер працював щонайменше %1.</translation>
    </message>
    <message>
        <source>Mac знову може заснути</source>
        <translation>Комп’ютер знову може заснути</translation>
    </message>
    <message>
        <source>Mac не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора.</source>
        <translation>Комп’ютер не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора.</translation>
    </message>
    <message>
        <source>У цій копії Tavlin немає служби. Відкрийте програму з папки «Програми».</source>
        <translation>У цій копії Tavlin немає служби. Встановіть Tavlin із пакета й відкрийте встановлену програму.</translation>
    </message>
    <message>
        <source>macOS не дозволила цю дію.</source>
        <translation>Система не дозволила цю дію.</translation>
    </message>
    <message>
        <source>Mac засинає як зазвичай</source>
        <translation>Комп’ютер засинає як зазвичай</translation>
    </message>
    <message>
        <source>Mac надто гарячий</source>
        <translation>Комп’ютер надто гарячий</translation>
    </message>
    <message>
        <source>macOS не дозволила вимкнути сон</source>
        <translation>Система не дозволила вимкнути сон</translation>
    </message>
    <message>
        <source>Із закритою кришкою Mac засне</source>
        <translation>Із закритою кришкою комп’ютер засне</translation>
    </message>
    <message>
        <source>Без неї Mac засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи».</source>
        <translation>Без неї комп’ютер засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи».</translation>
    </message>
    <message>
        <source>Його вимкнула інша програма або команда pmset. Mac не засне, доки сон не повернуть.</source>
        <translation>Його вимкнула інша програма або команда «systemctl mask». Комп’ютер не засне, доки сон не повернуть.</translation>
    </message>
    <message>
        <source>Кришку поки не закривайте: Mac засне</source>
        <translation>Кришку поки не закривайте: комп’ютер засне</translation>
    </message>
    <message>
        <source>Не давати Mac заснути</source>
        <translation>Не давати комп’ютеру заснути</translation>
    </message>
    <message>
        <source>Потім Mac знову зможе заснути</source>
        <translation>Потім комп’ютер знову зможе заснути</translation>
    </message>
    <message>
        <source>Режим закритої кришки вимкнено: із закритою кришкою Mac засне.</source>
        <translation>Режим закритої кришки вимкнено: із закритою кришкою комп’ютер засне.</translation>
    </message>
    <message>
        <source>Увімкніть Tavlin у системних параметрах, розділ «Автозапуск і розширення». macOS попросить пароль або Touch ID.</source>
        <translation>Увімкніть службу Tavlin у налаштуваннях, розділ «Дозволи». Система попросить пароль адміністратора.</translation>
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
        <source>Tavlin: Mac не засинає</source>
        <translation>Tavlin: комп’ютер не засинає</translation>
    </message>
    <message>
        <source>Tavlin: Mac не засинає, екран не гасне</source>
        <translation>Tavlin: комп’ютер не засинає, екран не гасне</translation>
    </message>
    <message>
        <source>Агенти й завантаження працюють далі, навіть коли кришку MacBook закрито.</source>
        <translation>Агенти й завантаження працюють далі, навіть коли кришку ноутбука закрито.</translation>
    </message>
    <message>
        <source>Порада: закривайте кришку, лише коли MacBook лежить на твердій поверхні, а не в сумці.</source>
        <translation>Порада: закривайте кришку, лише коли ноутбук лежить на твердій поверхні, а не в сумці.</translation>
    </message>
    <message>
        <source>Дозвольте це в системних параметрах, розділ «Автозапуск і розширення».</source>
        <translation>Дозвольте це в налаштуваннях автозапуску вашої стільниці.</translation>
    </message>
    <message>
        <source>Разом з автозапуском Mac не засинатиме від самого входу в систему.</source>
        <translation>Разом з автозапуском комп’ютер не засинатиме від самого входу в систему.</translation>
    </message>
    <message>
        <source>Показувати значок у Dock</source>
        <translation>Показувати значок на панелі задач</translation>
    </message>
    <message>
        <source>Без значка в Dock Tavlin доступний у рядку меню.</source>
        <translation>Без значка на панелі задач Tavlin доступний в області сповіщень.</translation>
    </message>
    <message>
        <source>Показувати в рядку меню, скільки часу залишилось</source>
        <translation>Показувати в області сповіщень, скільки часу залишилось</translation>
    </message>
    <message>
        <source>Повідомляти, скільки Mac працював із закритою кришкою</source>
        <translation>Повідомляти, скільки комп’ютер працював із закритою кришкою</translation>
    </message>
    <message>
        <source>Сповіщення від Tavlin вимкнено в macOS.</source>
        <translation>Сповіщення від Tavlin вимкнено в налаштуваннях стільниці.</translation>
    </message>
    <message>
        <source>За замовчуванням Tavlin показує першу мову зі списку macOS, на яку його перекладено.</source>
        <translation>За замовчуванням Tavlin показує першу мову зі списку вашої стільниці, на яку його перекладено.</translation>
    </message>
    <message>
        <source>Mac працює, поки кришка закрита. Щойно її відкриють, сон повернеться.</source>
        <translation>Комп’ютер працює, поки кришка закрита. Щойно її відкриють, сон повернеться.</translation>
    </message>
    <message>
        <source>Коли Mac переходить на живлення від батареї</source>
        <translation>Коли комп’ютер переходить на живлення від батареї</translation>
    </message>
    <message>
        <source>Тоді Tavlin поверне звичайний сон, щоб MacBook не розрядився повністю. Якщо кришку закрито, Mac засне.</source>
        <translation>Тоді Tavlin поверне звичайний сон, щоб ноутбук не розрядився повністю. Якщо кришку закрито, комп’ютер засне.</translation>
    </message>
    <message>
        <source>Завершувати сеанс, якщо Mac перегрівся</source>
        <translation>Завершувати сеанс, якщо комп’ютер перегрівся</translation>
    </message>
    <message>
        <source>Спрацьовує, коли macOS повідомляє про критичну температуру. Не залишайте MacBook із закритою кришкою в сумці чи на м’якій поверхні.</source>
        <translation>Спрацьовує, коли система повідомляє про критичну температуру. Не залишайте ноутбук із закритою кришкою в сумці чи на м’якій поверхні.</translation>
    </message>
    <message>
        <source>Тут зібрано все, що Tavlin просить у macOS. Кожен дозвіл можна змінити будь-коли.</source>
        <translation>Тут зібрано все, що Tavlin просить у системи. Кожен дозвіл можна змінити будь-коли.</translation>
    </message>
    <message>
        <source>Вимикає системний сон, коли кришку закрито. Без неї Mac не засинає лише з відкритою кришкою.</source>
        <translation>Вимикає системний сон, коли кришку закрито. Без неї комп’ютер не засинає лише з відкритою кришкою.</translation>
    </message>
    <message>
        <source>Недоступно: відкрийте Tavlin з папки «Програми»</source>
        <translation>Недоступно: встановіть Tavlin із пакета</translation>
    </message>
    <message>
        <source>Схвалення діє, доки Tavlin лежить у папці «Програми». Пароль Tavlin не бачить і не зберігає.</source>
        <translation>Схвалення діє, доки Tavlin встановлено. Пароль Tavlin не бачить і не зберігає.</translation>
    </message>
    <message>
        <source>Стара служба в /Library заважає новій. Щоб її видалити, знадобиться пароль адміністратора.</source>
        <translation>Стара служба заважає новій. Щоб її видалити, знадобиться пароль адміністратора.</translation>
    </message>
    <message>
        <source>Tavlin запускається сам після входу в систему й чекає в рядку меню.</source>
        <translation>Tavlin запускається сам після входу в систему й чекає в області сповіщень.</translation>
    </message>
    <message>
        <source>Якщо служба не відповідає, а сон лишився вимкненим, Tavlin виконає «pmset -a disablesleep 0» від імені адміністратора.</source>
        <translation>Якщо служба не відповідає, а сон лишився вимкненим, Tavlin виконає «systemctl -⁠-⁠runtime unmask» для цілей сну від імені адміністратора.</translation>
    </message>
    <message>
        <source>Дає MacBook працювати із закритою кришкою, навіть від батареї.</source>
        <translation>Дає ноутбуку працювати із закритою кришкою, навіть від батареї.</translation>
    </message>
    <message>
        <source>Параметри сеансу, батареї, вигляду й сповіщень повернуться до початкових. Дозволи macOS не зміняться.</source>
        <translation>Параметри сеансу, батареї, вигляду й сповіщень повернуться до початкових. Системні дозволи не зміняться.</translation>
    </message>
    <message>
        <source>Дозволи macOS не зміняться.</source>
        <translation>Системні дозволи не зміняться.</translation>
    </message>
</context>
</TS>
