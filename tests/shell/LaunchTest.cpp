/*
 * Runs the real executable on a fresh Desktop and judges it from outside: by window titles, the
 * bus name, the tray item's title and exit codes. Programs come up in their own time, so tests
 * wait with eventually() for a positive sign, such as the owned name or the item's title, before
 * they check that a window is absent. startFirst() waits for the instance later launches meet, and
 * finish() turns the end of a process into one number.
 */
#include "Desktop.h"
#include "WatcherStandIn.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tavlin::testing;

namespace {

const QString clientID = QStringLiteral("app.tavlin");

// The first Tavlin of the desktop, up once it owns its name.
QProcess& startFirst(Desktop& desktop, const QStringList& arguments = {})
{
    QProcess& first = desktop.launch(arguments);
    // Without this wait a second launch could race the first one for the name. It is EXPECT
    // because googletest's ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(eventually([&] { return desktop.nameOwned(clientID); }));
    return first;
}

int finish(QProcess& process, int ms = 10000)
{
    // -1 means no end was seen in time and -2 a crash, neither of which is a possible exit code.
    // QProcess also returns false here for a process it already knows to be over, so call this
    // once for each process.
    if (!process.waitForFinished(ms))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

} // namespace

TEST(Launch, ASecondLaunchShowsTheHiddenMainWindowAndEnds)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    // Launched this way the program owns its name but shows no main window, which is the hidden
    // state the second launch has to change.
    QProcess& first = startFirst(desktop, {QStringLiteral("--launched-at-login")});
    EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty());

    QProcess& second = desktop.launch();
    // Ending with 0 while the first still runs shows that the second launch did not stay as
    // another instance.
    EXPECT_EQ(finish(second), 0);
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; }));

    // With the window up, a third launch changes nothing.
    QProcess& third = desktop.launch();
    EXPECT_EQ(finish(third), 0);
    // No polling is needed: the third process has ended, and a window of its own would make the
    // count 2.
    EXPECT_EQ(desktop.visibleWindows(QStringLiteral("^Tavlin$")).size(), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST(Launch, DiagnoseNeverHandsOver)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    QProcess& first = startFirst(desktop, {QStringLiteral("--launched-at-login")});
    int status = -1;
    const QString report = desktop.run(QStringLiteral(TAVLIN_EXECUTABLE), {QStringLiteral("--diagnose")}, &status);
    EXPECT_TRUE(report.startsWith(QStringLiteral("Tavlin: "))) << report.toStdString();
    // Counts line ends, so a line added to the report or taken from it changes this number.
    EXPECT_EQ(report.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
}

namespace {

// Titles without a time: a session with an end adds " · 1:00" to the second one, a session without
// end adds nothing.
const char* const idle = "Tavlin: normal sleep";
const char* const awake = "Tavlin: the computer stays awake";

} // namespace

// What each way of launching opens and starts, read from the outside: the main window through
// X, the session through the words of the tray item.
TEST(Launch, EachWayOfLaunchingOpensAndStartsWhatItShould)
{
    // Taken once for all cases, so less than an hour is left when the resume case runs. Its title
    // still reads 1:00 because minutes round up: 3590 seconds count as 60 minutes. That holds
    // while under 60 seconds have passed since this line.
    const auto inAnHour = QString::number(QDateTime::currentSecsSinceEpoch() + 3600);
    const auto anHourAgo = QString::number(QDateTime::currentSecsSinceEpoch() - 3600);
    struct Case {
        const char* what;
        bool startOnLaunch;
        QStringList arguments;
        bool mainWindow;
        const char* title;
    };
    // The first three relaunch rows have the session-at-launch setting on, yet only the one with a
    // future resume time gets a session, so a relaunch goes by its arguments. The last row has the
    // setting off, so its session can come only from the "0".
    const Case cases[] = {
        {"ordinary", false, {}, true, idle},
        {"ordinary, session at launch", true, {}, true, "Tavlin: the computer stays awake · 1:00"},
        {"at login, session at launch", true, {"--launched-at-login"}, false, "Tavlin: the computer stays awake · 1:00"},
        {"relaunch resuming an hour ahead", true, {"--language-relaunch", "--resume-session", inAnHour}, false,
         "Tavlin: the computer stays awake · 1:00"},
        {"relaunch with a resume in the past", true, {"--language-relaunch", "--resume-session", anHourAgo}, false, idle},
        {"relaunch without a resume", true, {"--language-relaunch"}, false, idle},
        {"relaunch resuming a session without end", false, {"--language-relaunch", "--resume-session", "0"}, false, awake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop;
        ASSERT_TRUE(desktop.ready());
        ASSERT_TRUE(desktop.buses().startService({QStringLiteral("/usr/bin/python3"), QStringLiteral(TAVLIN_INHIBIT_SERVICE)},
                                                 QStringLiteral("org.tavlin.Test"), false));
        // Set up before launch(), so the program can find it from the start. Declared after the
        // desktop, it is destroyed before the desktop's buses.
        WatcherStandIn watcher(desktop.buses().session(QStringLiteral("host")));
        // English matches the expected titles, and 3600 seconds give the 1:00 in them. The launch
        // key is left out rather than set to false, so those cases run on its default.
        desktop.writeSettings(QStringLiteral("[General]\nAppleLanguages=en\nsession.closedLid=false\nsession.length=3600\n")
                              + (c.startOnLaunch ? QStringLiteral("launch.startSession=true\n") : QString()));
        QProcess& tavlin = desktop.launch(c.arguments);
        ASSERT_TRUE(eventually([&] { return !watcher.items.isEmpty(); }));
        const QString item = watcher.items.first();
        // Asked anew on each poll, since the item can register before a session has changed its
        // title.
        const auto title = [&] { return watcher.properties(item).value(QStringLiteral("Title")).toString(); };
        EXPECT_TRUE(eventually([&] { return title() == QString::fromUtf8(c.title); })) << title().toStdString();
        // A language relaunch lands on the settings window's General tab.
        if (c.arguments.contains(QStringLiteral("--language-relaunch"))) {
            EXPECT_TRUE(eventually([&] { return desktop.visibleWindows(QStringLiteral("^General$")).size() == 1; }));
        }
        if (c.mainWindow) {
            EXPECT_TRUE(eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; }));
        } else {
            // Nothing more comes up once the item has its words.
            EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty());
        }
        tavlin.terminate();
        // An unhandled SIGTERM would count as a crash and give -2; 0 means the program caught it
        // and left normally.
        EXPECT_EQ(finish(tavlin), 0);
    }
}

// The taskbar entry follows the setting from the first map of the window on.
TEST(Launch, TheTaskbarEntryFollowsTheSetting)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "in the taskbar" : "not in the taskbar");
        Desktop desktop;
        ASSERT_TRUE(desktop.ready());
        desktop.writeSettings(QStringLiteral("[General]\nappearance.showInDock=%1\n").arg(shown ? "true" : "false"));
        QProcess& tavlin = desktop.launch();
        QStringList windows;
        // The ids are kept from the successful poll, so first() below has exactly one to return.
        ASSERT_TRUE(eventually([&] {
            windows = desktop.visibleWindows(QStringLiteral("^Tavlin$"));
            return windows.size() == 1;
        }));
        // Desktop starts no window manager, so these states come from the program itself. Both
        // skip atoms must be there when the setting is off and missing when it is on.
        EXPECT_EQ(desktop.hasState(windows.first(), QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), !shown);
        EXPECT_EQ(desktop.hasState(windows.first(), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")), !shown);
        // The window carries the application's icon and the class the desktop entry names.
        const QString props = desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), windows.first(),
                                                                    QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_ICON")});
        EXPECT_TRUE(props.contains(QStringLiteral("WM_CLASS(STRING) = \"tavlin\", \"Tavlin\""))) << props.left(200).toStdString();
        EXPECT_TRUE(props.contains(QStringLiteral("Icon (64 x 64)"))) << "the application icon, drawn at the sizes a taskbar asks";
        tavlin.terminate();
        EXPECT_EQ(finish(tavlin), 0);
    }
}

TEST(Launch, ClosingTheLastWindowKeepsTavlinAndCtrlQQuitsAtOnceWhenIdle)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    QProcess& tavlin = desktop.launch();
    QStringList windows;
    ASSERT_TRUE(eventually([&] {
        windows = desktop.visibleWindows(QStringLiteral("^Tavlin$"));
        return windows.size() == 1;
    }));
    // As a window manager's close button (asked again while the window is still coming up).
    EXPECT_TRUE(eventually([&] {
        // Each round sends one request and gives the window 500 ms to go before the next.
        desktop.closeWindow(windows.first());
        return eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty(); }, 500);
    }));
    // Still there: a launch brings the window back.
    EXPECT_EQ(tavlin.state(), QProcess::Running);
    EXPECT_EQ(finish(desktop.launch()), 0);
    EXPECT_TRUE(eventually([&] { return desktop.visibleWindows(QStringLiteral("^Tavlin$")).size() == 1; }));
    // Ctrl+Q in the window quits; with nothing running, at once.
    desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                            desktop.visibleWindows(QStringLiteral("^Tavlin$")).value(0), QStringLiteral("ctrl+q")});
    // The key was sent to that window id, not to whatever holds the focus. An end with 0 inside
    // finish()'s ten seconds shows that no question held up the quit.
    EXPECT_EQ(finish(tavlin), 0);
}
