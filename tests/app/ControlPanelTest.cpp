/*
 * Checks the control panel at two levels. The PanelTexts functions are called directly with one
 * PanelInput per table row, so wording, tints, symbols and notices are tested without an engine.
 * ControlPanelModel is then run over the engine of the EngineTest fixture, where preferences,
 * readings and the service are changed by hand and getters and signal spies show the result. In
 * those tests the order matters: starting conditions come before the first panel() call, and
 * queued work or virtual time has to run before the outcome is read.
 */
#include "EngineFixture.h"

#include "ControlPanelModel.h"
#include "PanelTexts.h"
#include "texts/Texts.h"

#include <QSignalSpy>

using namespace tavlin;
using namespace tavlin::testing;

// GCC 12 reports the optionals of designated-initialised table rows as maybe uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// UTF-8 text compares directly with the char literals in the tables, and a failed check prints it
// in readable form.
std::string s(const QString& text)
{
    return text.toStdString();
}

// The literals hold Cyrillic letters and typographic quotes, so they are decoded as UTF-8 and this
// source has to stay saved in that encoding.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Any fixed moment would do. Expected strings format this same value through Texts::time, so no
// test depends on which time of day it is.
constexpr Date noon = 1'780'000'000;

// Leaving out the end gives a session without a time limit. The end sits in the session's history,
// while lidApplied says whether closed-lid mode is already in force.
Session sessionFrom(Date start, std::optional<Date> end = std::nullopt, bool lidApplied = false)
{
    Session session;
    session.startedAt = start;
    session.history.endsAt = end;
    session.lidApplied = lidApplied;
    return session;
}

// The panel's texts are pure functions of one input value; each table sets what a row needs.
class PanelTextsTest : public ::testing::Test {
protected:
    // The expected strings are Ukrainian, so the language is installed before each test body runs.
    // The helpers from Texts called in the bodies depend on it too.
    PanelTextsTest() { Translations::install("uk"); }
};

} // namespace

TEST_F(PanelTextsTest, SessionDetailLine)
{
    // Formatted by the same helper the panel's texts are compared with, so the rows hold in
    // whatever time zone the tests run.
    const QString at = Texts::time(noon);
    // Fields a row leaves out keep their defaults. Two rows fix where numbers come from. In "with
    // an end", the end is 1 second after now but remaining is 59, and 59 is expected, so the
    // duration follows remaining. In "end missing", 3000 seconds remain at noon and the line still
    // says noon, so the missing end falls back to now and is not worked out as now plus remaining.
    // Busy hides a last stop, but gives way to a running session.
    struct {
        const char* name;
        PanelInput in;
        QString expected;
    } cases[] = {
        {"busy giving sleep back", {.busy = true}, u("Повертаємо звичайний сон…")},
        {"busy wins over a stop", {.busy = true, .lastStop = Stop{StopReason::timer, noon, 20}}, u("Повертаємо звичайний сон…")},
        {"without end", {.session = sessionFrom(noon), .isActive = true, .busy = true},
         u("Увімкнено о ") + at + u(", без обмеження в часі")},
        {"with an end", {.session = sessionFrom(noon - 60, noon), .remaining = 59.0, .now = noon - 1, .isActive = true},
         u("Залишилось ") + Texts::duration(59) + u(", до ") + at},
        {"end missing: now", {.session = sessionFrom(noon - 600), .remaining = 3000.0, .now = noon, .isActive = true},
         u("Залишилось ") + Texts::duration(3000) + u(", до ") + at},
        {"after an automatic stop", {.lastStop = Stop{StopReason::lowBattery, noon, 15}},
         u("Вимкнено о ") + at + u(". Заряд знизився до 15%.")},
        {"after a timer stop", {.lastStop = Stop{StopReason::timer, noon, 15}}, u("Вимкнено о ") + at + u(". Час сеансу минув.")},
        {"after a manual stop", {.lastStop = Stop{StopReason::manual, noon, 15}}, u("Комп’ютер засинає як зазвичай")},
        {"nothing", {}, u("Комп’ютер засинає як зазвичай")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(PanelTexts::tileDetail(c.in)), s(c.expected)) << c.name;
}

TEST_F(PanelTextsTest, OptionDetailsAndTints)
{
    // The session runs and closed-lid mode is wanted, but lidApplied is still false: the state in
    // which closing the lid would put the computer to sleep.
    const PanelInput pending{.session = sessionFrom(noon), .isActive = true, .lidPending = true, .closedLid = true};
    // The lid line depends on the session first. Without one, the text describes what will happen
    // and carries no warning, even if lidPending is set. During one, it warns until lidApplied is
    // true, and applyingLid wins over lidPending when both are set. Switching the option off
    // during a session also warns, because the computer will then sleep with the lid closed.
    struct {
        const char* name;
        PanelInput in;
        const char* lid;
        bool lidWarning;
    } lid[] = {
        {"off", {.session = sessionFrom(noon), .isActive = true, .lidPending = true}, "Із закритою кришкою комп’ютер засне", true},
        {"on, no session", {.closedLid = true}, "Сон вимкнеться повністю, навіть від батареї", false},
        {"applied", {.session = sessionFrom(noon, {}, true), .isActive = true, .closedLid = true}, "Кришку можна закривати", false},
        {"applying", {.session = sessionFrom(noon), .isActive = true, .applyingLid = true, .lidPending = true, .closedLid = true},
         "Вмикаємо…", true},
        {"not applied", pending, "Кришку поки не закривайте: комп’ютер засне", true},
        {"pending without a session", {.lidPending = true, .closedLid = true}, "Сон вимкнеться повністю, навіть від батареї", false},
    };
    for (const auto& c : lid) {
        EXPECT_EQ(s(PanelTexts::lidDetail(c.in)), c.lid) << c.name;
        EXPECT_EQ(PanelTexts::lidWarning(c.in), c.lidWarning) << c.name;
    }

    // The first two rows differ only in keepDisplayOn: a low charge is mentioned only if the
    // display was to be kept on. The 30 in the text comes from displayBelow.
    struct {
        PanelInput in;
        const char* display;
    } display[] = {
        {{.displayLimited = true, .keepDisplayOn = false, .displayBelow = 30}, "Екран гасне як зазвичай"},
        {{.displayLimited = true, .keepDisplayOn = true, .displayBelow = 30}, "Заряд 30% або менше: екран може згаснути"},
        {{.keepDisplayOn = true, .displayBelow = 30}, "Поки кришка відкрита"},
    };
    for (const auto& c : display)
        EXPECT_EQ(s(PanelTexts::displayDetail(c.in)), c.display);

    // A limited length warns about a restarted countdown only while a session is active. Unlimited
    // has no countdown, so its text is the same in both states.
    struct {
        bool active;
        SessionLength length;
        const char* detail;
    } length[] = {
        {true, SessionLength::hour1, "Якщо змінити, відлік почнеться заново"},
        {true, SessionLength::hours12, "Якщо змінити, відлік почнеться заново"},
        {false, SessionLength::minutes15, "Потім комп’ютер знову зможе заснути"},
        {true, SessionLength::unlimited, "Доки не вимкнете"},
        {false, SessionLength::unlimited, "Доки не вимкнете"},
    };
    for (const auto& c : length)
        EXPECT_EQ(s(PanelTexts::lengthDetail({.isActive = c.active, .length = c.length})), c.detail);
}

TEST_F(PanelTextsTest, NoticeForEveryProblem)
{
    using Action = PanelNotice::Action;
    // Each input below also sets sleepDisabledElsewhere, so the rows with a problem prove that a
    // problem outranks that flag, and the last row, without a problem, shows the flag's own
    // notice. The text given to registrationFailed must come through unchanged as the message. Low
    // battery and unplugged lead to the same notice, since both are settled by the same threshold.
    struct {
        std::optional<Problem> problem;
        const char* kind;
        const char* title;
        const char* message;
        const char* action;
        Action perform;
    } cases[] = {
        {Problem::registrationFailed(u("systemctl: no such unit")), "error", "Не вдалося ввімкнути службу", "systemctl: no such unit",
         "Відкрити «Дозволи»", Action::permissions},
        {Problem::cannotStart(StopReason::overheat), "warning", "Комп’ютер надто гарячий", "Дайте йому охолонути й спробуйте ще раз.", "",
         Action::none},
        {Problem::cannotStart(StopReason::lowBattery), "warning", "Заряд 15% або менше",
         "Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях.", "Налаштування батареї", Action::battery},
        {Problem::cannotStart(StopReason::unplugged), "warning", "Заряд 15% або менше",
         "Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях.", "Налаштування батареї", Action::battery},
        {Problem::needsApproval(), "warning", "Потрібен дозвіл для закритої кришки",
         "Увімкніть службу Tavlin у налаштуваннях, розділ «Дозволи». Система попросить пароль адміністратора.",
         "Відкрити параметри", Action::permissions},
        {Problem::serviceUnavailable(), "error", "Служба Tavlin не відповідає",
         "Без неї комп’ютер засне із закритою кришкою. Перевірте службу в налаштуваннях, розділ «Дозволи».", "Відкрити «Дозволи»",
         Action::permissions},
        {Problem::legacyService(), "warning", "Знайдено стару службу Tavlin",
         "Служба з версії 1.x заважає новій. Її треба видалити, знадобиться пароль адміністратора.", "Відкрити «Дозволи»",
         Action::permissions},
        {Problem::restoreFailed(), "error", "Не вдалося повернути звичайний сон",
         "Комп’ютер не засне, доки сон не повернуть. Це можна зробити з паролем адміністратора.", "Повернути з паролем…",
         Action::restoreAsAdministrator},
        {Problem::sleepRestoredElsewhere(), "warning", "Сон повернули поза Tavlin",
         "Режим закритої кришки вимкнено: із закритою кришкою комп’ютер засне.", "Увімкнути знову", Action::reapplyLid},
        {Problem::assertionFailed(), "error", "Система не дозволила вимкнути сон", "Спробуйте ще раз або перезапустіть Tavlin.", "",
         Action::none},
        {std::nullopt, "warning", "Сон вимкнено поза Tavlin",
         "Його вимкнула інша програма або команда «systemctl mask». Комп’ютер не засне, доки сон не повернуть.", "Повернути звичайний сон",
         Action::restoreNormalSleep},
    };
    for (const auto& c : cases) {
        // The battery is at 12%: a low-battery title names the setting, not the level.
        const PanelInput in{.sleepDisabledElsewhere = true, .problem = c.problem, .reading = {.battery = 12, .onBattery = true},
                            .stopBelow = 15};
        const auto notice = PanelTexts::notice(in);
        // The notice is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(notice) << c.title;
        EXPECT_EQ(s(notice->kind), c.kind) << c.title;
        EXPECT_EQ(s(notice->title), c.title);
        EXPECT_EQ(s(notice->message), c.message) << c.title;
        EXPECT_EQ(s(notice->actionTitle), c.action) << c.title;
        EXPECT_EQ(notice->action, c.perform) << c.title;
        // Checked in both directions: a titled button that does nothing fails, and so does an
        // action without a title to press.
        EXPECT_EQ(notice->actionTitle.isEmpty(), notice->action == Action::none) << "a button exactly with an action";
    }
    // Who else holds sleep off is named after the message.
    const auto named = PanelTexts::notice({.sleepDisabledElsewhere = true, .otherHolders = {u("make"), u("rsync")}});
    ASSERT_TRUE(named);
    EXPECT_EQ(s(named->message), s(u("Його вимкнула інша програма або команда «systemctl mask». Комп’ютер не засне, доки сон не повернуть. ") +
                                     u("Сну заважають: make, rsync.")));
    // Default input raises no notice, which shows that the flag and not some default value raised
    // the one above.
    EXPECT_FALSE(PanelTexts::notice({}));
    EXPECT_FALSE(PanelTexts::notice({.isActive = true, .sleepDisabledElsewhere = true})) << "not during a session";
}

TEST_F(PanelTextsTest, ClosedLidReportLine)
{
    struct {
        std::optional<LidReport> report;
        const char* symbol;
        bool warning;
    } cases[] = {
        {std::nullopt, "", false},
        {LidReport::worked(3725), "clock", false},
        {LidReport::tooShort(), "clock", false},
        {LidReport::slept(), "exclamationmark.triangle", true},
    };
    for (const auto& c : cases) {
        // A problem is set next to each report, including the empty one, to show that the notice
        // and the report line do not displace each other.
        const PanelInput in{.problem = Problem::assertionFailed(), .lidReport = c.report};
        EXPECT_EQ(s(PanelTexts::lidReportSymbol(in)), c.symbol);
        EXPECT_EQ(PanelTexts::lidReportWarning(in), c.warning);
        // The line is empty exactly when there is no report. Only the text for slept is compared
        // word for word, after the loop.
        EXPECT_EQ(PanelTexts::lidReportText(in).isEmpty(), !c.report);
        EXPECT_TRUE(PanelTexts::notice(in)) << "a problem and a report together";
    }
    EXPECT_EQ(s(PanelTexts::lidReportText({.lidReport = LidReport::slept()})), "Поки кришка була закрита, система переходила в сон.");
}

TEST_F(PanelTextsTest, FooterBatterySymbolAndSource)
{
    // Levels on battery sit on both sides of each change of symbol, which falls halfway between
    // quarters. 37 / 25 is 1.48 and gives the 25 symbol, 38 / 25 is 1.52 and gives 50. On mains
    // the bolt symbol is used whatever the level, as the 12% row shows. Without a battery the
    // level text names the mains and the source stays empty. In the last row onBattery wins over
    // charging.
    struct {
        PowerReading reading;
        const char* symbol;
        const char* level;
        const char* source;
    } cases[] = {
        {{}, "powerplug.fill", "Живлення від мережі", ""},
        {{.battery = 12, .onBattery = false}, "battery.100percent.bolt", "12%", "Від мережі"},
        {{.battery = 50, .onBattery = false, .charging = true}, "battery.100percent.bolt", "50%", "Заряджається"},
        {{.battery = 0, .onBattery = true}, "battery.0percent", "0%", "Від батареї"},
        {{.battery = 12, .onBattery = true}, "battery.0percent", "12%", "Від батареї"},
        {{.battery = 13, .onBattery = true}, "battery.25percent", "13%", "Від батареї"},
        {{.battery = 37, .onBattery = true}, "battery.25percent", "37%", "Від батареї"},
        {{.battery = 38, .onBattery = true}, "battery.50percent", "38%", "Від батареї"},
        {{.battery = 62, .onBattery = true}, "battery.50percent", "62%", "Від батареї"},
        {{.battery = 63, .onBattery = true}, "battery.75percent", "63%", "Від батареї"},
        {{.battery = 87, .onBattery = true}, "battery.75percent", "87%", "Від батареї"},
        {{.battery = 88, .onBattery = true}, "battery.100percent", "88%", "Від батареї"},
        {{.battery = 100, .onBattery = true, .charging = true}, "battery.100percent", "100%", "Від батареї"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s(PanelTexts::batterySymbol(c.reading)), c.symbol) << c.level;
        EXPECT_EQ(s(PanelTexts::batteryText(c.reading)), c.level);
        EXPECT_EQ(s(PanelTexts::powerSourceText(c.reading)), c.source) << c.level;
    }
}

TEST_F(PanelTextsTest, BadgeShowsTheStateOnlyDuringASession)
{
    EXPECT_EQ(PanelTexts::badgeState({.isActive = true, .iconState = IconState::displayOn}), IconState::displayOn);
    // Even a state that calls for attention is shown as off when no session is active.
    EXPECT_EQ(PanelTexts::badgeState({.isActive = false, .iconState = IconState::attention}), IconState::off);
}

// The model over a real engine with stand-ins: values follow the engine, actions reach it.
class ControlPanel : public EngineTest {
protected:
    // Built on the first call, so a test can set preferences, the flag or the initial reading
    // beforehand. Later calls return the same model.
    ControlPanelModel& panel()
    {
        if (!model)
            model = std::make_unique<ControlPanelModel>(engine(), preferences);
        return *model;
    }
    // The model was built over the base fixture's engine and preferences, so it has to go first.
    // This body runs before the base class is destroyed.
    ~ControlPanel() override { model.reset(); }

    std::unique_ptr<ControlPanelModel> model;
};

TEST_F(ControlPanel, AHiddenPanelIsToldNothingUntilItShowsAndThenOnce)
{
    ControlPanelModel& p = panel();
    preferences.setLength(SessionLength::hour1);
    p.toggle();
    settle();
    // The spy is attached after the session has started and settled, so signals from the start are
    // not counted.
    QSignalSpy changes(&p, &ControlPanelModel::changed);
    p.setShown(false);
    clock.advance(10); // five ticks
    EXPECT_EQ(changes.count(), 0) << "no binding reads again while nothing shows";
    // Hiding holds back only the signal. A getter called in the meantime still answers from the
    // current state.
    EXPECT_TRUE(p.tileDetail().startsWith(u("Залишилось "))) << "what is read is still current";
    p.setShown(true);
    EXPECT_EQ(changes.count(), 1) << "caught up once when shown";
    // Showing a panel that is already shown must not signal again.
    p.setShown(true);
    EXPECT_EQ(changes.count(), 1);
    clock.advance(2);
    // A lower bound, because the test fixes only that a tick is announced and not how many signals
    // it takes.
    EXPECT_GE(changes.count(), 2) << "follows the engine again";
    const auto seen = changes.count();
    // No time passes between hiding and showing, so there is no change to catch up on.
    p.setShown(false);
    p.setShown(true);
    EXPECT_EQ(changes.count(), seen) << "nothing missed, nothing told";
}

TEST_F(ControlPanel, FollowsTheEngine)
{
    ControlPanelModel& p = panel();
    QSignalSpy changes(&p, &ControlPanelModel::changed);
    preferences.setLength(SessionLength::hour1);
    EXPECT_TRUE(p.lengthLimited());
    // The index is a position in lengthTitles(), where 0 stands for unlimited and 3 for one hour.
    EXPECT_EQ(p.lengthIndex(), 3);
    p.toggle();
    EXPECT_TRUE(p.isActive());
    EXPECT_GT(changes.count(), 1);
    EXPECT_TRUE(p.tileDetail().startsWith(u("Залишилось "))) << s(p.tileDetail());
    EXPECT_EQ(s(p.lengthDetail()), "Якщо змінити, відлік почнеться заново");
    EXPECT_EQ(p.badgeState(), static_cast<int>(IconState::awake));
    p.setKeepDisplayOn(true);
    // Queued work has to run before the badge can show that the display is being kept on.
    settle();
    EXPECT_EQ(p.badgeState(), static_cast<int>(IconState::displayOn));
    p.toggle();
    settle();
    EXPECT_FALSE(p.isActive());
    EXPECT_EQ(s(p.tileDetail()), "Комп’ютер засинає як зазвичай") << "after a manual stop";

    p.setLengthIndex(0);
    EXPECT_EQ(preferences.length(), SessionLength::unlimited);
    // There are ten titles, so valid indexes run from 0 to 9. The earlier choice must survive an
    // index of 42.
    p.setLengthIndex(42);
    EXPECT_EQ(preferences.length(), SessionLength::unlimited) << "out of range: ignored";
    const QStringList titles = p.lengthTitles();
    // first() needs a list that is not empty, so a wrong size stops the test before it.
    ASSERT_EQ(titles.size(), 10);
    EXPECT_EQ(s(titles.first()), "Без обмеження");
}

TEST_F(ControlPanel, NoticeActionsAskForTheRightSettingsTab)
{
    preferences.setStopBelow(15);
    // Set before the model is created. At 12% on battery, below the threshold of 15, the toggle is
    // refused and leaves a notice instead of a session.
    initialReading = {.battery = 12, .onBattery = true};
    ControlPanelModel& p = panel();
    QSignalSpy tabs(&p, &ControlPanelModel::settingsRequested);
    p.toggle();
    ASSERT_TRUE(p.hasNotice());
    EXPECT_EQ(s(p.noticeTitle()), "Заряд 15% або менше");
    p.performNoticeAction();
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.at(0).at(0).toString(), "battery");
    int battery = 0, permissions = 0;
    // A second model over the same engine sees the same notice. The first callback is for
    // permissions and the second for battery, and the counters show that only the matching one is
    // called.
    ControlPanelModel withCallbacks(engine(), preferences, {[&] { ++permissions; }, [&] { ++battery; }});
    withCallbacks.performNoticeAction();
    EXPECT_EQ(battery, 1);
    EXPECT_EQ(permissions, 0);

    // The service cannot be used: "Open Permissions" opens the settings, it enables nothing.
    setReading({.battery = 90, .onBattery = false});
    // The engine ticks every 2 seconds, so 2.1 carries it past one tick and the new reading is
    // taken in before the next start.
    clock.advance(2.1);
    service.current = ServiceControl::State::unavailable;
    // With closed-lid mode wanted, the session needs the service, so its being unavailable becomes
    // the problem shown.
    preferences.setClosedLid(true);
    p.toggle();
    settle();
    ASSERT_TRUE(p.hasNotice());
    EXPECT_EQ(s(p.noticeKind()), "error");
    EXPECT_EQ(s(p.noticeAction()), "Відкрити «Дозволи»");
    p.performNoticeAction();
    // The spy watches only the first model, so its second entry comes from this action and not
    // from the model with callbacks.
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.at(1).at(0).toString(), "permissions");
    EXPECT_EQ(service.enables, 0);
}

TEST_F(ControlPanel, SleepDisabledElsewhereIsGivenBack)
{
    // Sleep is already off before the model exists and no session is running, so the notice can
    // only be about something outside Tavlin.
    flag = true;
    ControlPanelModel& p = panel();
    clock.advance(2.1);
    ASSERT_TRUE(p.hasNotice());
    EXPECT_EQ(s(p.noticeTitle()), "Сон вимкнено поза Tavlin");
    p.performNoticeAction();
    settle();
    // The restore is finished by settle(), but the notice goes only after another tick has looked
    // at the flag again.
    clock.advance(2.1);
    EXPECT_EQ(flag, false) << "the restore ran";
    EXPECT_FALSE(p.hasNotice());
}
