/*
 * Checks the shell's decisions without a running desktop: panel placement, the choice of platform,
 * messages to Sway, labels, quitting and the rows of the tray panel. The first tests call
 * functions directly, mostly over tables of cases. The later ones build on EngineTest and drive
 * its engine step by step: settle() lets waiting work run, clock.advance() moves time, and
 * power->manual holds back the daemon's answers. Checks before and after such a step pin down the
 * order of events. The last test loads the real QML panel and reads its items.
 */
#include "EngineFixture.h"

#include "ControlPanelModel.h"
#include "Views.h"

#include "MenuBarLabel.h"
#include "MenuBarPanelModel.h"
#include "PanelPlacement.h"
#include "PlatformChoice.h"
#include "SwayPlacement.h"
#include "WindowActivation.h"
#include "QuitFlow.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlin;
using namespace tavlin::testing;

TEST(PanelPlacement, ByTheIconAndInsideTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize panel(360, 300);
    struct Case {
        const char* what;
        QRect available;
        QRect anchor;
        QPoint expected;
    };
    // The places fit one rule: centre on the anchor, leave a gap of 4, then stay inside the
    // available area. The first icon's centre is x 610, so 610 - 180 = 430, and y is 4 + 22 + 4 =
    // 30. At the right edge 1260 - 180 = 1080 is pulled back to 1280 - 360 = 920. With no anchor
    // the result is that of a click at the centre point (639, 399) with the panel above it: 399 -
    // 4 - 300 = 95.
    const Case cases[] = {
        {"top panel: below the icon, centred", QRect(0, 30, 1280, 770), QRect(600, 4, 22, 22), QPoint(430, 30)},
        {"top panel at the right edge: kept inside", QRect(0, 30, 1280, 770), QRect(1250, 4, 22, 22), QPoint(920, 30)},
        {"bottom panel: above the icon", QRect(0, 0, 1280, 770), QRect(1118, 774, 22, 22), QPoint(920, 470)},
        {"bottom panel at the left edge", QRect(0, 0, 1280, 770), QRect(2, 774, 22, 22), QPoint(0, 470)},
        {"left panel: beside the icon, inside the area", QRect(48, 0, 1232, 800), QRect(12, 700, 24, 24), QPoint(48, 500)},
        {"right panel: to the left of the icon", QRect(0, 0, 1232, 800), QRect(1244, 10, 24, 24), QPoint(872, 0)},
        {"a click point in the top half: below it", screen, QRect(700, 10, 1, 1), QPoint(520, 15)},
        {"a click point in the bottom half: above it", screen, QRect(700, 790, 1, 1), QPoint(520, 486)},
        {"no place known: the middle of the screen", screen, QRect(), QPoint(459, 95)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placePanel(c.anchor, panel, c.available), c.expected) << c.what;
    // A screen smaller than the panel: the top-left corner of the available area.
    EXPECT_EQ(placePanel(QRect(10, 10, 1, 1), QSize(360, 900), QRect(0, 30, 320, 600)), QPoint(0, 30));
}

TEST(PlatformChoice, XwaylandOnAWaylandSessionUnlessTheUserChose)
{
    struct Case {
        const char* what;
        // Filled in the order platform variable, Wayland display, X display, arguments. An empty
        // expected value means that the choice is left to Qt.
        PlatformChoice choice;
        QByteArray expected;
    };
    // An override needs both displays and no choice by the user. The rows from the fourth on keep
    // both displays and add one thing each: a variable or option naming a platform cancels the
    // override, an unrelated argument does not.
    const Case cases[] = {
        {"Wayland with Xwayland: X11, where windows place themselves", {{}, "wayland-0", ":0", {}}, "xcb;wayland"},
        {"Wayland without Xwayland: Qt's choice", {{}, "wayland-0", {}, {}}, {}},
        {"X11 alone: Qt's choice (X11)", {{}, {}, ":0", {}}, {}},
        {"the user's QT_QPA_PLATFORM", {"wayland", "wayland-0", ":0", {}}, {}},
        {"the user's -platform", {{}, "wayland-0", ":0", {"-platform", "wayland"}}, {}},
        {"the user's --platform=", {{}, "wayland-0", ":0", {"--platform=wayland"}}, {}},
        {"other arguments", {{}, "wayland-0", ":0", {"--launched-at-login"}}, "xcb;wayland"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.choice.platform(), c.expected) << c.what;
}

TEST(SwayPlacement, FramesAndAnswers)
{
    const QByteArray frame = SwayPlacement::frame(0, "floating enable");
    EXPECT_EQ(frame.left(6), QByteArray("i3-ipc"));
    // The header takes 14 bytes: 6 of magic, 4 of length and 4 of type. "floating enable" has 15
    // characters.
    EXPECT_EQ(frame.size(), 14 + 15);
    // Length 15 with the low byte first, then type 0. The explicit size of 8 is needed because a
    // plain C string would end at the first zero byte.
    EXPECT_EQ(frame.mid(6, 8), QByteArray("\x0f\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(SwayPlacement::payloadOf(SwayPlacement::frame(4, "{}"), 4), QByteArray("{}"));
    EXPECT_FALSE(SwayPlacement::payloadOf(SwayPlacement::frame(4, "{}"), 0)) << "the answer to another question";
    // The header promises 2 bytes and only 1 is there: a partial answer gives nothing rather than
    // a shortened payload.
    EXPECT_FALSE(SwayPlacement::payloadOf(SwayPlacement::frame(4, "{}").chopped(1), 4)) << "cut short";
    EXPECT_FALSE(SwayPlacement::payloadOf("i3-ipx" + SwayPlacement::frame(4, "{}").mid(6), 4)) << "not i3's";
    EXPECT_EQ(SwayPlacement::criteria(QStringLiteral("Tavlin panel"), 42), QByteArray("[pid=42 title=\"^Tavlin panel$\"]"));
    // The title becomes an anchored regular expression inside a quoted string, so the dot is
    // escaped for the expression and the quotes for the string. Unescaped, the dot would match any
    // character and a quote would end the title early.
    EXPECT_EQ(SwayPlacement::criteria(QStringLiteral("a.b \"c\""), 1), QByteArray("[pid=1 title=\"^a\\.b \\\"c\\\"$\"]"));
}

TEST(SwayPlacement, TheWindowInTheTreeAndItsPlaceAgainstTheBar)
{
    // Both windows have pid 42, so the title has to decide, and the panel sits under
    // floating_nodes, which a search of nodes alone would miss.
    const QByteArray tree = R"({"type": "root", "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}, "nodes": [
        {"type": "output", "nodes": [{"type": "workspace", "rect": {"x": 0, "y": 30, "width": 1280, "height": 770},
            "nodes": [{"type": "con", "pid": 42, "name": "Tavlin", "rect": {"x": 0, "y": 30, "width": 1280, "height": 770}}],
            "floating_nodes": [{"type": "floating_con", "pid": 42, "name": "Tavlin panel",
                                "rect": {"x": 920, "y": 0, "width": 360, "height": 374}}]}]}]})";
    const auto found = SwayPlacement::find(QJsonDocument::fromJson(tree).object(), QStringLiteral("Tavlin panel"), 42);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window, QRect(920, 0, 360, 374));
    // The area of the workspace around the window, which starts below the bar at y 30, not the
    // root's full screen.
    EXPECT_EQ(found->workspace, QRect(0, 30, 1280, 770));
    EXPECT_FALSE(SwayPlacement::find(QJsonDocument::fromJson(tree).object(), QStringLiteral("Tavlin panel"), 43));

    // Centred on the pointer by sway, kept on the output: then against the bar, top or bottom.
    EXPECT_EQ(SwayPlacement::corrected(QRect(920, 0, 360, 374), QRect(0, 30, 1280, 770), 4), QPoint(920, 34));
    // The window reaches 426 + 374 = 800, past the area's end at 770, so it moves up to 770 - 4 -
    // 374 = 392. The x already fits and stays.
    EXPECT_EQ(SwayPlacement::corrected(QRect(400, 426, 360, 374), QRect(0, 0, 1280, 770), 4), QPoint(400, 392));
    // Both axes change: x -20 comes back to 0, and y becomes 30 + 4 = 34.
    EXPECT_EQ(SwayPlacement::corrected(QRect(-20, 0, 360, 374), QRect(0, 30, 1280, 770), 4), QPoint(0, 34));
}

TEST(WindowActivation, TheLaunchTimeOfAStartupId)
{
    EXPECT_EQ(WindowActivation::launchTime(QStringLiteral("gnome-shell-1234-host-tavlin-0_TIME5678")), 5678u);
    // The last _TIME counts, and 4294967295 is the largest value 32 bits hold.
    EXPECT_EQ(WindowActivation::launchTime(QStringLiteral("a_TIMEb_TIME4294967295")), 4294967295u);
    EXPECT_FALSE(WindowActivation::launchTime(QStringLiteral("xfce-launcher-1234")));
    EXPECT_FALSE(WindowActivation::launchTime(QStringLiteral("x_TIME")));
    // In X a time of 0 means CurrentTime, so it says nothing about when the launch happened.
    EXPECT_FALSE(WindowActivation::launchTime(QStringLiteral("x_TIME0")));
    // One above the 32-bit range: refused, where a plain cast would wrap it to 0.
    EXPECT_FALSE(WindowActivation::launchTime(QStringLiteral("x_TIME4294967296")));
    EXPECT_FALSE(WindowActivation::launchTime(QStringLiteral("x_TIME12ab")));
}

// Opened from the tray menu's row, the panel goes by the pointer on the menu, against the bar.
TEST(PanelPlacement, FromTheMenuAgainstTheBarNearestThePointer)
{
    const QSize panel(360, 374);
    const QRect top(0, 32, 1280, 768);
    // The height of the pointer does not matter: 60 here and 90 below both give the area's edge
    // plus the gap, 32 + 4 = 36. Only x follows the pointer, within the limits: 1190 - 180 = 1010
    // becomes 920, while 600 - 180 = 420 fits.
    EXPECT_EQ(placePanel(anchorOnBar(QPoint(1190, 60), top), panel, top), QPoint(920, 36));
    EXPECT_EQ(placePanel(anchorOnBar(QPoint(600, 90), top), panel, top), QPoint(420, 36));
    const QRect bottom(0, 0, 1280, 770);
    // 700 is nearer the lower edge, so the panel stands above it: 770 - 4 - 374 = 392.
    EXPECT_EQ(placePanel(anchorOnBar(QPoint(1118, 700), bottom), panel, bottom), QPoint(920, 392));
    // A pointer outside the area (on the bar itself) still gives a place inside it.
    EXPECT_EQ(placePanel(anchorOnBar(QPoint(1400, 10), top), panel, top), QPoint(920, 36));
}

TEST(MenuBarLabel, WordsForEachStateInBothLanguages)
{
    struct Case {
        IconState state;
        // The lookup key is itself Ukrainian but can say "Mac" where the shown text says computer,
        // so the Ukrainian words need a translation of their own.
        const char* key;
        const char* uk;
        const char* en;
    };
    const Case cases[] = {
        {IconState::off, "Tavlin: звичайний сон", "Tavlin: звичайний сон", "Tavlin: normal sleep"},
        {IconState::awake, "Tavlin: Mac не засинає", "Tavlin: комп’ютер не засинає", "Tavlin: the computer stays awake"},
        {IconState::displayOn, "Tavlin: Mac не засинає, екран не гасне", "Tavlin: комп’ютер не засинає, екран не гасне",
         "Tavlin: the computer stays awake, the display stays on"},
        {IconState::attention, "Tavlin: потрібна ваша увага", "Tavlin: потрібна ваша увага", "Tavlin: needs your attention"},
    };
    for (const Case& c : cases) {
        // Checked before a language is installed: the key depends on the state alone.
        EXPECT_STREQ(MenuBarLabel::accessibleKey(c.state), c.key);
        Translations::install("uk");
        EXPECT_EQ(MenuBarLabel::accessibleLabel(c.state), QString::fromUtf8(c.uk));
        Translations::install("en");
        EXPECT_EQ(MenuBarLabel::accessibleLabel(c.state), QString::fromUtf8(c.en));
    }
    // The installed language is shared by the whole process, and later tests expect Ukrainian
    // titles.
    Translations::install("uk");
}

TEST(MenuBarLabel, TheTimeOnlyForASessionWithAnEndAndWithTheSettingOn)
{
    struct Case {
        std::optional<double> remaining;
        bool show;
        const char* text;
    };
    // Minutes round up, so a session with time left does not read 0:00: 59 seconds give 0:01, and
    // 3601 seconds count as 61 minutes, 1:01.
    const Case cases[] = {
        {std::nullopt, true, ""}, // no session, or one without end
        {3600, true, "1:00"},
        {59, true, "0:01"},
        {3601, true, "1:01"},
        {3600, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarLabel::timeText(c.remaining, c.show), QString::fromUtf8(c.text));
        // The tooltip always has the time of a session with an end.
        EXPECT_EQ(MenuBarLabel::toolTipTime(c.remaining), c.remaining ? MenuBarLabel::timeText(c.remaining, true) : QString());
    }
}

// Counts the calls to the quit action instead of ending the process, so a test can see both when
// it comes and that it comes once.
class Quit : public EngineTest {
protected:
    QuitFlow& flow()
    {
        // Built at the first call, so a test can set preferences and start a session before the
        // flow exists.
        if (!flow_)
            flow_ = std::make_unique<QuitFlow>(engine(), clock, [this] { ++quits; });
        return *flow_;
    }
    int quits = 0;
    std::unique_ptr<QuitFlow> flow_;
};

TEST_F(Quit, WithNothingRunningAtOnce)
{
    flow().request();
    // Checked without settle(): when idle, the quit happens inside request() itself.
    EXPECT_EQ(quits, 1);
    flow().request();
    settle();
    EXPECT_EQ(quits, 1) << "one quit, whatever the number of requests";
    EXPECT_FALSE(engine().lastStop());
}

TEST_F(Quit, DuringASessionTheSessionStopsByHandFirst)
{
    SessionController& e = engine();
    e.start();
    settle();
    ASSERT_TRUE(e.isActive());
    flow().request();
    // request() has only begun the stop; the quit follows once settle() lets it finish.
    EXPECT_EQ(quits, 0) << "not before the stop";
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(e.isActive());
    ASSERT_TRUE(e.lastStop());
    EXPECT_EQ(e.lastStop()->reason, StopReason::manual);
    EXPECT_FALSE(system->held);
    // Goes past the six-second limit on a hanging stop, which must have no effect once the quit
    // has happened.
    clock.advance(7);
    EXPECT_EQ(quits, 1) << "the cap does not quit a second time";
}

TEST_F(Quit, WhileBusyWithoutASessionInTheNextTurnWithoutAStop)
{
    // Set before engine() is first called. With this preference the session also disables sleep
    // through the daemon, which gives the stop an answer to wait for.
    preferences.setClosedLid(true);
    SessionController& e = engine();
    e.start();
    settle();
    ASSERT_TRUE(e.disabledSleep());
    // Switched on only after the start has had its answer, so the stop alone is left waiting.
    power->manual = true;
    e.toggle(); // the stop now waits for the daemon to give sleep back
    settle();
    ASSERT_TRUE(e.busy());
    ASSERT_FALSE(e.isActive());
    // Remembered so that the check below can show that quitting sent the daemon nothing more.
    const auto requests = power->requests;
    flow().request();
    // Unlike the idle case, a busy engine puts the quit off to the next turn, even with no session
    // active.
    EXPECT_EQ(quits, 0);
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(power->requests, requests) << "no second stop";
    // Answers the stop that is still waiting, so it does not outlast the test.
    power->answer(true);
}

TEST_F(Quit, AStopThatHangsIsCutOffAfterSixSeconds)
{
    preferences.setClosedLid(true);
    SessionController& e = engine();
    e.start();
    settle();
    ASSERT_TRUE(e.disabledSleep());
    power->manual = true; // the daemon never answers the give-back
    flow().request();
    // Just short of the limit; the further 0.2 makes 6.1 seconds and crosses it.
    clock.advance(5.9);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(power->requests.back(), false) << "the stop asked for sleep back";
    clock.advance(0.2);
    EXPECT_EQ(quits, 1);
    // The daemon answers at last: the stop and its retry end.
    power->manual = false;
    // With manual already off, a request made in response to an answer is not held back like the
    // ones drained here.
    while (!power->pending.empty())
        power->answer(false);
    clock.advance(1);
}

class PanelRows : public EngineTest {};

TEST_F(PanelRows, UpdateRowAndQuitTitle)
{
    struct Case {
        bool supported;
        bool waiting;
        bool shown;
        const char* title;
        bool badge;
    };
    // Support alone decides whether the row shows; a waiting update changes its title and adds the
    // badge.
    const Case cases[] = {
        {false, false, false, "Перевірити оновлення…", false},
        {true, false, true, "Перевірити оновлення…", false},
        {true, true, true, "Доступне оновлення…", true},
    };
    for (const Case& c : cases) {
        // The last two functions report whether updates are supported and whether one is waiting.
        // They refer to c, which outlives the model in each round.
        MenuBarPanelModel rows(engine(), {{}, {}, {}, {}, [&] { return c.supported; }, [&] { return c.waiting; }});
        EXPECT_EQ(rows.updateRowShown(), c.shown);
        EXPECT_EQ(rows.updateTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(rows.updateBadge(), c.badge);
    }

    // Both the signal and the quit action write here, so the order of the two can be compared.
    std::vector<std::string> order;
    MenuBarPanelModel rows(engine(), {{}, {}, {}, [&] { order.push_back("quit"); }, {}, {}});
    QObject::connect(&rows, &MenuBarPanelModel::rowChosen, [&] { order.push_back("closed"); });
    EXPECT_EQ(rows.quitTitle(), QString::fromUtf8("Вийти з Tavlin"));
    EXPECT_FALSE(rows.updateRowShown()) << "no updater: no row";
    engine().start();
    settle();
    // The same model object as above: the title follows the engine's state at the time it is read.
    EXPECT_EQ(rows.quitTitle(), QString::fromUtf8("Повернути сон і вийти"));
    rows.quit();
    EXPECT_EQ(order, (std::vector<std::string>{"closed", "quit"})) << "the panel closes before the action runs";
}

// The panel as its view draws it, offscreen: the rows that show, the update row's title and dot.
class PanelView : public EngineTest {};

TEST_F(PanelView, RowsFollowTheUpdater)
{
    struct Case {
        const char* name;
        bool supported;
        bool waiting;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"no-updates", false, false, {"Відкрити вікно Tavlin", "Налаштування…", "Вийти з Tavlin"}},
        {"update-waiting", true, true, {"Відкрити вікно Tavlin", "Налаштування…", "Доступне оновлення…", "Вийти з Tavlin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both models are declared before the QML engine and the root object, so they outlive the
        // view that uses them.
        ControlPanelModel panel(engine(), preferences);
        MenuBarPanelModel rows(engine(), {{}, {}, {}, {}, [&] { return c.supported; }, [&] { return c.waiting; }});
        QQmlEngine qml;
        Views::prepare(qml);
        QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Views/MenuBarPanel.qml")));
        // The models are passed in at creation, so bindings can use them from their first
        // evaluation. On an error the result is null and the check below prints the component's
        // message.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("controlPanel"), QVariant::fromValue(&panel)}, {QStringLiteral("menuPanel"), QVariant::fromValue(&rows)}}));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        EXPECT_EQ(window->width(), 360);

        std::vector<std::string> shown;
        bool dot = false;
        for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
            // Picks the menu rows by what they have in common: visible buttons that declare a
            // "shortcut" property. The button class is not public in Qt, hence the check by name.
            // Item visibility does not need the window to be shown.
            if (!item->isVisible() || !item->inherits("QQuickAbstractButton") || !item->property("shortcut").isValid())
                continue;
            shown.push_back(item->property("text").toString().toStdString());
            dot = dot || item->property("badge").toBool();
        }
        // Compares the order too, which here is the order of the window's object tree.
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(dot, c.waiting);
        // Drawn only for a look by eye: Qt's scene graph keeps textures of a drawn window to the
        // end of the process.
        if (const QByteArray shots = qgetenv("TAVLIN_UI_SHOTS"); !shots.isEmpty()) {
            // Shown and exposed first, so that there is a frame to grab. The case name in the file
            // name keeps the two pictures apart.
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            window->grabWindow().save(QString::fromLocal8Bit(shots) + QStringLiteral("/panel-uk-%1.png").arg(QLatin1String(c.name)));
        }
    }
}
