/*
 * Tests the tray menu from plain rows up to what other processes see of it on D-Bus. The first
 * tests compare MenuEntry values and need no bus. One fixture then builds the panel's model over
 * the engine, with the updater's flags and a log of actions in the test's hands; a second one
 * exports that model through TrayMenu on a private session bus. There the tests change the engine
 * or a flag, have the model announce it, and check what clients in child processes read, hear or
 * set off.
 */
#include "EngineFixture.h"
#include "DBusMenuListener.h"
#include "PrivateBuses.h"

#include "MenuBarPanelModel.h"
#include "MenuEntry.h"
#include "TrayMenu.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// An empty icon name counts as no icon: propertyNames() is expected to leave icon-name out for
// such a row.
MenuEntry row(int id, const char* label, const char* icon = "")
{
    MenuEntry entry;
    entry.id = id;
    entry.label = label;
    entry.iconName = icon;
    return entry;
}

MenuEntry divider(int id)
{
    MenuEntry entry;
    entry.id = id;
    entry.type = MenuEntry::Type::separator;
    return entry;
}

using Props = MenuChange::Properties;

} // namespace

TEST(MenuEntry, WhatTheHostsAreToldOfAChange)
{
    // The ids have a gap at 3, where the update row goes when there is one, so the other rows keep
    // their ids as it comes and goes.
    const MenuEntries base{row(1, "Open"), divider(4), row(5, "Quit")};
    MenuEntry disabled = row(5, "Quit");
    disabled.enabled = false;
    // A change of ids, order or type is expected as a layout change with no properties listed.
    // Otherwise each changed row gives its id, the names to send and the names to drop. So a row 1
    // that goes from "Open" with icon "x" to "Opened" without one gives {1, {"label"},
    // {"icon-name"}}.
    struct Case {
        const char* what;
        MenuEntries before;
        MenuEntries after;
        bool layout;
        std::vector<Props> properties;
    };
    const Case cases[] = {
        {"nothing", base, base, false, {}},
        {"a row came", base, {row(1, "Open"), row(3, "Update"), divider(4), row(5, "Quit")}, true, {}},
        {"a row went", {row(1, "Open"), row(3, "Update"), divider(4), row(5, "Quit")}, base, true, {}},
        {"the order changed", base, {row(5, "Quit"), divider(4), row(1, "Open")}, true, {}},
        {"a row became a separator", base, {row(1, "Open"), row(4, "Four"), row(5, "Quit")}, true, {}},
        {"a new text", base, {row(1, "Open"), divider(4), row(5, "Give back and quit")}, false, {{5, {"label"}, {}}}},
        {"an icon came", base, {row(1, "Open", "software-update-available"), divider(4), row(5, "Quit")}, false,
         {{1, {"icon-name"}, {}}}},
        {"an icon went and a text changed", {row(1, "Open", "x"), divider(4), row(5, "Quit")},
         {row(1, "Opened"), divider(4), row(5, "Quit")}, false, {{1, {"label"}, {"icon-name"}}}},
        {"disabled", base, {row(1, "Open"), divider(4), disabled}, false, {{5, {"enabled"}, {}}}},
        {"enabled again (the default is not sent)", {row(1, "Open"), divider(4), disabled}, base, false, {{5, {}, {"enabled"}}}},
    };
    for (const Case& c : cases) {
        const MenuChange change = compare(c.before, c.after);
        EXPECT_EQ(change.layout, c.layout) << c.what;
        EXPECT_EQ(change.properties, c.properties) << c.what;
        // Of these cases only "nothing" makes empty() true; a layout change counts even though its
        // property list is empty.
        EXPECT_EQ(change.empty(), !c.layout && c.properties.empty()) << c.what;
    }
}

TEST(MenuEntry, PropertiesAndLabelsAsDBusMenuReadsThem)
{
    // The vectors compare in order, so label has to come before icon-name. An enabled row does not
    // list enabled, as that is the default.
    EXPECT_EQ(propertyNames(row(1, "Open")), (std::vector<std::string>{"label"}));
    EXPECT_EQ(propertyNames(divider(4)), (std::vector<std::string>{"type"}));
    EXPECT_EQ(propertyNames(row(3, "Update", "software-update-available")), (std::vector<std::string>{"label", "icon-name"}));
    // An underscore of the text stays one: hosts read a single one as the mnemonic's mark.
    EXPECT_EQ(escapedLabel("my_file__x"), "my__file____x");
    // Text beyond ASCII has to pass through byte for byte.
    EXPECT_EQ(escapedLabel("Налаштування…"), "Налаштування…");
}

namespace {

// The tray's rows over an engine of stand-ins, with what the updater says in the test's hands.
class TrayMenuRows : public EngineTest {
protected:
    // Builds the model on the first call and returns the same one afterwards, so the menu and a
    // test's own emit of changed() act on one object. The action callbacks only write a word to
    // ran. The last two callbacks read the flags when they are called, so a test may flip a flag
    // at any time, but must emit changed() itself for a menu already built to follow.
    MenuBarPanelModel& rows()
    {
        if (!rows_) {
            rows_ = std::make_unique<MenuBarPanelModel>(
                engine(),
                MenuBarPanelModel::Actions{[this] { ran.push_back("window"); }, [this] { ran.push_back("settings"); },
                                           [this] { ran.push_back("update"); }, [this] { ran.push_back("quit"); },
                                           [this] { return supported; }, [this] { return waiting; }});
        }
        return *rows_;
    }

    // Writes a separator as "---", so that one list of strings checks both the texts and the
    // separator's place.
    static std::vector<std::string> labels(const MenuEntries& entries)
    {
        std::vector<std::string> out;
        for (const MenuEntry& entry : entries)
            out.push_back(entry.type == MenuEntry::Type::separator ? "---" : entry.label);
        return out;
    }

    // Adds the update row, id 3. With waiting also set, that row changes its text and gains an
    // icon.
    bool supported = false;
    bool waiting = false;
    // The actions run so far, in order; tests clear it between clicks.
    std::vector<std::string> ran;
    std::unique_ptr<MenuBarPanelModel> rows_;
};

} // namespace

// Each case gives the language, the two updater flags, whether a session runs, and the rows
// expected. The ids stay with their rows: without the updater they read 1, 2, 4, 5 and with it 1,
// 2, 3, 4, 5, so quit is 5 either way.
TEST_F(TrayMenuRows, ThePanelsRowsInBothLanguages)
{
    struct Case {
        const char* language;
        bool supported;
        bool waiting;
        bool session;
        std::vector<std::string> labels;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"uk", false, false, false, {"Відкрити вікно Tavlin", "Налаштування…", "---", "Вийти з Tavlin"}, {1, 2, 4, 5}},
        {"en", false, false, false, {"Open the Tavlin Window", "Settings…", "---", "Quit Tavlin"}, {1, 2, 4, 5}},
        {"en", true, false, false, {"Open the Tavlin Window", "Settings…", "Check for updates…", "---", "Quit Tavlin"}, {1, 2, 3, 4, 5}},
        {"uk", true, true, false, {"Відкрити вікно Tavlin", "Налаштування…", "Доступне оновлення…", "---", "Вийти з Tavlin"}, {1, 2, 3, 4, 5}},
        {"uk", false, false, true, {"Відкрити вікно Tavlin", "Налаштування…", "---", "Повернути сон і вийти"}, {1, 2, 4, 5}},
        {"en", true, true, true, {"Open the Tavlin Window", "Settings…", "Update available…", "---", "Restore Sleep and Quit"}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.supported ? " updates" : "") + (c.waiting ? " waiting" : "") + (c.session ? " session" : ""));
        // Installed before the entries are read, since the labels are expected in the language of
        // the moment.
        Translations::install(c.language);
        supported = c.supported;
        waiting = c.waiting;
        // The engine carries over from case to case, so it is switched only where the wanted state
        // differs. The fifth case starts a session and the sixth finds it already running.
        if (c.session != engine().isActive()) {
            if (c.session)
                engine().start();
            else
                engine().stop(StopReason::manual);
            settle();
        }
        const MenuEntries entries = TrayMenu::entries(rows());
        EXPECT_EQ(labels(entries), c.labels);
        std::vector<int> ids;
        for (const MenuEntry& entry : entries)
            ids.push_back(entry.id);
        EXPECT_EQ(ids, c.ids);
        // The panel's dot, as an icon where hosts draw icons in menus.
        if (c.supported) {
            // With the updater supported, index 2 is the update row, between the settings and the
            // separator.
            EXPECT_EQ(entries[2].iconName, c.waiting ? "software-update-available" : "");
        }
    }
}

namespace {

// The menu on a private session bus, read by a python3-dbus client as a tray host reads it.
class TrayMenuOnTheBus : public TrayMenuRows {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on without
        // a bus.
        ASSERT_FALSE(buses.sessionAddress().isEmpty());
        connection = buses.session(QStringLiteral("menu"));
        ASSERT_TRUE(connection.isConnected());
    }

    // The menu is made on the first call, so a test calls this before any client looks for it,
    // even where it has no use for the result. Flags set before that call are in the rows from the
    // start; later changes have to be announced.
    TrayMenu& menu()
    {
        if (!menu_)
            menu_ = std::make_unique<TrayMenu>(rows(), connection);
        return *menu_;
    }

    // Runs a client to its end, the loop turning so that the menu answers; its output.
    QByteArray client(const QStringList& arguments, const QString& program = QStringLiteral("/usr/bin/python3"))
    {
        QProcess process;
        // Points the client at the private buses, not at those of the desktop the tests run on.
        process.setProcessEnvironment(buses.environment());
        process.start(program, arguments);
        EXPECT_TRUE(eventually([&] { return process.state() == QProcess::NotRunning; }, 20000)) << "the client hangs";
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    // Finds the menu by the connection's unique name, so no well-known name is needed. Output that
    // is not a JSON object comes back as an empty object.
    QJsonObject read()
    {
        const QByteArray out = client({QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("read"),
                                       connection.baseService(), QString::fromLatin1(TrayMenu::path)});
        return QJsonDocument::fromJson(out).object();
    }

    // The bus side's match for labels(): it reads the root's direct children and writes separators
    // as "---".
    static QStringList labelsOf(const QJsonObject& layout)
    {
        QStringList out;
        for (const QJsonValue child : layout.value(QStringLiteral("children")).toArray()) {
            const QJsonObject properties = child.toObject().value(QStringLiteral("properties")).toObject();
            out << (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                        ? QStringLiteral("---")
                        : properties.value(QStringLiteral("label")).toString());
        }
        return out;
    }

    // Members are destroyed in reverse order: the menu goes first, while its connection and the
    // bus are still there. The model belongs to the base class and outlives all three.
    PrivateBuses buses;
    // QDBusConnection has no default constructor, so this holds an unconnected one until SetUp
    // replaces it.
    QDBusConnection connection{QString()};
    std::unique_ptr<TrayMenu> menu_;
};

} // namespace

// One run of the client makes the whole series of calls and prints a single JSON object with a key
// for each answer. The checks below take that object apart.
TEST_F(TrayMenuOnTheBus, EveryCallAsHostsMakeIt)
{
    Translations::install("en");
    // Besides the check, this first call of menu() is what puts the menu on the bus for read().
    ASSERT_TRUE(menu().exporter().registered());
    const QJsonObject answer = read();
    ASSERT_FALSE(answer.isEmpty());
    const QJsonObject properties = answer.value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(properties.value(QStringLiteral("Version")).toInt(), 3);
    EXPECT_EQ(properties.value(QStringLiteral("TextDirection")).toString(), QStringLiteral("ltr"));
    EXPECT_EQ(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("normal"));
    EXPECT_TRUE(properties.value(QStringLiteral("IconThemePath")).isArray());

    const QJsonObject layout = answer.value(QStringLiteral("layout")).toObject();
    // The root has id 0 and is no row itself: it only holds the rows as its children.
    EXPECT_EQ(layout.value(QStringLiteral("id")).toInt(), 0);
    EXPECT_EQ(layout.value(QStringLiteral("properties")).toObject().value(QStringLiteral("children-display")).toString(),
              QStringLiteral("submenu"));
    EXPECT_EQ(labelsOf(layout), (QStringList{QStringLiteral("Open the Tavlin Window"), QString::fromUtf8("Settings…"),
                                             QStringLiteral("---"), QStringLiteral("Quit Tavlin")}));
    EXPECT_TRUE(answer.value(QStringLiteral("root_alone")).toObject().value(QStringLiteral("children")).toArray().isEmpty())
        << "depth 0: the root alone";
    EXPECT_EQ(answer.value(QStringLiteral("quit_row")).toObject().value(QStringLiteral("id")).toInt(), 5);
    EXPECT_EQ(answer.value(QStringLiteral("quit_label")).toString(), QStringLiteral("Quit Tavlin"));

    // Unknown rows and properties are errors; a group answers for the rows it knows.
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    for (const char* key : {"unknown_layout", "missing_property", "about_to_show_unknown", "event_group_none", "event_unknown"})
        EXPECT_EQ(answer.value(QLatin1String(key)).toObject().value(QStringLiteral("error")).toString(), invalid) << key;
    // Each element is a pair of id and properties. Two come back, row 1 and the separator; an id
    // the menu does not know is left out, not turned into an error for the whole call.
    const QJsonArray group = answer.value(QStringLiteral("group")).toArray();
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group[0].toArray()[0].toInt(), 1);
    EXPECT_EQ(group[1].toArray()[1].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
    EXPECT_FALSE(answer.value(QStringLiteral("about_to_show")).toBool()) << "nothing changed since the layout was read";
    // The first list holds rows that need a fresh layout, none here; the second holds ids the menu
    // does not know, here 99.
    EXPECT_EQ(answer.value(QStringLiteral("about_to_show_group")).toArray(), (QJsonArray{QJsonArray{}, QJsonArray{99}}));
    EXPECT_EQ(answer.value(QStringLiteral("event_group")).toArray(), (QJsonArray{99})) << "the hovered row was delivered";
    EXPECT_TRUE(ran.empty()) << "a hover runs nothing";
}

// Follows one menu through four changes with a listener attached throughout. Since heard() returns
// all signals since the start, the expected count rises by one at each step, from 1 to 4, and
// last() is the newest. A change to a row's properties must come as ItemsPropertiesUpdated, a row
// more as LayoutUpdated.
TEST_F(TrayMenuOnTheBus, TheRowsFollowTheSessionAndTheUpdater)
{
    Translations::install("uk");
    menu();
    // Started after the menu is up and before the first change, so that it can hear that change.
    DBusMenuListener listener(buses.environment(), connection.baseService(), QString::fromLatin1(TrayMenu::path));
    ASSERT_TRUE(listener.ready());
    // The starting point for the checks below, which look at the difference and not at a fixed
    // number.
    const uint revision = static_cast<uint>(read().value(QStringLiteral("revision")).toInt());

    // A session: the quit row's new title, as a change of its properties.
    engine().start();
    settle();
    ASSERT_TRUE(eventually([&] { return !listener.heard().isEmpty(); }));
    QJsonObject heard = listener.heard().last();
    EXPECT_EQ(heard.value(QStringLiteral("signal")).toString(), QStringLiteral("ItemsPropertiesUpdated"));
    EXPECT_EQ(heard.value(QStringLiteral("updated")).toArray(),
              (QJsonArray{QJsonArray{5, QJsonObject{{QStringLiteral("label"), QString::fromUtf8("Повернути сон і вийти")}}}}));
    EXPECT_EQ(labelsOf(read().value(QStringLiteral("layout")).toObject()).last(), QString::fromUtf8("Повернути сон і вийти"));

    // The updater comes: a row more, a new revision of the layout.
    supported = true;
    // Setting the flag tells the model nothing; this signal is what makes the menu compare its
    // rows anew.
    emit rows().changed();
    ASSERT_TRUE(eventually([&] { return listener.heard().size() == 2; }));
    heard = listener.heard().last();
    EXPECT_EQ(heard.value(QStringLiteral("signal")).toString(), QStringLiteral("LayoutUpdated"));
    // Just one more than at the start, though the session changed a title in between: property
    // changes leave the revision alone. From a revision of 1, the new title keeps it at 1 and the
    // new row makes it 2.
    EXPECT_EQ(heard.value(QStringLiteral("revision")).toInt(), static_cast<int>(revision + 1));
    EXPECT_EQ(heard.value(QStringLiteral("parent")).toInt(), 0);
    const QJsonObject now = read();
    // The layout a client fetches must carry the same revision that the signal announced.
    EXPECT_EQ(now.value(QStringLiteral("revision")).toInt(), static_cast<int>(revision + 1));
    EXPECT_EQ(labelsOf(now.value(QStringLiteral("layout")).toObject()),
              (QStringList{QString::fromUtf8("Відкрити вікно Tavlin"), QString::fromUtf8("Налаштування…"),
                           QString::fromUtf8("Перевірити оновлення…"), QStringLiteral("---"),
                           QString::fromUtf8("Повернути сон і вийти")}));

    // An update waits: the row's text and its icon change.
    waiting = true;
    emit rows().changed();
    ASSERT_TRUE(eventually([&] { return listener.heard().size() == 3; }));
    // Both properties of row 3 arrive in one entry of one signal, not in a signal each.
    EXPECT_EQ(listener.heard().last().value(QStringLiteral("updated")).toArray(),
              (QJsonArray{QJsonArray{3, QJsonObject{{QStringLiteral("label"), QString::fromUtf8("Доступне оновлення…")},
                                                    {QStringLiteral("icon-name"), QStringLiteral("software-update-available")}}}}));

    // The session ends: the quit row's first title again; a repeat of the same rows says nothing.
    engine().stop(StopReason::manual);
    settle();
    ASSERT_TRUE(eventually([&] { return listener.heard().size() == 4; }));
    EXPECT_EQ(listener.heard().last().value(QStringLiteral("updated")).toArray(),
              (QJsonArray{QJsonArray{5, QJsonObject{{QStringLiteral("label"), QString::fromUtf8("Вийти з Tavlin")}}}}));
    emit rows().changed();
    // A whole client run over the bus gives a stray signal time to reach the listener. Without it
    // the count could be checked too early and pass for that reason alone.
    client({QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("read"), connection.baseService(),
            QString::fromLatin1(TrayMenu::path)});
    EXPECT_EQ(listener.heard().size(), 4);
}

// Clicks the rows from another process and checks the log. The updater is switched on before the
// menu is made, so row 3 is there to be clicked.
TEST_F(TrayMenuOnTheBus, AClickRunsTheRowsAction)
{
    supported = true;
    menu();
    for (const auto& [id, action] : std::vector<std::pair<int, std::string>>{{1, "window"}, {2, "settings"}, {3, "update"}, {5, "quit"}}) {
        // Cleared for each row, so the check below sees this click's action alone, and sees it
        // once.
        ran.clear();
        client({QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("click"), connection.baseService(),
                QString::fromLatin1(TrayMenu::path), QString::number(id)});
        // The client's exit does not show that the action has run, so the test waits for it.
        EXPECT_TRUE(eventually([&] { return !ran.empty(); })) << id;
        EXPECT_EQ(ran, (std::vector<std::string>{action}));
    }
    // The separator is no row to click.
    ran.clear();
    client({QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("click"), connection.baseService(),
            QString::fromLatin1(TrayMenu::path), QStringLiteral("4")});
    // Here no action is expected, so there is nothing to wait for; the loop gets its turn before
    // the log is checked.
    settle();
    EXPECT_TRUE(ran.empty());
}

// libdbusmenu's own client, as GNOME's extension, waybar and Xfce link it.
TEST_F(TrayMenuOnTheBus, LibdbusmenusDumperReadsIt)
{
    const QString dumper = QStringLiteral("/usr/libexec/dbusmenu-dumper");
    // Fatal, so a machine without the tool fails the test with a hint instead of passing it over.
    ASSERT_TRUE(QFileInfo(dumper).isExecutable()) << "libdbusmenu-tools is not installed (scripts/install-deps.sh)";
    Translations::install("uk");
    supported = true;
    waiting = true;
    menu();
    QProcessEnvironment environment = buses.environment();
    // The dumper never sets its locale: glib converts its output to the C locale's ASCII unless told.
    environment.insert(QStringLiteral("CHARSET"), QStringLiteral("UTF-8"));
    // Started by hand and not through client(), which would use the buses' environment without the
    // added variable. The loop still has to turn while the dumper runs, because the menu it asks
    // lives in this process.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(dumper, {QStringLiteral("--dbus-name=") + connection.baseService(),
                           QStringLiteral("--dbus-object=") + QString::fromLatin1(TrayMenu::path)});
    ASSERT_TRUE(eventually([&] { return process.state() == QProcess::NotRunning; }, 20000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    std::cout << out.toStdString();
    EXPECT_EQ(process.exitCode(), 0);
    // Each search starts where the last match began, so the texts must come in menu order; for the
    // update row that means its icon before its label. A text that is not found leaves the
    // position as it was, and the rest are still checked.
    qsizetype at = 0;
    for (const char* expected : {"\"label\": 'Відкрити вікно Tavlin'", "\"label\": 'Налаштування…'",
                                 "\"icon-name\": 'software-update-available'", "\"label\": 'Доступне оновлення…'",
                                 "\"type\": 'separator'", "\"label\": 'Вийти з Tavlin'"}) {
        const qsizetype found = out.indexOf(QString::fromUtf8(expected), at);
        EXPECT_GE(found, at) << expected << " in order";
        if (found >= 0)
            at = found;
    }
}
