#include "AppDelegate.h"

#include "MainWindowController.h"
#include "SettingsWindowController.h"
#include "SettingsWindowShared.h"
#include "Shared.h"
#include "UpdateAnswer.h"
#include "WindowActivation.h"
#include "Views.h"

#include "Translations.h"
#include "support/Await.h"
#include "support/BuildInfo.h"
#include "support/QtClock.h"

#include <QApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QSessionManager>
#include <QTimer>

namespace tavlin {

QString AppDelegate::launchLanguage()
{
    InterfaceLanguage& language = Shared::interfaceLanguage();
    if (const auto chosen = language.overrideAtLaunch())
        return *chosen;
    return InterfaceLanguage::match(QLocale::system().uiLanguages(), language.codes()).value_or(QStringLiteral("en"));
}

AppDelegate::AppDelegate(ApplicationBus& instance, QStringList arguments, QObject* parent)
    : QObject(parent), instance_(instance), arguments_(std::move(arguments)), engine_(SessionController::shared()),
      preferences_(Preferences::shared()), updater_(Shared::appUpdater())
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::willFinishLaunching()
{
    Translations::install(launchLanguage());
    lastShowInDock_ = preferences_.showInDock();
    taskbar_ = std::make_unique<TaskbarEntry>(lastShowInDock_);
}

void AppDelegate::didFinishLaunching()
{
    quit_ = std::make_unique<QuitFlow>(engine_, QtClock::shared(), [] { QCoreApplication::quit(); });

    // The views, made when first shown.
    MenuBarPanelModel::Actions rowActions{
        [this] { showMainWindow(); },
        [this] { showSettings(); },
        [this] { checkForUpdates(); },
        [this] { requestQuit(); },
        [this] { return updater_.isSupported(); },
        [this] { return updater_.updateWaiting(); },
    };
    views_ = std::make_unique<ViewHost>(engine_, preferences_, rowActions);
    connect(views_.get(), &ViewHost::settingsRequested, this, [this](const QString& tab) { showSettings(settingsTab(tab)); });
    panel_ = std::make_unique<MenuBarPanel>([this] { return views_->panelWindow(); });
    connect(&updater_, &AppUpdater::changed, views_->rows(), &MenuBarPanelModel::changed);
    connect(views_->rows(), &MenuBarPanelModel::rowChosen, panel_.get(), &MenuBarPanel::close);
    connect(panel_.get(), &MenuBarPanel::opening, views_.get(), &ViewHost::willShow);

    // The desktop's scheme from the start: the tray's menu can open before any window.
    Views::applyLooks();

    // The tray item, there for the whole run.
    tray_ = std::make_unique<TrayItem>(engine_, preferences_, *views_->rows(), QDBusConnection::sessionBus(),
                                       instance_.clientID());
    connect(tray_.get(), &TrayItem::activated, panel_.get(), &MenuBarPanel::toggle);
    connect(tray_.get(), &TrayItem::panelRequested, panel_.get(), &MenuBarPanel::openFromMenu);
    connect(tray_.get(), &TrayItem::presentChanged, views_.get(), [this](bool present) { views_->setTrayMissing(!present); });
    tray_->show();
    views_->setTrayMissing(!tray_->present());

    keys_ = std::make_unique<ShellKeys>(
        ShellKeys::Actions{[this] { showSettings(); }, [this] { showMainWindow(); }, [this] { requestQuit(); }});

    // Reached from outside: a second launch, the desktop's launcher, the command line.
    instance_.setActivate([this] { reopen(); });
    instance_.addAction(QStringLiteral("window"), [this](const QVariantList&) { showMainWindow(); });
    instance_.addAction(QStringLiteral("settings"), [this](const QVariantList& parameters) {
        // An optional tab by its name ("general", "session", "battery", "permissions", "about").
        showSettings(settingsTab(parameters.value(0).toString()));
    });
    instance_.addAction(QStringLiteral("quit"), [this](const QVariantList&) { requestQuit(); });

    // The session manager ends the session (a logout): the same road, and no restart of ours,
    // since the login item starts Tavlin at the next login.
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        requestQuit();
    });
    // A quit that did not come through the flow still gives sleep back first.
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { quit_->finishBeforeExit(); });

    // The user's own check for updates is answered in a small dialog.
    connect(&updater_, &AppUpdater::answered, this, [this](AppUpdater::Outcome outcome) { showUpdateAnswer(updater_, outcome); });
    // Where the service is switched on, on Linux.
    Shared::serviceManager().setApprovalSettingsOpener([this] { showSettings(SettingsTab::permissions); });

    Shared::notifier().setUp();
    updater_.start();
    observeTaskbarEntry();

    if (arguments_.contains(QStringLiteral("--language-relaunch"))) {
        showSettings(SettingsTab::general);
        const auto resume = InterfaceLanguage::sessionToResume(arguments_);
        if (resume && !*resume)
            engine_.start(std::optional<Date>());
        else if (resume && **resume > engine_.now())
            engine_.start(**resume);
        return;
    }
    // Started for the command line ("--no-window"), which says itself what to start, or by the
    // session bus for a call ("--gapplication-service"), which says itself what to show.
    const bool forCommandLine = arguments_.contains(QStringLiteral("--no-window"))
        || arguments_.contains(QStringLiteral("--gapplication-service"));
    if (!LoginItem::launchedAtLogin(arguments_) && !forCommandLine)
        showMainWindow();
    if (preferences_.startOnLaunch() && !forCommandLine)
        engine_.start();
}

// Each change of the setting (not the value at launch, not a repeat) re-applies the taskbar
// entry, then brings the settings window up again once that is done.
void AppDelegate::observeTaskbarEntry()
{
    connect(
        &preferences_, &Preferences::showInDockChanged, this,
        [this](bool shown) {
            if (shown == lastShowInDock_)
                return;
            lastShowInDock_ = shown;
            taskbar_->setShown(shown);
            QTimer::singleShot(0, this, [this] { showSettings(); });
        },
        Qt::QueuedConnection);
}

// A launch while Tavlin runs: the window in use comes to the front (also from under another
// application's), else the main window opens.
void AppDelegate::reopen()
{
    QWindow* front = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog) && (!front || window->isActive()))
            front = window;
    }
    if (!front) {
        showMainWindow();
        return;
    }
    WindowActivation::bringToFront(front, instance_.activationData());
}

void AppDelegate::showMainWindow()
{
    views_->willShow();
    MainWindowController* main = views_->mainWindow();
    main->show();
    // Shown again from under other windows (Ctrl+0, the tray, a launcher's action).
    WindowActivation::bringToFront(main->window(), instance_.activationData());
}

void AppDelegate::showSettings(std::optional<SettingsTab> tab)
{
    // The settings window is built in the views' one QML engine, the first time it is shown.
    if (!settingsConfigured_) {
        settingsConfigured_ = true;
        SettingsWindowShared::configure(views_->engine(), [this](const InterfaceLanguage::SessionToResume& resume) {
            const Installation& installation = Installation::current();
            const QString executable =
                installation.installed() ? installation.prefix + QStringLiteral("/bin/tavlin") : installation.executable;
            // The relaunch waits for this process to end, which it does through the quit flow.
            InterfaceLanguage::relaunch(executable, resume, [this] { requestQuit(); });
        });
    }
    SettingsWindowController::shared().show(tab);
}

void AppDelegate::checkForUpdates()
{
    if (updater_.updateWaiting())
        updater_.showUpdate();
    else
        updater_.checkForUpdates();
}

} // namespace tavlin
