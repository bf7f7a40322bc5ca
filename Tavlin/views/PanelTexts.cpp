/*
 * Maps a snapshot of the panel's or the battery's state to the texts, symbols and notice to show,
 * keeping no state of its own. The functions test their conditions in order and the first match
 * wins, so moving a test can change the text or let an empty optional be dereferenced. notice()
 * puts a reported problem ahead of the general warning that sleep is off elsewhere.
 */
#include "PanelTexts.h"

#include "Translations.h"
#include "texts/Texts.h"

namespace tavlin {

IconState PanelTexts::badgeState(const PanelInput& in)
{
    return in.isActive ? in.iconState : IconState::off;
}

QString PanelTexts::tileDetail(const PanelInput& in)
{
    // Comes before the session tests, so this text wins even if a session is still set while the
    // stop is under way.
    if (in.busy && !in.isActive)
        return localized("Повертаємо звичайний сон…");
    // No remaining time means no limit. This test also protects the next one, which dereferences
    // `remaining`.
    if (in.session && !in.remaining)
        return localized("Увімкнено о %1, без обмеження в часі").arg(Texts::time(in.session->startedAt));
    if (in.session)
        return localized("Залишилось %1, до %2")
            .arg(Texts::duration(*in.remaining), Texts::time(in.session->history.endsAt.value_or(in.now)));
    // A stop by hand needs no explanation and falls through to the ordinary text; other reasons
    // are named with their time.
    if (in.lastStop && in.lastStop->reason != StopReason::manual)
        return localized("Вимкнено о %1. %2").arg(Texts::time(in.lastStop->at), Texts::reason(in.lastStop->reason, in.lastStop->threshold));
    return localized("Mac засинає як зазвичай");
}

QString PanelTexts::lidDetail(const PanelInput& in)
{
    if (!in.closedLid)
        return localized("Із закритою кришкою Mac засне");
    if (!in.session)
        return localized("Сон вимкнеться повністю, навіть від батареї");
    // Tested before `applyingLid`: once the lid mode is applied, the lid may be closed even if
    // that flag is still set.
    if (in.session->lidApplied)
        return localized("Кришку можна закривати");
    if (in.applyingLid)
        return localized("Вмикаємо…");
    return localized("Кришку поки не закривайте: Mac засне");
}

bool PanelTexts::lidWarning(const PanelInput& in)
{
    return in.lidPending && in.isActive;
}

QString PanelTexts::displayDetail(const PanelInput& in)
{
    if (!in.keepDisplayOn)
        return localized("Екран гасне як зазвичай");
    if (in.displayLimited)
        return localized("Заряд %1 або менше: екран може згаснути").arg(Texts::percent(in.displayBelow));
    return localized("Поки кришка відкрита");
}

QString PanelTexts::lengthDetail(const PanelInput& in)
{
    // The restart of the countdown is mentioned only for a running session with a limit. Without a
    // limit, running or not, the last text applies.
    const bool limited = in.length != SessionLength::unlimited;
    if (in.isActive && limited)
        return localized("Якщо змінити, відлік почнеться заново");
    if (limited)
        return localized("Потім Mac знову зможе заснути");
    return localized("Доки не вимкнете");
}

std::optional<PanelNotice> PanelTexts::notice(const PanelInput& in)
{
    using Kind = Problem::Kind;
    using Action = PanelNotice::Action;
    const QString warning = QStringLiteral("warning");
    const QString error = QStringLiteral("error");
    if (const auto& problem = in.problem) {
        // There is no default case, so the compiler can warn about a kind without a notice. Such a
        // kind would fall through to the check after the switch.
        switch (problem->kind()) {
        case Kind::registrationFailed:
            return PanelNotice{error, localized("Не вдалося ввімкнути службу"), problem->text(), localized("Відкрити «Дозволи»"), Action::permissions};
        case Kind::cannotStart:
            // Overheating is the one reason told apart here; any other is explained as low charge,
            // with `stopBelow` as the figure.
            if (problem->reason() == StopReason::overheat)
                return PanelNotice{warning, localized("Mac надто гарячий"), localized("Дайте йому охолонути й спробуйте ще раз."), {}, Action::none};
            return PanelNotice{warning, localized("Заряд %1 або менше").arg(Texts::percent(in.stopBelow)),
                               localized("Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях."),
                               localized("Налаштування батареї"), Action::battery};
        case Kind::needsApproval:
            // Where the service is approved on this system: the Permissions tab.
            return PanelNotice{warning, localized("Потрібен дозвіл для закритої кришки"),
                               localized("Увімкніть Tavlin у системних параметрах, розділ «Автозапуск і розширення». macOS попросить пароль або Touch ID."),
                               localized("Відкрити параметри"), Action::permissions};
        case Kind::serviceUnavailable:
            return PanelNotice{error, localized("Служба Tavlin не відповідає"),
                               localized("Без неї Mac засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи»."),
                               localized("Відкрити «Дозволи»"), Action::permissions};
        case Kind::legacyService:
            return PanelNotice{warning, localized("Знайдено стару службу Tavlin"),
                               localized("Служба з версії 1.x заважає новій. Її треба видалити, знадобиться пароль адміністратора."),
                               localized("Відкрити «Дозволи»"), Action::permissions};
        case Kind::restoreFailed:
            return PanelNotice{error, localized("Не вдалося повернути звичайний сон"),
                               localized("Mac не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора."),
                               localized("Повернути з паролем…"), Action::restoreAsAdministrator};
        case Kind::sleepRestoredElsewhere:
            return PanelNotice{warning, localized("Сон повернули поза Tavlin"),
                               localized("Режим закритої кришки вимкнено: із закритою кришкою Mac засне."), localized("Увімкнути знову"),
                               Action::reapplyLid};
        case Kind::assertionFailed:
            return PanelNotice{error, localized("macOS не дозволила вимкнути сон"), localized("Спробуйте ще раз або перезапустіть Tavlin."), {}, Action::none};
        }
    }
    // During an active session this notice is held back, even if the flag is set.
    if (in.sleepDisabledElsewhere && !in.isActive) {
        QString message = localized("Його вимкнула інша програма або команда pmset. Mac не засне, доки сон не повернуть.");
        // The names are added only once known: holders "A" and "B" become "A, B" in a second
        // sentence.
        if (!in.otherHolders.isEmpty())
            message += QLatin1Char(' ') + localized("Сну заважають: %1.").arg(in.otherHolders.join(QStringLiteral(", ")));
        return PanelNotice{warning, localized("Сон вимкнено поза Tavlin"), message, localized("Повернути звичайний сон"),
                           Action::restoreNormalSleep};
    }
    return std::nullopt;
}

QString PanelTexts::lidReportText(const PanelInput& in)
{
    return in.lidReport ? Texts::lidReport(*in.lidReport) : QString();
}

QString PanelTexts::lidReportSymbol(const PanelInput& in)
{
    if (!in.lidReport)
        return {};
    return in.lidReport->isSlept() ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("clock");
}

bool PanelTexts::lidReportWarning(const PanelInput& in)
{
    // The same test picks the triangle in lidReportSymbol(), so symbol and warning change
    // together.
    return in.lidReport && in.lidReport->isSlept();
}

QString PanelTexts::batterySymbol(const PowerReading& reading)
{
    // Must come first, because the level is dereferenced below. No battery means mains power.
    if (!reading.battery)
        return QStringLiteral("powerplug.fill");
    // On external power the level is not looked at: 20 percent and 100 percent show the same
    // symbol.
    if (!reading.onBattery)
        return QStringLiteral("battery.100percent.bolt");
    // Each symbol covers the levels nearest its quarter: 12 gives 0, 13 to 37 give 25, 38 to 62
    // give 50, 63 to 87 give 75, and 88 gives 100.
    const int level = *reading.battery;
    if (level < 13)
        return QStringLiteral("battery.0percent");
    if (level <= 37)
        return QStringLiteral("battery.25percent");
    if (level <= 62)
        return QStringLiteral("battery.50percent");
    if (level <= 87)
        return QStringLiteral("battery.75percent");
    return QStringLiteral("battery.100percent");
}

QString PanelTexts::batteryText(const PowerReading& reading)
{
    return reading.battery ? Texts::percent(*reading.battery) : localized("Живлення від мережі");
}

QString PanelTexts::powerSourceText(const PowerReading& reading)
{
    // Empty without a battery, where batteryText() already names the mains.
    if (!reading.battery)
        return {};
    if (reading.onBattery)
        return localized("Від батареї");
    // Plugged in is not the same as charging: a battery that has stopped charging shows only the
    // mains.
    return reading.charging ? localized("Заряджається") : localized("Від мережі");
}

} // namespace tavlin
