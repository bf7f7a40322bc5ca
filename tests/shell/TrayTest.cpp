#include "DBusMenuListener.h"
#include "Desktop.h"
#include "WatcherStandIn.h"

#include "ApplicationBus.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

// Settings for a run: the language, and a one-hour session at launch when asked.
QString settings(const char* language, bool session, bool showTime = true)
{
    // The text ends in a newline and opens no further group, so the optional lines below still
    // belong to [General].
    QString text = QStringLiteral("[General]\nAppleLanguages=%1\nsession.closedLid=false\n").arg(QLatin1String(language));
    if (session)
        text += QStringLiteral("launch.startSession=true\nsession.length=3600\n");
    // Nothing is written when the time is to be shown, so those runs rely on the application's
    // default for this key.
    if (!showTime)
        text += QStringLiteral("appearance.showTimeInMenuBar=false\n");
    return text;
}

// The panel is told from other Tavlin windows by its width of 360 alone, and menuShown leaves out
// the same number, so a change of the panel's width must be made in both. Empty when no such
// window is open.
std::optional<Desktop::Window> panelOf(const Desktop& desktop)
{
    for (const Desktop::Window& window : desktop.tavlinWindows()) {
        if (window.geometry.width() == 360)
            return window;
    }
    return std::nullopt;
}

// The short menu: a window of ours at the point the host gave.
bool menuShown(const Desktop& desktop, QPoint at)
{
    // The top left corner must match the point exactly. The width check keeps a panel that happens
    // to open there from passing for the menu.
    for (const Desktop::Window& window : desktop.tavlinWindows()) {
        if (window.geometry.topLeft() == at && window.geometry.width() != 360)
            return true;
    }
    return false;
}

// Fixture for the tests that act as a StatusNotifier host. googletest builds a new one for each
// test, so the desktop, its buses and the watcher are not shared between tests; launches within
// one test do share them.
class StatusNotifierHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so the tests need not check
        // the desktop, the inhibitors or the watcher again.
        ASSERT_TRUE(desktop.ready());
        // The session's inhibitors, so that a session can start.
        ASSERT_TRUE(desktop.buses().startService({python, QStringLiteral(TAVLIN_INHIBIT_SERVICE)},
                                                 QStringLiteral("org.tavlin.Test"), false));
        ASSERT_TRUE(watcher.started());
    }

    // Launches Tavlin at login (no window) and waits for its item.
    QString launch(const QString& settingsText)
    {
        // The settings must be on disk before the process starts, so that this launch runs with
        // them.
        desktop.writeSettings(settingsText);
        // Holds the latest launch only. A test that launches in a loop has to end the previous
        // process first, or it loses its handle on it.
        process = &desktop.launch({QStringLiteral("--launched-at-login")});
        // ASSERT_TRUE cannot be used in a function that returns a value. After a timeout value(0)
        // gives an empty string, which the callers turn into a fatal failure.
        EXPECT_TRUE(eventually([&] { return !watcher.items.isEmpty(); }));
        return watcher.items.value(0);
    }

    // The order of these two members matters: the watcher's initialiser takes its connection from
    // `desktop`, which must therefore be built first and destroyed last.
    Desktop desktop;
    WatcherStandIn watcher{desktop.buses().session(QStringLiteral("host"))};
    QProcess* process = nullptr;
};

} // namespace

// Runs the application once per row of the table and compares the published properties with the
// row. The session length of 3600 seconds is what reads as 1:00.
TEST_F(StatusNotifierHost, WhatTheItemPublishes)
{
    struct Case {
        const char* language;
        bool session;
        bool showTime;
        const char* title;
        const char* toolTipTitle;
        const char* label;
        const char* toolTipTime; // whatever the setting
    };
    // The last row turns the time off: it leaves the title and the label, yet the tooltip's
    // description still says 1:00. The rows without a session must stay ahead of the others, since
    // they supply the resting icon that the session icons are compared with.
    const Case cases[] = {
        {"en", false, true, "Tavlin: normal sleep", "Tavlin: normal sleep", "", ""},
        {"uk", false, true, "Tavlin: звичайний сон", "Tavlin: звичайний сон", "", ""},
        {"en", true, true, "Tavlin: the computer stays awake · 1:00", "Tavlin: the computer stays awake", "1:00", "1:00"},
        {"uk", true, false, "Tavlin: комп’ютер не засинає", "Tavlin: комп’ютер не засинає", "", "1:00"},
    };
    std::optional<QByteArray> offIcon;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.session ? " session" : " idle"));
        // launch() returns as soon as the list is not empty, so an entry left from the previous
        // process would end the wait at once with a dead name.
        watcher.items.clear();
        const QString item = launch(settings(c.language, c.session, c.showTime));
        ASSERT_FALSE(item.isEmpty());
        EXPECT_TRUE(item.startsWith(QLatin1String("org.kde.StatusNotifierItem-")));
        // The session starts once the launch is done: wait for the words to follow.
        EXPECT_TRUE(eventually([&] {
            return watcher.properties(item).value(QStringLiteral("Title")).toString() == QString::fromUtf8(c.title);
        })) << watcher.properties(item).value(QStringLiteral("Title")).toString().toStdString();
        // Read anew after the title has settled, so the checks below see the state with the
        // session already running and not the one at registration.
        const QVariantMap p = watcher.properties(item);
        EXPECT_EQ(p.value(QStringLiteral("Id")).toString(), QStringLiteral("app.tavlin"));
        EXPECT_EQ(p.value(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
        EXPECT_EQ(p.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        EXPECT_EQ(p.value(QStringLiteral("XAyatanaLabel")).toString(), QString::fromUtf8(c.label));
        const SniToolTip tip = watcher.toolTip(item);
        EXPECT_EQ(tip.title, QString::fromUtf8(c.toolTipTitle));
        EXPECT_EQ(tip.description, QString::fromUtf8(c.toolTipTime));

        // Pixmaps carry four bytes a pixel, so the 16-pixel one must hold 16 * 16 * 4 = 1024
        // bytes. The sizes are compared in order as well, which makes last() below the 64-pixel
        // image.
        const SniPixmaps pixmaps = watcher.pixmaps(item);
        std::vector<int> sizes;
        for (const SniPixmap& pixmap : pixmaps) {
            sizes.push_back(pixmap.width);
            EXPECT_EQ(pixmap.height, pixmap.width);
            EXPECT_EQ(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        }
        EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));
        ASSERT_FALSE(pixmaps.isEmpty());
        if (!c.session) {
            offIcon = pixmaps.last().argb;
        } else if (offIcon) {
            EXPECT_NE(pixmaps.last().argb, *offIcon) << "the paw of a session differs from the resting one";
        }

        // One item, and no second icon of Qt's own beside it.
        EXPECT_EQ(watcher.items.size(), 1);
        // terminate() only asks the process to end. The wait keeps the next row from launching
        // while this instance is still running.
        process->terminate();
        EXPECT_TRUE(process->waitForFinished(10000));
        EXPECT_EQ(process->exitCode(), 0);
    }
}

// Covers both clicks a host can pass on, each with the screen point of the click, which decides
// where the window opens.
TEST_F(StatusNotifierHost, ActivateOpensThePanelByThePointAndContextMenuTheMenu)
{
    const QString item = launch(settings("uk", false));
    ASSERT_FALSE(item.isEmpty());

    ASSERT_TRUE(watcher.call(item, QStringLiteral("Activate"), QPoint(1200, 10)));
    ASSERT_TRUE(eventually([&] { return panelOf(desktop).has_value(); }));
    const QRect panel = panelOf(desktop)->geometry;
    // QRect::right() is left + width - 1, so a 360 wide panel that ends at 1279 starts at 920 and
    // still spans the clicked 1200.
    EXPECT_EQ(panel.right(), 1279) << "kept inside the screen";
    EXPECT_GE(panel.top(), 11) << "below the point of a click at the top";
    EXPECT_LT(panel.top(), 40);

    // A second click closes it.
    ASSERT_TRUE(watcher.call(item, QStringLiteral("Activate"), QPoint(1200, 10)));
    EXPECT_TRUE(eventually([&] { return !panelOf(desktop); }));

    ASSERT_TRUE(watcher.call(item, QStringLiteral("ContextMenu"), QPoint(600, 400)));
    EXPECT_TRUE(eventually([&] { return menuShown(desktop, QPoint(600, 400)); }));
    // No window is named, so the key goes to whatever holds the keyboard. The menu closing
    // therefore also shows that it receives keys.
    desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(eventually([&] { return !menuShown(desktop, QPoint(600, 400)); }));
}

namespace {
// Runs a client of the menu to its end on this desktop; its output.
QString menuClient(Desktop& desktop, const QString& program, const QStringList& arguments)
{
    // The client needs the desktop's own environment to reach the private session bus on which the
    // item lives.
    QProcessEnvironment environment = desktop.environment();
    // libdbusmenu's dumper never sets its locale: glib would print ASCII.
    environment.insert(QStringLiteral("CHARSET"), QStringLiteral("UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A client that hangs or fails is reported without stopping the test. Whatever it printed is
    // still returned, so the caller's own checks show what was missing.
    EXPECT_TRUE(eventually([&] { return process.state() == QProcess::NotRunning; }, 20000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QString dumper = QStringLiteral("/usr/libexec/dbusmenu-dumper");

} // namespace

// The right-click menu as GNOME's extension, waybar and Xfce read it, and the icon's names.
TEST_F(StatusNotifierHost, TheMenuInTheStandardFormatFollowsTheSession)
{
    ASSERT_TRUE(QFileInfo(dumper).isExecutable()) << "libdbusmenu-tools is not installed (scripts/install-deps.sh)";
    // The labels carry single quotes because they are matched against the dumper's printed text,
    // where strings are quoted.
    struct Case {
        const char* language;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {"uk", {"'Відкрити вікно Tavlin'", "'Налаштування…'", "'separator'", "'Вийти з Tavlin'"}},
        {"en", {"'Open the Tavlin Window'", "'Settings…'", "'separator'", "'Quit Tavlin'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        watcher.items.clear();
        const QString item = launch(settings(c.language, false));
        ASSERT_FALSE(item.isEmpty());
        const QVariantMap p = watcher.properties(item);
        const QString menu = p.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        EXPECT_EQ(menu, QStringLiteral("/MenuBar"));
        EXPECT_FALSE(p.value(QStringLiteral("ItemIsMenu")).toBool());
        // Icons by name, looked up first in the build tree's theme folder.
        EXPECT_EQ(p.value(QStringLiteral("IconName")).toString(), QStringLiteral("tavlin-paw-symbolic"));
        EXPECT_EQ(p.value(QStringLiteral("AttentionIconName")).toString(), QStringLiteral("tavlin-paw-attention-symbolic"));
        const QString theme = p.value(QStringLiteral("IconThemePath")).toString();
        EXPECT_TRUE(QFileInfo::exists(theme + QStringLiteral("/hicolor/scalable/status/tavlin-paw-symbolic.svg"))) << theme.toStdString();

        const QString out = menuClient(desktop, dumper, {QStringLiteral("--dbus-name=") + item, QStringLiteral("--dbus-object=") + menu});
        std::cout << out.toStdString();
        // `at` is the place of the last label found, and each search starts there. With labels at
        // 10 and 40 both checks pass; a missing one gives -1, which is below `at` and fails, and
        // max() keeps the position for the labels that follow.
        qsizetype at = 0;
        for (const char* label : c.labels) {
            const qsizetype found = out.indexOf(QString::fromUtf8(label), at);
            EXPECT_GE(found, at) << label << " in order";
            at = std::max(at, found);
        }
        // The Ukrainian row checks the labels alone. The English one goes on to start a session,
        // and ends the process through the menu instead of terminate().
        if (std::string(c.language) == "uk") {
            process->terminate();
            EXPECT_TRUE(process->waitForFinished(10000));
            continue;
        }

        // `gapplication action app.tavlin start`: the quit row's new title reaches the host as a
        // signal, and the icon's name follows.
        DBusMenuListener listener(desktop.environment(), item, menu);
        // The listener has to be subscribed before the action is sent, otherwise the signal could
        // pass unheard and the wait below would time out.
        ASSERT_TRUE(listener.ready());
        QDBusConnection host = desktop.buses().session(QStringLiteral("host"));
        ASSERT_TRUE(ApplicationBus::activateAction(host, QStringLiteral("app.tavlin"), QStringLiteral("start")));
        ASSERT_TRUE(eventually([&] { return !listener.heard().isEmpty(); }));
        const QJsonObject heard = listener.heard().first();
        EXPECT_EQ(heard.value(QStringLiteral("signal")).toString(), QStringLiteral("ItemsPropertiesUpdated"));
        // An exact comparison: the signal must name row 5 and its label and nothing else, so an
        // update that also lists unchanged rows or properties fails.
        EXPECT_EQ(heard.value(QStringLiteral("updated")).toArray(),
                  (QJsonArray{QJsonArray{5, QJsonObject{{QStringLiteral("label"), QStringLiteral("Restore Sleep and Quit")}}}}));
        // The icon's name is read from the item and not from the menu's signal, so it gets a wait
        // of its own.
        EXPECT_TRUE(eventually([&] {
            return watcher.properties(item).value(QStringLiteral("IconName")).toString() == QStringLiteral("tavlin-paw-awake-symbolic");
        }));
        // A fresh dump shows that the menu also answers with the new title when asked, and does
        // not merely announce it.
        EXPECT_TRUE(menuClient(desktop, dumper, {QStringLiteral("--dbus-name=") + item, QStringLiteral("--dbus-object=") + menu})
                        .contains(QStringLiteral("'Restore Sleep and Quit'")));

        // The host's click on the first row opens the window; on the last, quits.
        menuClient(desktop, QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("click"), item, menu, QStringLiteral("1")});
        // The row clicked is given by its menu id, here 1. The last row has id 5, the same id as
        // in the signal above.
        EXPECT_TRUE(eventually([&] { return !desktop.visibleWindows(QStringLiteral("Tavlin")).isEmpty(); }));
        menuClient(desktop, QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TAVLIN_DBUSMENU_CLIENT), QStringLiteral("click"), item, menu, QStringLiteral("5")});
        EXPECT_TRUE(eventually([&] { return process->state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(process->exitCode(), 0);
    }
}


// The same outcome is expected in both orders of start: one Tavlin window, lying inside the tray's
// panel.
TEST(XEmbedTray, TheIconDocksAlsoInATrayThatComesLater)
{
    for (const bool trayFirst : {true, false}) {
        SCOPED_TRACE(trayFirst ? "tray first" : "tray later");
        // Declared inside the loop, so the second round begins on a desktop with neither the first
        // tray nor the first process.
        Desktop desktop;
        ASSERT_TRUE(desktop.ready());
        if (trayFirst)
            desktop.startTray();
        desktop.launch({QStringLiteral("--launched-at-login")});
        if (!trayFirst) {
            // Owning the bus name shows that Tavlin is already running without a tray. Without
            // this wait the tray could win the race and the round would repeat the first one.
            ASSERT_TRUE(eventually([&] { return desktop.nameOwned(QStringLiteral("app.tavlin")); }));
            desktop.startTray();
        }
        EXPECT_TRUE(eventually([&] {
            const QString tray = desktop.trayPanel();
            const auto windows = desktop.tavlinWindows();
            return !tray.isEmpty() && windows.size() == 1
                && desktop.geometryOf(tray).geometry.contains(windows.first().geometry);
        }));
    }
}

// Follows the panel through opening by the icon, closing by Escape and by loss of focus, and
// quitting from its last row, all with real pointer and key events.
TEST(XEmbedTray, TheIconsClickOpensThePanelByIt)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    desktop.startTray();
    QProcess& tavlin = desktop.launch({QStringLiteral("--launched-at-login")});

    // The icon is the one Tavlin window, inside the tray's panel.
    QString tray;
    std::optional<Desktop::Window> icon;
    // `tray` and `icon` are filled in from inside the polling, and both are used after it: the
    // icon for the clicks, the tray as the window that takes the focus.
    ASSERT_TRUE(eventually([&] {
        tray = desktop.trayPanel();
        const auto windows = desktop.tavlinWindows();
        if (!tray.isEmpty() && windows.size() == 1 && desktop.geometryOf(tray).geometry.contains(windows.first().geometry))
            icon = windows.first();
        return icon.has_value();
    }));
    const QPoint centre = icon->geometry.center();
    const auto click = [&](QPoint at) {
        desktop.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    };

    click(centre);
    ASSERT_TRUE(eventually([&] { return panelOf(desktop).has_value(); }));
    QRect panel;
    // The position is polled too, as the window may be listed before it has reached its place. Its
    // bottom edge must lie 0 to 8 pixels above the icon's top. If the panel is gone, an empty
    // rectangle stands in, whose bottom of -1 cannot meet that for an icon at the foot of the
    // screen.
    EXPECT_TRUE(eventually([&] {
        panel = panelOf(desktop).value_or(Desktop::Window{}).geometry;
        return panel.bottom() <= icon->geometry.top() && panel.bottom() >= icon->geometry.top() - 8;
    })) << "above the icon of a tray at the bottom: " << panel.top() << ".." << panel.bottom();
    EXPECT_EQ(panel.right(), 1279);

    // Escape closes it; so does the focus going elsewhere.
    desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(eventually([&] { return !panelOf(desktop); }));
    click(centre);
    ASSERT_TRUE(eventually([&] { return panelOf(desktop).has_value(); }));
    desktop.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), tray});
    EXPECT_TRUE(eventually([&] { return !panelOf(desktop); }));

    // The last row quits: with nothing running, at once. (A click right after the focus went
    // away counts as the click that took it, so the first ones may only close.)
    ASSERT_TRUE(eventually([&] {
        // Each try clicks once and gives the panel 300 ms to appear. The loop stops at the first
        // success, because one more click would close the panel again.
        click(centre);
        return eventually([&] { return panelOf(desktop).has_value(); }, 300);
    }));
    // Measured again because the panel has been closed and reopened since the last reading.
    panel = panelOf(desktop)->geometry;
    // With the panel's right edge at 1279 its left is 920, so the click lands at x = 980, 24
    // pixels above the bottom edge and so within the last row.
    click(QPoint(panel.left() + 60, panel.bottom() - 24));
    EXPECT_TRUE(tavlin.waitForFinished(10000));
    EXPECT_EQ(tavlin.exitCode(), 0);
}

namespace {

// The tray manager's side over X11: its colours for icons, and what the screen shows.
class TrayManagerSide {
public:
    // Finds the tray through the selection that a tray manager owns for its screen,
    // _NET_SYSTEM_TRAY_S0 on screen 0. The owner is looked up once, here, so the object must be
    // created after the tray is up; with no owner the window stays 0 and ready() is false.
    explicit TrayManagerSide(const QString& display) : c_(xcb_connect(display.toLatin1().constData(), &screenNumber_))
    {
        // The screen's data belongs to the connection, so this pointer is valid until the
        // destructor disconnects.
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        colors_ = atom("_NET_SYSTEM_TRAY_COLORS");
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            c_, xcb_get_selection_owner(c_, atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber_))), nullptr);
        manager_ = owner ? owner->owner : 0;
        // xcb hands out replies that the caller must release with free(), which accepts null for a
        // failed request.
        std::free(owner);
    }
    ~TrayManagerSide() { xcb_disconnect(c_); }
    bool ready() const { return manager_ != 0; }

    // Foreground, error, warning and success, 16 bits a channel; the first is what counts here.
    void setForeground(QColor colour)
    {
        // The 8-bit channels are widened to 16 bits: 255 becomes 65535 and 0 stays 0. The property
        // takes twelve 32-bit values, three for each of the four colours.
        const QRgba64 c = colour.rgba64();
        const uint32_t values[12] = {c.red(), c.green(), c.blue(), 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, manager_, colors_, XCB_ATOM_CARDINAL, 32, 12, values);
        // No reply is awaited, so without the flush the change could stay in xcb's buffer while
        // the test waits for the icon to follow.
        xcb_flush(c_);
    }

    // The screen's pixels in `area`.
    QImage grab(const QRect& area)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(area.x()),
                              static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height()), ~0u), nullptr);
        QImage image;
        // Four bytes a pixel are expected, 2304 for a 24 by 24 area; a failed or shorter reply
        // gives a null image. The copy is needed because the QImage otherwise points into the
        // reply that is freed next.
        if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
            image = QImage(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32).copy();
        std::free(reply);
        return image;
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        // The 0 asks the server to create the atom when nobody has used the name yet, so NONE
        // comes back only when the request fails.
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Must stay declared before `c_`. Members are initialised in this order, and xcb_connect
    // writes the screen number here while `c_` is being set; declared later, the 0 would overwrite
    // it.
    int screenNumber_ = 0;
    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t colors_ = XCB_ATOM_NONE;
    xcb_window_t manager_ = 0;
};

// Counts the pixels whose red, green and blue each differ by less than 12 from the colour, which
// allows for slight blending: for 0x1E, or 30, channels from 19 to 41 match. A null image has no
// rows and gives 0.
int pixelsNear(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            count += std::abs(p.red() - colour.red()) < 12 && std::abs(p.green() - colour.green()) < 12
                && std::abs(p.blue() - colour.blue()) < 12;
        }
    }
    return count;
}

} // namespace

// The resting paw in an XEmbed tray: against the tray's own background before it says a colour,
// then in the foreground the tray manager sets, and in the next one at once.
TEST(XEmbedTray, ThePawTakesTheTraysForegroundAndFollowsIt)
{
    Desktop desktop;
    ASSERT_TRUE(desktop.ready());
    desktop.startTray();
    desktop.launch({QStringLiteral("--launched-at-login")});
    QRect icon;
    ASSERT_TRUE(eventually([&] {
        const QString tray = desktop.trayPanel();
        const auto windows = desktop.tavlinWindows();
        if (!tray.isEmpty() && windows.size() == 1 && desktop.geometryOf(tray).geometry.contains(windows.first().geometry))
            icon = windows.first().geometry;
        return icon.isValid();
    }));
    // Created after the icon has docked, when the tray is sure to own its selection.
    TrayManagerSide manager(desktop.display());
    ASSERT_TRUE(manager.ready());

    // No colours said: an ink that reads against the tray (trayer's light grey: a dark one).
    QImage shown;
    EXPECT_TRUE(eventually([&] {
        shown = manager.grab(icon);
        // The paw covers just part of its square, so more than an eighth of the pixels is enough:
        // over 72 of the 576 in a 24 by 24 icon.
        return !shown.isNull() && pixelsNear(shown, QColor(0x1E, 0x1E, 0x1E)) > icon.width() * icon.height() / 8;
    })) << "the paw is not drawn in dark ink on the light tray";

    // The two colours are opposites in all three channels, so no pixel can count for both. The
    // same process is kept throughout, which makes the second round a test of following a change.
    for (const QColor foreground : {QColor(0, 255, 0), QColor(255, 0, 255)}) {
        SCOPED_TRACE(foreground.name().toStdString());
        manager.setForeground(foreground);
        EXPECT_TRUE(eventually([&] {
            shown = manager.grab(icon);
            return pixelsNear(shown, foreground) > icon.width() * icon.height() / 8;
        })) << "the tray's foreground is not the paw's";
    }
    // `shown` still holds the grab that passed for the second colour, so a leftover of the first
    // one, even at an edge, would be counted here.
    EXPECT_EQ(pixelsNear(shown, QColor(0, 255, 0)), 0) << "the colour before is gone";
}

// The pixmaps hosts fall back on follow the desktop's switch between dark and light at once.
TEST_F(StatusNotifierHost, ThePixmapsFollowTheDesktopsSchemeAtOnce)
{
    // The portal has to answer before Tavlin starts, so that the light scheme is there to be read
    // at launch.
    ASSERT_TRUE(desktop.buses().startService({python, QStringLiteral(TAVLIN_PORTAL_SERVICE), QStringLiteral("light")},
                                             QStringLiteral("org.freedesktop.portal.Desktop"), false));
    const QString item = launch(settings("en", false));
    ASSERT_FALSE(item.isEmpty());
    // The resting paw is all ink: the lightness of a pixel inside it, in the 64-pixel image.
    const auto inkLightness = [&]() -> int {
        // Gives -1 when there is no 64-pixel image or the chosen pixel is not fully opaque.
        // Lightness runs from 0 to 255, so the checks for dark ink must exclude -1 explicitly,
        // while the one for light ink does so by asking for more than 160.
        for (const SniPixmap& pixmap : watcher.pixmaps(item)) {
            if (pixmap.width != 64)
                continue;
            const int x = 32, y = 45; // inside the pad
            // The bytes of a pixel come as alpha, red, green, blue, row after row. For x = 32 and
            // y = 45 the offset is (45 * 64 + 32) * 4 = 11648.
            const auto* argb = reinterpret_cast<const uchar*>(pixmap.argb.constData()) + (y * 64 + x) * 4;
            return argb[0] == 255 ? QColor(argb[1], argb[2], argb[3]).lightness() : -1;
        }
        return -1;
    };
    ASSERT_TRUE(eventually([&] { const int l = inkLightness(); return l >= 0 && l < 100; })) << inkLightness();
    QDBusConnection host = desktop.buses().session(QStringLiteral("host"));
    const auto switchTo = [&](uint scheme) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("app.tavlin.Test"), QStringLiteral("SetColorScheme"));
        call.setArguments({scheme});
        return host.call(call).type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(switchTo(1)); // dark
    EXPECT_TRUE(eventually([&] { return inkLightness() > 160; })) << "a light paw on the dark scheme: " << inkLightness();
    // Going back to light shows that the icon follows in both directions and does not just react
    // to the first change.
    ASSERT_TRUE(switchTo(2)); // light
    EXPECT_TRUE(eventually([&] { const int l = inkLightness(); return l >= 0 && l < 100; })) << inkLightness();
}
