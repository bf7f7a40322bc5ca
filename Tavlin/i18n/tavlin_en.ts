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
</context>
</TS>
