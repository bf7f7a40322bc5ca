#include "Shared.h"

#include "Preferences.h"
#include "SessionController.h"
#include "SleepWatcher.h"
#include "Translations.h"

#include "ipc/PowerIdentity.h"
#include "ipc/SystemPower.h"
#include "desktop/PowerAssertion.h"
#include "power/LogindLid.h"
#include "power/PowerClient.h"
#include "power/PowerSource.h"
#include "power/PowerSourceMonitor.h"
#include "support/BuildInfo.h"
#include "support/QtClock.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileInfo>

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
    static AdminScript* script = new AdminScript(QStringLiteral("/usr/bin/pkexec"), QStringLiteral(TAVLIN_ADMIN_HELPER));
    return *script;
}

ServiceManager& Shared::serviceManager()
{
    static ServiceManager* manager = [] {
        const Installation& installation = Installation::current();
        ServiceManager::Environment env;
        env.service = service();
        // A copy run from the build tree still knows its own units by the configured prefix.
        env.prefix = installation.installed()
            ? installation.prefix
            : QFileInfo(QStringLiteral(TAVLIN_INSTALLED_EXECUTABLE)).absolutePath().section(QLatin1Char('/'), 0, -2);
        env.root = QString::fromStdString(systemRoot()); // where the old service's files are looked for
        env.installed = installation.installed();
        env.watchUnits = true;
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
    // The executable running now: the copy the user started is the one to start at login.
    static LoginItem* item = new LoginItem(LoginItem::defaultEntry(BuildInfo::current().clientID),
                                           Installation::current().executable.isEmpty()
                                               ? QStringLiteral(TAVLIN_INSTALLED_EXECUTABLE)
                                               : Installation::current().executable);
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

SleepHolders& Shared::sleepHolders()
{
    // A client of its own: the engine's connection is open exactly while it holds sleep off.
    static PowerClient* asker =
        new PowerClient(QString::fromStdString(PowerIdentity::build().socketPath()), QtClock::shared(), 0, 2.0);
    static SleepHolders* holders =
        new SleepHolders(QDBusConnection::systemBus(), systemRoot(), 0, [] { return asker->ownsMasks(); });
    return *holders;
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
                                                    PowerAssertion::systemReason(), system, session,
                                                    QtClock::shared());
        d.display = std::make_unique<PowerAssertion>(PowerAssertion::Type::preventUserIdleDisplaySleep,
                                                     PowerAssertion::displayReason(), system, session,
                                                     QtClock::shared());
        // Many laptops show their lid only to logind; it also tells when the lid moves.
        auto* lid = new LogindLid(system);
        d.source = std::make_unique<PowerSource>(systemRoot(), [lid] { return lid->closed(); });
        d.sleepFlag = [] { return SystemPower(systemRoot()).sleepDisabled(); };
        auto* made = new SessionController(std::move(d));
        // The events that make the engine look again.
        lid->setParent(made);
        QObject::connect(lid, &LogindLid::changed, made, [made] { made->powerSourcesChanged(); });
        new PowerSourceMonitor([made] { made->powerSourcesChanged(); }, made);
        new PowerSourceMonitor([made] { made->thermalChanged(); }, made, "thermal");
        new SleepWatcher(system, [made] { made->willSleep(); }, [made] { made->didWake(); }, made);
        return made;
    }();
    return *engine;
}

} // namespace tavlin
