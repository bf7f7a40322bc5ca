/*
 * Opens the real QML settings window over fake services and checks its size, its conditional rows,
 * its texts and what it tells a screen reader. open() builds the updater, the five pane models and
 * the controller, in that order, and show() then makes the window through the makeWindow
 * dependency. The panes report their heights to the controller, which sizes the window. Tests find
 * controls by their visible Ukrainian text, change a fake service or the virtual clock, and wait
 * for the window to follow. QML warnings are gathered along the way, and several tests end by
 * requiring that there were none.
 */
#include "EngineFixture.h"
#include "PrivateBuses.h"

#include "AboutPaneModel.h"
#include "BatteryPaneModel.h"
#include "GeneralPaneModel.h"
#include "PermissionsPaneModel.h"
#include "SessionPaneModel.h"
#include "SettingsWindowController.h"
#include "SettingsWindowView.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSettings>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// The shown item whose text is `text`, below `item`.
QQuickItem* shownText(QQuickItem* item, const QString& text)
{
    // A hidden item hides its children too, so the whole branch is skipped. That is what lets a
    // null result mean "not shown" in the tests.
    if (!item->isVisible())
        return nullptr;
    // An item without a text property yields an empty string here, so it cannot match a text that
    // is not empty. The item itself is tried before its children, so a button is found rather than
    // the label inside it.
    if (item->property("text").toString() == text)
        return item;
    // Depth first: with several matches, the first in child order wins.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownText(child, text))
            return found;
    return nullptr;
}

// The real window and panes, offscreen, over the engine's stand-ins; timers on virtual time.
class SettingsView : public EngineTest {
protected:
    // The files lie in the fixture's directory, and the notifier gets a bus connection that was
    // never opened, so a test does not reach the user's own desktop through them.
    SettingsView()
        : loginItem(dir.file("autostart/app.tavlin.desktop"), "/usr/bin/tavlin"),
          notifier(QDBusConnection(QStringLiteral("none")), false, "app.tavlin"),
          language(preferences.store(), {"en", "uk"}), updateSettings(dir.file("updates.conf"), QSettings::IniFormat)
    {
        // An error in a QML binding does not stop the window and shows up merely as a warning.
        // Collecting them lets a test fail on it.
        QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& error : list)
                warnings.push_back(error.toString().toStdString());
        });
    }
    ~SettingsView() override
    {
        // The window first: it binds to the models and the controller. Hidden before it goes,
        // so that its renderer lets go of its textures.
        if (window)
            window->hide();
        // Runs the loop so that hiding takes effect before the window is destroyed.
        settle();
        windowOwner.reset();
        // Gives what the window's end has left behind a turn of the loop while the models and the
        // controller still exist.
        settle();
        owner.reset();
        controller.reset();
        // Last, because the about pane's model was built on a reference to it.
        updater.reset();
    }

    // Updates are supported with a feed and its key in an installed copy.
    SettingsWindowController& open(SettingsTab tab, bool updates = false)
    {
        AppUpdater::Environment env;
        if (updates) {
            env.feed = QStringLiteral("https://updates.tavlin.app/feed");
            env.publicKey = QStringLiteral("MCowBQYDK2VwAyEA");
            env.installed = true;
        }
        // Comes before the models, since the about pane's model takes it by reference.
        updater = std::make_unique<AppUpdater>(env, updateSettings, clock);
        owner = std::make_unique<QObject>();
        windowOwner = std::make_unique<QObject>();
        // The models are children of `owner`, which deletes them. Tests get at them again with
        // findChild().
        auto* general = new GeneralPaneModel({&preferences, &loginItem, &notifier, &engine(), &language, {}}, owner.get());
        auto* session = new SessionPaneModel(preferences, owner.get());
        auto* battery = new BatteryPaneModel(preferences, engine(), owner.get());
        PermissionsPaneModel::Dependencies p;
        p.service = &service;
        p.admin = &admin;
        p.loginItem = &loginItem;
        p.notifier = &notifier;
        p.engine = &engine();
        p.clock = &clock;
        auto* permissions = new PermissionsPaneModel(std::move(p), owner.get());
        auto* about = new AboutPaneModel(*updater, preferences, {"2.0.0", "1", "Розробники Tavlin", "https://tavlin.app"},
                                         "uk", {}, owner.get());
        SettingsWindowController::Dependencies d;
        // Copies the model pointers: the controller keeps this function after open() has returned
        // and its locals are gone.
        d.makeWindow = [=, this](SettingsWindowController& c) -> std::unique_ptr<SettingsSurface> {
            auto made = makeSettingsWindow(qml, {&c, &preferences, updater.get(), general, session, battery, permissions, about},
                                           windowOwner.get());
            // Stays null when no window could be made; the destructor allows for that.
            window = made ? made->window() : nullptr;
            return made;
        };
        d.clock = &clock;
        // Sizes then apply without an animation, so a test can compare them without waiting for
        // one to end.
        d.reduceMotion = [] { return true; };
        controller = std::make_unique<SettingsWindowController>(std::move(d));
        controller->show(tab);
        settle();
        return *controller;
    }

    // The part of the window above the pane. The window's height is this plus the height given to
    // the pane.
    double header() const { return window->property("header").value<QQuickItem*>()->height(); }
    double available() const { return window->screen()->availableGeometry().height(); }

    LoginItem loginItem;
    Notifier notifier;
    InterfaceLanguage language;
    QSettings updateSettings;
    std::unique_ptr<AppUpdater> updater;
    QQmlEngine qml;
    std::vector<std::string> warnings;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<QObject> windowOwner;
    std::unique_ptr<SettingsWindowController> controller;
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_F(SettingsView, EveryPaneMeasuresItselfAndTheWindowFitsTheShownOne)
{
    SettingsWindowController& c = open(SettingsTab::session);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible()) << "revealed once the pane had measured itself, before the fallback";
    EXPECT_EQ(window->width(), 620);
    EXPECT_EQ(window->title().toStdString(), "Сеанс");
    // Session is the one tab selected so far, yet each pane must have a height: hidden panes are
    // measured too.
    for (const SettingsTab tab : allSettingsTabs) {
        ASSERT_TRUE(c.storedHeight(tab)) << rawValue(tab).toStdString();
        EXPECT_GT(*c.storedHeight(tab), 150) << rawValue(tab).toStdString();
    }
    const double session = *c.storedHeight(SettingsTab::session);
    // The pane gets its own height unless the screen is too low for it. With 800 available and a
    // header of 50, a pane of 900 would be cut to 750 and the window would be 800 high.
    EXPECT_EQ(window->height(), std::min(session, available() - header()) + header());
    EXPECT_EQ(window->minimumHeight(), window->maximumHeight()) << "not resizable by hand";

    const int top = window->y();
    c.select(SettingsTab::permissions); // reduced motion: at once
    const double permissions = *c.storedHeight(SettingsTab::permissions);
    EXPECT_GT(permissions, session);
    EXPECT_TRUE(eventually([&] { return window->height() == std::min(permissions, available() - header()) + header(); }))
        << window->height() << " high, " << available() << " available";
    EXPECT_EQ(window->y(), top) << "the top edge stays";
    EXPECT_EQ(*c.storedHeight(SettingsTab::permissions), permissions)
        << "a hidden pane's measure is already the one it has when shown";
    EXPECT_EQ(window->title().toStdString(), "Дозволи");
    // The text after << is evaluated when the check fails, and then the list is not empty, so
    // front() has an element to give.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SettingsView, ConditionalRowsChangeThePanesHeight)
{
    SettingsWindowController& c = open(SettingsTab::permissions);
    const double without = *c.storedHeight(SettingsTab::permissions);
    service.legacy = true;
    auto* model = owner->findChild<PermissionsPaneModel*>();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->visible());
    clock.advance(2.1); // the pane's own 2-second look
    EXPECT_TRUE(eventually([&] { return *c.storedHeight(SettingsTab::permissions) > without; })) << "the old service's row";
    EXPECT_TRUE(eventually([&] {
        return window->height() == std::min(*c.storedHeight(SettingsTab::permissions), available() - header()) + header();
    }));
    service.legacy = false;
    clock.advance(2.1);
    // Exactly the first height again: the row leaves no gap behind when it goes.
    EXPECT_TRUE(eventually([&] { return *c.storedHeight(SettingsTab::permissions) == without; }));

    // Taken before the language is touched, as the height to grow from and to come back to.
    const double general = *c.storedHeight(SettingsTab::general);
    language.setOverride(std::nullopt);
    controller->select(SettingsTab::general);
    GeneralPaneModel* general_ = owner->findChild<GeneralPaneModel*>();
    ASSERT_TRUE(general_);
    general_->setLanguageIndex(3);
    EXPECT_TRUE(eventually([&] { return *c.storedHeight(SettingsTab::general) > general; })) << "the relaunch row";
    general_->setLanguageIndex(0);
    EXPECT_TRUE(eventually([&] { return *c.storedHeight(SettingsTab::general) == general; }));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SettingsView, TheUpdatesSectionOnlyWhereUpdatesAreSupported)
{
    open(SettingsTab::about, true);
    ASSERT_TRUE(updater->isSupported());
    QQuickItem* root = window->contentItem();
    // shownText() passes over hidden items, so the section has to be visible and not merely
    // present in the tree.
    EXPECT_TRUE(shownText(root, "Оновлення"));
    EXPECT_TRUE(shownText(root, "Перевіряти оновлення автоматично"));
    QQuickItem* check = shownText(root, "Перевірити зараз");
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled()) << "no check is possible before the updater started";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SettingsView, NoUpdatesSectionWithoutAFeed)
{
    open(SettingsTab::about);
    ASSERT_FALSE(updater->isSupported());
    EXPECT_FALSE(shownText(window->contentItem(), "Оновлення"));
    // Shows that the about pane is really up; otherwise the missing section above could just mean
    // an empty window.
    EXPECT_TRUE(shownText(window->contentItem(), "Скинути налаштування…"));
}

TEST_F(SettingsView, AGreyedOutButtonIsAnnouncedSoAndItsPressDoesNothing)
{
    // The old service blocks the new one: "Увімкнути…" is shown greyed out.
    service.current = ServiceControl::State::notRegistered;
    // Set before open(), so the pane sees the old service from its first look on.
    service.legacy = true;
    open(SettingsTab::permissions);
    QQuickItem* enable = shownText(window->contentItem(), "Увімкнути…");
    ASSERT_TRUE(enable);
    ASSERT_FALSE(enable->isEnabled());
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(enable);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Description).toStdString(), "Служба Tavlin") << "the row it acts on";
    EXPECT_TRUE(button->state().disabled);
    EXPECT_FALSE(button->state().focusable);
    ASSERT_TRUE(button->actionInterface());
    // Goes through the accessibility interface, past mouse and keyboard, so the button itself has
    // to refuse the press.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press that wrongly got through would need the loop to reach the service, so the loop runs
    // before the count is checked.
    settle();
    EXPECT_EQ(service.enables, 0);

    // Without the old service it is enabled, for a screen reader too, and its Press enables.
    service.legacy = false;
    clock.advance(2.1); // the pane's own 2-second look
    ASSERT_TRUE(eventually([&] { return enable->isEnabled(); }));
    // This is the interface fetched earlier: its state has to follow the item and not repeat what
    // held when it was queried.
    EXPECT_FALSE(button->state().disabled);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Exactly 1, so the press made while the button was greyed out was not kept for later.
    EXPECT_TRUE(eventually([&] { return service.enables == 1; })) << "Press is the button's click";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}
