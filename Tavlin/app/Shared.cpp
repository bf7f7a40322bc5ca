#include "Shared.h"

#include "Preferences.h"
#include "SessionController.h"
#include "SleepWatcher.h"
#include "Translations.h"

#include "ipc/PowerIdentity.h"
#include "ipc/SystemPower.h"
#include "desktop/PowerAssertion.h"
#include "power/PowerClient.h"
#include "power/PowerSource.h"
#include "power/PowerSourceMonitor.h"
#include "support/BuildInfo.h"
#include "support/QtClock.h"

#include <QDBusConnection>
#include <QDesktopServices>

namespace tavlin {

namespace {

QString service()
{
    return QString::fromStdString(PowerIdentity::build().service());
}

// Where the power readings and the sleep switch are read: "/" unless the UI tests point the
// program at a fixture tree. Only what this unprivileged process reads moves; the daemon
// never looks here.
std::string systemRoot()
{
    const QString root = qEnvironmentVariable("TAVLIN_SYSTEM_ROOT");
    return root.isEmpty() ? std::string("/") : root.toStdString();
}

} // namespace

AdminScript& Shared::adminScript()
{
    static AdminScript* script = new AdminScript();
    return *script;
}

ServiceManager& Shared::serviceManager()
{
    static ServiceManager* manager = [] {
        const Installation& installation = Installation::current();
        ServiceManager::Environment env;
        env.service = service();
        env.unitsDirectory = installation.unitsDirectory();
        env.root = QString::fromStdString(systemRoot()); // where the old service's files are looked for
        env.installed = installation.installed();
        return new ServiceManager(env, adminScript());
    }();
    return *manager;
}

Notifier& Shared::notifier()
{
    static Notifier* notifier =
        new Notifier(QDBusConnection::sessionBus(), Installation::current().installed(), BuildInfo::current().clientID);
    return *notifier;
}

LoginItem& Shared::loginItem()
{
    static LoginItem* item = new LoginItem(LoginItem::defaultEntry(BuildInfo::current().clientID),
                                           QStringLiteral(TAVLIN_INSTALLED_EXECUTABLE));
    return *item;
}

InterfaceLanguage& Shared::interfaceLanguage()
{
    static InterfaceLanguage* language =
        new InterfaceLanguage(Preferences::shared().store(), BuildInfo::current().localizations);
    return *language;
}

AppUpdater& Shared::appUpdater()
{
    static AppUpdater* updater = [] {
        const BuildInfo& info = BuildInfo::current();
        AppUpdater::Environment env;
        env.feed = info.feedURL;
        env.publicKey = info.feedKey;
        env.version = info.version;
        env.installed = Installation::current().installed();
        env.siteLanguage = [] { return Translations::current() == QLatin1String("uk") ? QStringLiteral("uk") : QStringLiteral("en"); };
        env.openPage = [](const QUrl& page) { QDesktopServices::openUrl(page); };
        return new AppUpdater(env, Preferences::shared().store(), QtClock::shared());
    }();
    return *updater;
}

SessionController& SessionController::shared()
{
    static SessionController* engine = [] {
        QDBusConnection system = QDBusConnection::systemBus();
        QDBusConnection session = QDBusConnection::sessionBus();
        Dependencies d;
        d.preferences = &Preferences::shared();
        d.service = &Shared::serviceManager();
        d.admin = &Shared::adminScript();
        d.notifier = &Shared::notifier();
        d.clock = &QtClock::shared();
        d.power = std::make_unique<PowerClient>(QString::fromStdString(PowerIdentity::build().socketPath()), QtClock::shared());
        d.system = std::make_unique<PowerAssertion>(PowerAssertion::Type::preventUserIdleSystemSleep,
                                                    QStringLiteral("Tavlin: Mac stays awake"), system, session);
        d.display = std::make_unique<PowerAssertion>(PowerAssertion::Type::preventUserIdleDisplaySleep,
                                                     QStringLiteral("Tavlin: display stays on"), system, session);
        d.source = std::make_unique<PowerSource>(systemRoot());
        d.sleepFlag = [] { return SystemPower(systemRoot()).sleepDisabled(); };
        auto* made = new SessionController(std::move(d));
        // The events that make the engine look again.
        new PowerSourceMonitor([made] { made->powerSourcesChanged(); }, made);
        new PowerSourceMonitor([made] { made->thermalChanged(); }, made, "thermal");
        new SleepWatcher(system, [made] { made->willSleep(); }, [made] { made->didWake(); }, made);
        return made;
    }();
    return *engine;
}

} // namespace tavlin
