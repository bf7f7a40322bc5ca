#include "ControlPanelModel.h"

#include "Translations.h"
#include "support/Await.h"
#include "texts/Texts.h"

namespace tavlin {

ControlPanelModel::ControlPanelModel(SessionController& engine, Preferences& preferences, Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), actions_(std::move(actions))
{
    connect(&engine_, &SessionController::changed, this, &ControlPanelModel::changed);
    for (auto signal : {&Preferences::closedLidChanged, &Preferences::keepDisplayOnChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::changed);
    for (auto signal : {&Preferences::stopBelowChanged, &Preferences::displayBelowChanged, &Preferences::lengthChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::changed);
}

QString ControlPanelModel::tileDetail() const
{
    const auto& session = engine_.session();
    if (engine_.busy() && !engine_.isActive())
        return localized("Повертаємо звичайний сон…");
    if (session && !engine_.remaining())
        return localized("Увімкнено о %1, без обмеження в часі").arg(Texts::time(session->startedAt));
    if (session)
        return localized("Залишилось %1, до %2")
            .arg(Texts::duration(*engine_.remaining()), Texts::time(session->history.endsAt.value_or(engine_.now())));
    if (const auto& stop = engine_.lastStop(); stop && stop->reason != StopReason::manual)
        return localized("Вимкнено о %1. %2").arg(Texts::time(stop->at), Texts::reason(stop->reason, stop->threshold));
    return localized("Mac засинає як зазвичай");
}

QString ControlPanelModel::lidDetail() const
{
    if (!preferences_.closedLid())
        return localized("Із закритою кришкою Mac засне");
    const auto& session = engine_.session();
    if (!session)
        return localized("Сон вимкнеться повністю, навіть від батареї");
    if (session->lidApplied)
        return localized("Кришку можна закривати");
    if (engine_.applyingLid())
        return localized("Вмикаємо…");
    return localized("Кришку поки не закривайте: Mac засне");
}

bool ControlPanelModel::lidWarning() const
{
    return engine_.lidPending() && engine_.isActive();
}

QString ControlPanelModel::displayDetail() const
{
    if (!preferences_.keepDisplayOn())
        return localized("Екран гасне як зазвичай");
    if (engine_.displayLimited())
        return localized("Заряд %1 або менше: екран може згаснути").arg(Texts::percent(preferences_.displayBelow()));
    return localized("Поки кришка відкрита");
}

QString ControlPanelModel::lengthDetail() const
{
    const bool limited = preferences_.length() != SessionLength::unlimited;
    if (engine_.isActive() && limited)
        return localized("Якщо змінити, відлік почнеться заново");
    if (limited)
        return localized("Потім Mac знову зможе заснути");
    return localized("Доки не вимкнете");
}

QStringList ControlPanelModel::lengthTitles() const
{
    QStringList titles;
    for (SessionLength length : SessionLength::allCases())
        titles << Texts::length(length);
    return titles;
}

int ControlPanelModel::lengthIndex() const
{
    const auto& all = SessionLength::allCases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == preferences_.length())
            return static_cast<int>(i);
    }
    return 0;
}

void ControlPanelModel::setLengthIndex(int index)
{
    const auto& all = SessionLength::allCases();
    if (index >= 0 && static_cast<std::size_t>(index) < all.size())
        preferences_.setLength(all[static_cast<std::size_t>(index)]);
}

void ControlPanelModel::setOtherHolders(QStringList names)
{
    if (names == otherHolders_)
        return;
    otherHolders_ = std::move(names);
    emit changed();
}

QString ControlPanelModel::withHolders(const QString& message) const
{
    if (otherHolders_.isEmpty())
        return message;
    return message + QLatin1Char(' ') + localized("Сну заважають: %1.").arg(otherHolders_.join(QStringLiteral(", ")));
}

std::optional<ControlPanelModel::Notice> ControlPanelModel::notice() const
{
    using Kind = Problem::Kind;
    if (const auto& problem = engine_.problem()) {
        switch (problem->kind()) {
        case Kind::registrationFailed:
            return Notice{true, localized("Не вдалося ввімкнути службу"), problem->text(), localized("Відкрити «Дозволи»"), actions_.openPermissions};
        case Kind::cannotStart:
            if (problem->reason() == StopReason::overheat)
                return Notice{false, localized("Mac надто гарячий"), localized("Дайте йому охолонути й спробуйте ще раз."), {}, {}};
            return Notice{false, localized("Заряд %1 або менше").arg(Texts::percent(preferences_.stopBelow())),
                          localized("Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях."),
                          localized("Налаштування батареї"), actions_.openBattery};
        case Kind::needsApproval:
            return Notice{false, localized("Потрібен дозвіл для закритої кришки"),
                          localized("Увімкніть Tavlin у системних параметрах, розділ «Автозапуск і розширення». macOS попросить пароль або Touch ID."),
                          localized("Відкрити параметри"), actions_.openPermissions};
        case Kind::serviceUnavailable:
            return Notice{true, localized("Служба Tavlin не відповідає"),
                          localized("Без неї Mac засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи»."),
                          localized("Відкрити «Дозволи»"), actions_.openPermissions};
        case Kind::legacyService:
            return Notice{false, localized("Знайдено стару службу Tavlin"),
                          localized("Служба з версії 1.x заважає новій. Її треба видалити, знадобиться пароль адміністратора."),
                          localized("Відкрити «Дозволи»"), actions_.openPermissions};
        case Kind::restoreFailed:
            return Notice{true, localized("Не вдалося повернути звичайний сон"),
                          localized("Mac не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора."),
                          localized("Повернути з паролем…"), [this] { detach(engine_.restoreAsAdministrator()); }};
        case Kind::sleepRestoredElsewhere:
            return Notice{false, localized("Сон повернули поза Tavlin"),
                          localized("Режим закритої кришки вимкнено: із закритою кришкою Mac засне."), localized("Увімкнути знову"),
                          [this] { engine_.reapplyLid(); }};
        case Kind::assertionFailed:
            return Notice{true, localized("macOS не дозволила вимкнути сон"), localized("Спробуйте ще раз або перезапустіть Tavlin."), {}, {}};
        }
    }
    if (engine_.sleepDisabledElsewhere() && !engine_.isActive())
        return Notice{false, localized("Сон вимкнено поза Tavlin"),
                      withHolders(localized("Його вимкнула інша програма або команда pmset. Mac не засне, доки сон не повернуть.")),
                      localized("Повернути звичайний сон"), [this] { detach(engine_.restoreNormalSleep()); }};
    return std::nullopt;
}

bool ControlPanelModel::hasNotice() const { return notice().has_value(); }
bool ControlPanelModel::noticeIsError() const { return notice() && notice()->error; }
QString ControlPanelModel::noticeTitle() const { return notice() ? notice()->title : QString(); }
QString ControlPanelModel::noticeMessage() const { return notice() ? notice()->message : QString(); }
QString ControlPanelModel::noticeAction() const { return notice() ? notice()->action : QString(); }

void ControlPanelModel::performNoticeAction()
{
    if (const auto n = notice(); n && n->perform)
        n->perform();
}

QString ControlPanelModel::lidReport() const
{
    return engine_.lidReport() ? Texts::lidReport(*engine_.lidReport()) : QString();
}

QString ControlPanelModel::powerText() const
{
    const PowerReading& reading = engine_.reading();
    if (!reading.battery)
        return localized("Живлення від мережі");
    const QString source = reading.onBattery ? localized("Від батареї") : reading.charging ? localized("Заряджається") : localized("Від мережі");
    return Texts::percent(*reading.battery) + QStringLiteral(" · ") + source;
}

bool ControlPanelModel::lidClosed() const
{
    return engine_.reading().lidClosed == true;
}

void ControlPanelModel::toggle()
{
    if (!engine_.busy())
        engine_.toggle();
}

} // namespace tavlin
