/*
 * Checks what the settings panes show and what their pickers, switches and buttons do. The plain
 * tests call static or free functions with tables of inputs. The Panes tests put the models over
 * one shared set of preferences, login item, notifier and engine, so a change made through one
 * model can be seen through another or in the stored file. Time moves when a test advances the
 * clock, and settle() stands between an action and the checks on its outcome, so the order of
 * these steps matters. The interface language is process-wide: expected texts are Ukrainian unless
 * a test installs English, and it is put back afterwards.
 */
#include "EngineFixture.h"

#include "AboutPaneModel.h"
#include "BatteryPaneModel.h"
#include "GeneralPaneModel.h"
#include "PermissionsPaneModel.h"
#include "SessionPaneModel.h"

#include <QDBusConnection>
#include <QSettings>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// Gives UTF-8, so Cyrillic results compare directly with the plain string literals in the tables.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Flattens picker items to one string each and keeps the separator as an entry, so a position in
// the result equals the picker index that the index tests use.
std::vector<std::string> titles(const QVariantList& items)
{
    std::vector<std::string> out;
    for (const QVariant& item : items) {
        const QVariantMap map = item.toMap();
        // An item without a "separator" key gives an invalid QVariant, which reads as false, so
        // ordinary choices need not carry the key.
        out.push_back(map.value("separator").toBool() ? "---" : s(map.value("text").toString()));
    }
    return out;
}

// An administrator prompt that stays open until the test answers it.
class PendingAdmin final : public AdminRunner {
public:
    // Null until the first run, which lets a test prove that no prompt was raised. Each run puts a
    // new object here, so comparing pointers shows whether a second prompt was opened.
    std::shared_ptr<Once<std::optional<ServiceFailure>>> prompt;
    QCoro::Task<std::optional<ServiceFailure>> run(AdminAction) override
    {
        prompt = std::make_shared<Once<std::optional<ServiceFailure>>>();
        // The awaiter is a named local, so it lives in the coroutine frame while the task is
        // suspended, until a test calls finish() on the prompt.
        Once<std::optional<ServiceFailure>>::Awaiter answer{prompt};
        co_return co_await answer;
    }
};

// The engine over stand-ins, with the desktop services the panes read over temporary files.
class Panes : public EngineTest {
protected:
    // The autostart path lies in the test's own directory, so switching the login item leaves the
    // real desktop alone. No D-Bus connection is registered under the name "none", so the notifier
    // gets a disconnected one. The language shares the store of the preferences, which the reset
    // test depends on.
    Panes()
        : loginItem(dir.file("autostart/app.tavlin.desktop"), "/usr/bin/tavlin"),
          notifier(QDBusConnection(QStringLiteral("none")), false, "app.tavlin"),
          language(preferences.store(), {"en", "uk"})
    {
    }
    // Some tests leave English installed or may stop at a failed ASSERT before restoring it; the
    // next test would then meet the wrong texts.
    ~Panes() override { Translations::install("uk"); }

    // Built on the first call, so a test can set the service, legacy flag or preferences before
    // the pane exists. Later calls return the same model, whose message and working state carry
    // over.
    PermissionsPaneModel& permissions()
    {
        if (!permissionsModel) {
            PermissionsPaneModel::Dependencies d;
            d.service = &service;
            // Turning the service off goes through the prompt that waits for the test, while other
            // privileged actions go to the fixture's admin. Tests that fill in Dependencies by
            // hand leave this unset and never call serviceAction().
            d.disableService = [this] { return pending.run(AdminAction::disableService); };
            d.admin = &admin;
            d.loginItem = &loginItem;
            d.notifier = &notifier;
            d.engine = &engine();
            d.clock = &clock;
            permissionsModel = std::make_unique<PermissionsPaneModel>(std::move(d));
        }
        return *permissionsModel;
    }
    GeneralPaneModel& general()
    {
        if (!generalModel)
            generalModel = std::make_unique<GeneralPaneModel>(GeneralPaneModel::Dependencies{
                &preferences, &loginItem, &notifier, &engine(), &language,
                [this](InterfaceLanguage::SessionToResume resume) { relaunches.push_back(resume); }});
        return *generalModel;
    }

    PendingAdmin pending;
    LoginItem loginItem;
    Notifier notifier;
    InterfaceLanguage language;
    std::vector<InterfaceLanguage::SessionToResume> relaunches;
    // The models hold pointers to the members above. Members are destroyed in reverse order of
    // declaration, so keeping the models last means they go first, while what they point to still
    // exists.
    std::unique_ptr<PermissionsPaneModel> permissionsModel;
    std::unique_ptr<GeneralPaneModel> generalModel;
};

using Tone = PermissionRowState::Tone;
using State = ServiceControl::State;

} // namespace

TEST(PermissionRows, ServiceRowByState)
{
    Translations::install("uk");
    // The state and the first three flags are the input; the fields from text onwards are the
    // expected row.
    struct Case {
        State state;
        bool working, lidInUse, legacy;
        const char* text;
        Tone tone;
        const char* action;
        bool prominent, enabled;
    };
    // The flags block only the action they concern. An enabled service cannot be turned off during
    // an operation or while the lid session uses it; an unregistered one cannot be turned on
    // during an operation or beside a legacy service. The approval case sets all three flags and
    // still expects an enabled button.
    const Case cases[] = {
        {State::enabled, false, false, false, "Увімкнено", Tone::good, "Вимкнути", false, true},
        {State::enabled, true, false, false, "Увімкнено", Tone::good, "Вимкнути", false, false},
        {State::enabled, false, true, false, "Увімкнено", Tone::good, "Вимкнути", false, false},
        {State::requiresApproval, true, true, true, "Чекає на ваше схвалення", Tone::attention, "Відкрити параметри", true, true},
        {State::notRegistered, false, false, false, "Не ввімкнено", Tone::neutral, "Увімкнути…", true, true},
        {State::notRegistered, true, false, false, "Не ввімкнено", Tone::neutral, "Увімкнути…", true, false},
        {State::notRegistered, false, false, true, "Не ввімкнено", Tone::neutral, "Увімкнути…", true, false},
        {State::unavailable, false, false, false, "Недоступно: встановіть Tavlin із пакета", Tone::attention, "", false, false},
    };
    for (const Case& c : cases) {
        const PermissionRowState row = serviceRowState(c.state, c.working, c.lidInUse, c.legacy);
        SCOPED_TRACE(caseName(c.state));
        EXPECT_EQ(s(row.text), c.text);
        EXPECT_EQ(row.tone, c.tone);
        EXPECT_EQ(s(row.actionTitle), c.action);
        EXPECT_EQ(row.prominent, c.prominent);
        EXPECT_EQ(row.enabled, c.enabled);
    }
}

TEST(PermissionRows, LoginAndNotificationRowsByStateInBothLanguages)
{
    struct Case {
        const char* language;
        PermissionRowState row;
        const char* text;
        Tone tone;
        const char* action;
        bool prominent;
    };
    for (const char* language : {"uk", "en"}) {
        ASSERT_TRUE(Translations::install(language));
        const bool uk = std::string(language) == "uk";
        // Built inside the loop, after the language is installed, because the initialisers compute
        // the rows. A table made once before the loop would hold the texts of a single language.
        const Case cases[] = {
            {language, loginRowState(LoginItem::Status::enabled), uk ? "Увімкнено" : "On", Tone::good, uk ? "Вимкнути" : "Turn Off", false},
            {language, loginRowState(LoginItem::Status::requiresApproval), uk ? "Чекає на ваше схвалення" : "Waiting for your approval", Tone::attention, uk ? "Відкрити параметри" : "Open Settings", true},
            {language, loginRowState(LoginItem::Status::notRegistered), uk ? "Вимкнено" : "Off", Tone::neutral, uk ? "Увімкнути" : "Turn On", false},
            {language, loginRowState(LoginItem::Status::notFound), uk ? "Вимкнено" : "Off", Tone::neutral, uk ? "Увімкнути" : "Turn On", false},
            {language, notificationsRowState(Notifier::State::allowed, true), uk ? "Дозволено" : "Allowed", Tone::good, uk ? "Відкрити параметри" : "Open Settings", false},
            {language, notificationsRowState(Notifier::State::denied, true), uk ? "Заборонено" : "Not allowed", Tone::attention, uk ? "Відкрити параметри" : "Open Settings", false},
            // No button where the desktop has no notification settings to open.
            {language, notificationsRowState(Notifier::State::allowed, false), uk ? "Дозволено" : "Allowed", Tone::good, "", false},
            {language, notificationsRowState(Notifier::State::denied, false), uk ? "Заборонено" : "Not allowed", Tone::attention, "", false},
            {language, notificationsRowState(Notifier::State::notAsked, false), uk ? "Ще не запитано" : "Not asked yet", Tone::neutral, uk ? "Дозволити" : "Allow", true},
            {language, notificationsRowState(Notifier::State::unavailable, true), uk ? "Недоступно" : "Unavailable", Tone::neutral, "", false},
            {language, legacyRowState(false), uk ? "Треба видалити" : "Needs removing", Tone::attention, uk ? "Видалити…" : "Remove…", true},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(s(c.row.text), c.text) << language;
            EXPECT_EQ(c.row.tone, c.tone) << c.text;
            EXPECT_EQ(s(c.row.actionTitle), c.action) << c.text;
            EXPECT_EQ(c.row.prominent, c.prominent) << c.text;
        }
    }
    // The table leaves out the enabled field, so the one argument that must disable the legacy
    // button is checked here.
    EXPECT_FALSE(legacyRowState(true).enabled);
    // There is no fixture here to restore the language, and the loop ended on English.
    Translations::install("uk");
}

// The separator takes up an index of its own, so every choice after the first sits one place
// further than its position among the values.
TEST(Pickers, ItemsAndTheOneSeparator)
{
    Translations::install("uk");
    EXPECT_EQ(titles(toVariantList(lengthItems())),
              (std::vector<std::string>{"Без обмеження", "---", "15 хвилин", "30 хвилин", "1 година", "2 години",
                                        "3 години", "4 години", "6 годин", "8 годин", "12 годин"}));
    EXPECT_EQ(titles(toVariantList(thresholdItems(Preferences::stopBelowChoices()))),
              (std::vector<std::string>{"Ніколи", "---", "5%", "10%", "15%", "20%", "25%", "30%", "40%", "50%"}));
    EXPECT_EQ(titles(toVariantList(thresholdItems(Preferences::displayBelowChoices()))),
              (std::vector<std::string>{"Ніколи", "---", "10%", "20%", "30%", "40%", "50%"}));
    ASSERT_TRUE(Translations::install("en"));
    EXPECT_EQ(titles(toVariantList(thresholdItems({0, 10})))[0], "Never");
    EXPECT_EQ(titles(toVariantList(lengthItems()))[0], "No limit");
    Translations::install("uk");
    EXPECT_EQ(indexOfValue(lengthItems(), 0), 0);
    // 900 seconds is 15 minutes: "no limit" is at 0, the separator at 1, so this is at 2. The next
    // check uses 901 to show that a value must match exactly and is not rounded to a neighbour.
    EXPECT_EQ(indexOfValue(lengthItems(), 900), 2) << "past the separator";
    EXPECT_EQ(indexOfValue(lengthItems(), 901), -1);
}

TEST_F(Panes, PickersWriteTheSettingAtOnceAndFollowIt)
{
    SessionPaneModel session(preferences);
    BatteryPaneModel battery(preferences, engine());
    EXPECT_EQ(session.lengthIndex(), 0) << "unlimited is the default";
    session.setLengthIndex(1); // the separator is no choice
    EXPECT_EQ(preferences.lengthSeconds(), 0);
    session.setLengthIndex(4);
    EXPECT_EQ(preferences.lengthSeconds(), 3600);
    // Reads the raw key to pin the stored form: the length in seconds, 3600, not the picker index
    // 4. Changing the key or the unit would lose settings already saved.
    EXPECT_EQ(QSettings(dir.file("tavlin.conf"), QSettings::IniFormat).value("session.length").toInt(), 3600);

    // The stop list runs Never, separator, 5%, 10%, so 10% is at index 3.
    EXPECT_EQ(battery.stopIndex(), 3) << "10% by default";
    battery.setStopIndex(0);
    EXPECT_EQ(preferences.stopBelow(), 0);
    EXPECT_EQ(battery.stopIndex(), 0) << "0 reads Never";
    // The two battery pickers have different lists: index 6 is 50% here, but would be 25% in the
    // stop picker. An index therefore means nothing without its own list.
    battery.setDisplayIndex(6);
    EXPECT_EQ(preferences.displayBelow(), 50);

    // A second Preferences on the same file must lead from the stored 3600 back to index 4, which
    // covers the way from value to index as well.
    Preferences reopened(dir.file("tavlin.conf"));
    EXPECT_EQ(SessionPaneModel(reopened).lengthIndex(), 4);
}

TEST_F(Panes, TheLiveReadingFollowsTheEngine)
{
    BatteryPaneModel battery(preferences, engine());
    int changes = 0;
    QObject::connect(&battery, &BatteryPaneModel::readingChanged, [&] { ++changes; });
    struct Case {
        PowerReading reading;
        const char* charge;
        const char* power;
        const char* thermal;
    };
    // Fields left out keep the defaults of PowerReading, so the first case also checks that the
    // default thermal level reads as normal. The third has no battery value and must show a dash
    // rather than a number.
    const Case cases[] = {
        {{.battery = 80, .onBattery = false, .charging = true}, "80%", "Від мережі", "Звичайна"},
        {{.battery = 41, .onBattery = true, .thermal = ThermalLevel::fair}, "41%", "Від батареї", "Трохи підвищена"},
        {{.battery = std::nullopt, .onBattery = false, .thermal = ThermalLevel::serious}, "—", "Від мережі", "Висока"},
        {{.battery = 5, .onBattery = true, .thermal = ThermalLevel::critical}, "5%", "Від батареї", "Критична"},
    };
    for (const Case& c : cases) {
        const int before = changes;
        setReading(c.reading);
        clock.advance(2.1); // the engine's own tick; the pane reads nothing itself
        // Compared with the count before this case, and only for growth, so the test does not
        // depend on how many signals one change sends.
        EXPECT_GT(changes, before) << c.charge;
        EXPECT_EQ(s(battery.chargeText()), c.charge);
        EXPECT_EQ(s(battery.powerText()), c.power);
        EXPECT_EQ(s(battery.thermalText()), c.thermal);
    }
}

// The second argument is the language whose collation orders the list, so the same two codes come
// out in opposite orders for "uk" and "en". The order in which the codes are passed does not
// matter.
TEST(Languages, EachNamedInItselfCapitalisedAndCollated)
{
    using L = GeneralPaneModel::Language;
    EXPECT_EQ(GeneralPaneModel::languages({"en", "uk"}, "uk"), (std::vector<L>{{"uk", "Українська"}, {"en", "English"}}))
        << "Ukrainian collation puts its own script first";
    EXPECT_EQ(GeneralPaneModel::languages({"uk", "en"}, "en"), (std::vector<L>{{"en", "English"}, {"uk", "Українська"}}));
    EXPECT_EQ(GeneralPaneModel::languages({"uk", "de", "fr", "en"}, "en"),
              (std::vector<L>{{"de", "Deutsch"}, {"en", "English"}, {"fr", "Français"}, {"uk", "Українська"}}))
        << "French names itself in lower case; its first letter is raised";
    const auto unknown = GeneralPaneModel::languages({"qq"}, "en");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(s(unknown[0].name), "Qq") << "a code without a name stands for itself";
}

TEST_F(Panes, LanguagePickerAndRelaunchRow)
{
    GeneralPaneModel& g = general();
    EXPECT_EQ(titles(g.languageItems()), (std::vector<std::string>{"Як у системі", "---", "Українська", "English"}));
    EXPECT_EQ(g.languageIndex(), 0);
    EXPECT_FALSE(g.relaunchVisible());

    // The items are system, separator, Українська, English, so 3 selects "en". It differs from the
    // language now installed, hence the relaunch row.
    g.setLanguageIndex(3);
    EXPECT_EQ(language.override(), "en");
    EXPECT_TRUE(g.relaunchVisible());
    EXPECT_EQ(s(g.relaunchCaption()), "Мова зміниться після перезапуску Tavlin.");
    g.setLanguageIndex(0);
    EXPECT_EQ(language.override(), std::nullopt) << "the system's choice removes the override";
    EXPECT_FALSE(g.relaunchVisible());

    g.setLanguageIndex(2);
    EXPECT_EQ(language.override(), "uk");
    // Three relaunches are recorded in turn: with no session, with an unlimited one and with one
    // that ends in 600 seconds. The caption gains its second sentence only once a session is
    // running.
    g.relaunch();
    engine().start(std::optional<Date>{});
    EXPECT_EQ(s(g.relaunchCaption()), "Мова зміниться після перезапуску Tavlin. Поточний сеанс продовжиться.");
    g.relaunch();
    // Ends the unlimited session and lets that finish before the timed one starts, so the third
    // relaunch sees only the new session.
    engine().toggle();
    settle();
    engine().start(Date{clock.now() + 600});
    g.relaunch();
    ASSERT_EQ(relaunches.size(), 3u);
    EXPECT_EQ(relaunches[0], InterfaceLanguage::SessionToResume{}) << "no session: nothing";
    // No session and an unlimited session must stay distinct values. If they compared equal, a
    // relaunch could drop an unlimited session or start one nobody had.
    EXPECT_EQ(relaunches[1], InterfaceLanguage::SessionToResume{std::optional<Date>{}}) << "unlimited: present but empty";
    // The end time is worked out again from the clock, so this holds only while the clock stands
    // still after the timed session starts. An advance added in between would break the
    // comparison.
    EXPECT_EQ(relaunches[2], InterfaceLanguage::SessionToResume{std::optional<Date>{clock.now() + 600}});
}

TEST_F(Panes, LoginSwitchWritesTheAutostartEntry)
{
    GeneralPaneModel& g = general();
    EXPECT_FALSE(g.loginOn());
    g.setLoginOn(true);
    EXPECT_TRUE(g.loginOn());
    EXPECT_TRUE(QFile::exists(dir.file("autostart/app.tavlin.desktop")));
    EXPECT_EQ(s(permissions().loginState().actionTitle), "Вимкнути");
    // The other pane turns the same login item off, and the general pane must show it at once: no
    // settle() or refresh comes between.
    permissions().loginAction();
    EXPECT_FALSE(g.loginOn());
    EXPECT_FALSE(QFile::exists(dir.file("autostart/app.tavlin.desktop")));
    EXPECT_TRUE(g.loginError().isEmpty());
}

TEST(NotificationWarning, OnlyWhenOffInTheSystemAndSomeAreAskedFor)
{
    using N = Notifier::State;
    struct Case {
        N state;
        bool autoStop, lidReport, shown;
    };
    // The warning needs both halves: notifications denied or not yet asked for, and at least one
    // of the two reports wanted. Denied with autoStop alone warns; denied with neither does not;
    // allowed and unavailable stay quiet even with both.
    const Case cases[] = {
        {N::denied, true, false, true},       {N::notAsked, false, true, true},  {N::denied, false, false, false},
        {N::notAsked, false, false, false},   {N::allowed, true, true, false},   {N::unavailable, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralPaneModel::notificationWarning(c.state, c.autoStop, c.lidReport), c.shown)
            << static_cast<int>(c.state) << c.autoStop << c.lidReport;
    Translations::install("uk");
    // The second argument says whether notification settings can be opened. Asking for permission
    // does not need them, so this button stays; after a denial the only action is to open them, so
    // without them the title is empty.
    EXPECT_EQ(s(GeneralPaneModel::notificationAction(N::notAsked, false)), "Дозволити");
    EXPECT_EQ(s(GeneralPaneModel::notificationAction(N::denied, true)), "Відкрити параметри");
    EXPECT_EQ(s(GeneralPaneModel::notificationAction(N::denied, false)), "") << "no button that does nothing";
}

TEST_F(Panes, ServiceOperationsShowTheirFailureUntilTheNextAction)
{
    // The service must be enabled for serviceAction() to mean turning it off, which is what
    // reaches the pending prompt. Answering the prompt does not change this state, so every pass
    // of the loop can turn it off again.
    service.current = State::enabled;
    PermissionsPaneModel& p = permissions();
    struct Case {
        std::optional<ServiceFailure> failure;
        const char* message;
    };
    const Case cases[] = {
        {ServiceFailure::failed("systemctl: Access denied"), "systemctl: Access denied"},
        {ServiceFailure::cancelled(), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        p.serviceAction();
        // The prompt exists as soon as serviceAction() returns, before any settle(). This first
        // failure leaves a text behind, so the empty messages expected below prove that it was
        // cleared.
        pending.prompt->finish(ServiceFailure::failed("an earlier failure"));
        settle();
        ASSERT_EQ(s(p.messageText()), "an earlier failure");
        p.serviceAction();
        EXPECT_TRUE(p.working());
        EXPECT_TRUE(p.message() == std::nullopt) << "a new action clears the old text";
        EXPECT_FALSE(p.serviceState().enabled) << "one privileged operation at a time";
        EXPECT_FALSE(p.legacyState().enabled);
        // Keeps the first prompt, because another run would replace the one in pending. It serves
        // for the comparison and is then the one answered.
        const auto prompt = pending.prompt;
        p.serviceAction();
        EXPECT_EQ(pending.prompt, prompt) << "no second prompt";
        prompt->finish(c.failure);
        settle();
        EXPECT_FALSE(p.working());
        EXPECT_EQ(s(p.messageText()), c.message);
    }
}

TEST_F(Panes, LegacyRowAndEnablingTheService)
{
    service.current = State::notRegistered;
    service.legacy = true;
    PermissionsPaneModel& p = permissions();
    EXPECT_TRUE(p.legacyVisible());
    EXPECT_FALSE(p.serviceState().enabled) << "the old service goes first";
    // The action itself must refuse, not just the disabled button: the count of enables stays at
    // 0, and the later check for exactly 1 relies on that.
    p.serviceAction();
    settle();
    EXPECT_EQ(service.enables, 0);

    // A cancelled removal is the user's own choice, so it leaves no message. The success that
    // follows must make the pane read the service again.
    admin.result = ServiceFailure::cancelled();
    p.removeLegacy();
    settle();
    EXPECT_EQ(admin.actions.back(), AdminAction::removeLegacyService);
    EXPECT_TRUE(p.messageText().isEmpty());
    admin.result = std::nullopt;
    const int refreshes = service.refreshes;
    p.removeLegacy();
    settle();
    EXPECT_GT(service.refreshes, refreshes);

    // The test clears the legacy flag itself and calls refresh(), so that the pane takes up the
    // new state. The service is still not registered, so its button now offers to turn it on.
    service.legacy = false;
    service.enableFailure = ServiceFailure::failed("Unit tavlin.socket not found.");
    p.refresh();
    ASSERT_TRUE(p.serviceState().enabled);
    p.serviceAction();
    settle();
    EXPECT_EQ(service.enables, 1);
    EXPECT_EQ(s(p.messageText()), "Unit tavlin.socket not found.");
    // The second attempt succeeds, which must both remove the old failure text and leave the
    // service enabled.
    service.enableFailure.reset();
    p.serviceAction();
    settle();
    EXPECT_TRUE(p.messageText().isEmpty());
    EXPECT_EQ(service.current, State::enabled);
}

TEST_F(Panes, TurnOffIsDisabledWhileAClosedLidSessionHoldsTheDaemon)
{
    // Set before the session starts, so that the session holds the lid from its beginning.
    preferences.setClosedLid(true);
    service.current = State::enabled;
    PermissionsPaneModel& p = permissions();
    engine().start();
    clock.advance(1);
    ASSERT_TRUE(engine().lidInUse());
    EXPECT_FALSE(p.serviceState().enabled);
    EXPECT_EQ(s(p.restoreStatus()), "Системний сон зараз вимкнено");
    p.serviceAction();
    settle();
    // Still null, so the action was refused inside the model, although it was called directly past
    // the disabled button.
    EXPECT_EQ(pending.prompt, nullptr);
    engine().toggle();
    clock.advance(1);
    EXPECT_TRUE(p.serviceState().enabled);
    EXPECT_EQ(s(p.restoreStatus()), "Системний сон зараз увімкнено");
    flag = std::nullopt;
    clock.advance(2.1);
    EXPECT_EQ(s(p.restoreStatus()), "Системний сон зараз увімкнено") << "unknown reads as on";
}

TEST_F(Panes, PermissionsReadAgainWhenShownAndEveryTwoSecondsWhileVisible)
{
    FakeService own; // the engine reads its own service now and then; count only the pane's reads
    PermissionsPaneModel::Dependencies d;
    d.service = &own;
    d.admin = &admin;
    d.loginItem = &loginItem;
    d.notifier = &notifier;
    d.engine = &engine();
    d.clock = &clock;
    PermissionsPaneModel p(std::move(d));
    p.setVisible(true);
    // Exactly 1 also shows that constructing the model reads nothing by itself.
    EXPECT_EQ(own.refreshes, 1) << "at once when shown";
    clock.advance(1.9);
    EXPECT_EQ(own.refreshes, 1);
    clock.advance(0.2);
    EXPECT_EQ(own.refreshes, 2);
    // The clock goes from 2.1 to 6.1 seconds, which covers the ticks at 4 and 6: two more reads,
    // from 2 to 4.
    clock.advance(4);
    EXPECT_EQ(own.refreshes, 4);
    p.setVisible(false);
    clock.advance(10);
    EXPECT_EQ(own.refreshes, 4) << "not while hidden";
    p.setVisible(true);
    p.setVisible(false);
    p.setVisible(true); // one timer, not two
    clock.advance(2.05);
    // Showing the pane twice adds two reads, from 4 to 6, and one tick at two seconds makes 7. A
    // timer left over from the first showing would make it 8.
    EXPECT_EQ(own.refreshes, 7);
}

TEST_F(Panes, AboutVersionUpdatesSiteAndReset)
{
    struct VersionCase {
        const char* version;
        const char* build;
        const char* uk;
        const char* en;
    };
    for (const VersionCase& c : {VersionCase{"2.0.0", "17", "Версія 2.0.0 (17)", "Version 2.0.0 (17)"},
                                 VersionCase{"2.0.0", "", "Версія 2.0.0 (—)", "Version 2.0.0 (—)"},
                                 VersionCase{"", "", "Версія — (—)", "Version — (—)"}}) {
        Translations::install("uk");
        EXPECT_EQ(s(AboutPaneModel::versionText(c.version, c.build)), c.uk);
        Translations::install("en");
        EXPECT_EQ(s(AboutPaneModel::versionText(c.version, c.build)), c.en);
    }
    Translations::install("uk");
    struct SiteCase {
        const char* language;
        const char* address;
    };
    // Only "uk" gets the root of the site. Any other language here, including an empty one, goes
    // to the English pages.
    for (const SiteCase& c : {SiteCase{"uk", "https://tavlin.app/"}, SiteCase{"en", "https://tavlin.app/en/"},
                              SiteCase{"de", "https://tavlin.app/en/"}, SiteCase{"", "https://tavlin.app/en/"}})
        EXPECT_EQ(s(AboutPaneModel::siteAddress("https://tavlin.app", c.language).toString()), c.address) << c.language;

    QSettings store(dir.file("updates.conf"), QSettings::IniFormat);
    AppUpdater unsupported({}, store, clock);
    std::vector<QUrl> opened;
    AboutPaneModel about(unsupported, preferences, {"2.0.0", "1", "Розробники Tavlin", "https://tavlin.app"}, "en",
                         [&](const QUrl& url) { opened.push_back(url); });
    EXPECT_FALSE(about.updatesSupported());
    EXPECT_EQ(s(about.siteLabel()), "tavlin.app");
    about.openSite();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://tavlin.app/en/")}));

    SessionPaneModel session(preferences);
    int followed = 0;
    QObject::connect(&session, &SessionPaneModel::lengthIndexChanged, [&] { ++followed; });
    // The override lives in the same store as the preferences, so a reset that cleared the whole
    // store would remove it too.
    language.setOverride(QStringLiteral("en"));
    preferences.setLength(SessionLength::hours2);
    preferences.setStopOnOverheat(false);
    about.reset();
    EXPECT_EQ(session.lengthIndex(), 0) << "the open pane follows at once";
    // One signal for the change to two hours and at least one for the reset back to no limit.
    EXPECT_GE(followed, 2);
    EXPECT_TRUE(preferences.stopOnOverheat());
    EXPECT_EQ(language.override(), "en") << "the language override stays";
}

TEST_F(Panes, APaneGoneDuringThePasswordPromptIsNotResumedInto)
{
    service.legacy = true;
    PermissionsPaneModel::Dependencies d;
    d.service = &service;
    // Here the removal goes to the pending prompt, not to the fixture's admin, which lets the test
    // destroy the pane while the operation is still waiting.
    d.admin = &pending;
    d.loginItem = &loginItem;
    d.notifier = &notifier;
    d.engine = &engine();
    d.clock = &clock;
    auto pane = std::make_unique<PermissionsPaneModel>(std::move(d));
    pane->removeLegacy();
    settle();
    ASSERT_NE(pending.prompt, nullptr) << "the prompt is up";
    const int refreshes = service.refreshes;
    pane.reset();
    // Answers with success, because that is the outcome after which a living pane reads the
    // service again. If the waiting operation went on after the pane was destroyed, it would use
    // freed memory or raise the refresh count checked below.
    pending.prompt->finish(std::nullopt);
    settle();
    EXPECT_EQ(service.refreshes, refreshes) << "nothing more is done for a pane that is gone";
}
