#include "registration/ServiceManager.h"

#include "Translations.h"

#include <QFileInfo>
#include <QProcess>

namespace tavlin {

const char* caseName(ServiceControl::State state)
{
    switch (state) {
    case ServiceControl::State::enabled:
        return "enabled";
    case ServiceControl::State::requiresApproval:
        return "requiresApproval";
    case ServiceControl::State::notRegistered:
        return "notRegistered";
    case ServiceControl::State::unavailable:
        return "unavailable";
    }
    return "unavailable";
}

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

ServiceManager::ServiceManager(Environment environment, AdminRunner& admin, QObject* parent)
    : QObject(parent), env_(std::move(environment)), admin_(admin)
{
    refresh();
}

QString ServiceManager::path(const QString& absolute) const
{
    return env_.root == QLatin1String("/") ? absolute : env_.root + absolute;
}

bool ServiceManager::bundleHasService() const
{
    if (!env_.installed)
        return false;
    return QFileInfo::exists(env_.unitsDirectory + QLatin1Char('/') + env_.service + QStringLiteral(".socket"))
        && QFileInfo::exists(env_.unitsDirectory + QLatin1Char('/') + env_.service + QStringLiteral(".service"));
}

QString ServiceManager::legacyUnit() const
{
    return QStringLiteral("/etc/systemd/system/") + env_.service + QStringLiteral(".service");
}

QString ServiceManager::legacyTool() const
{
    return QStringLiteral("/usr/local/libexec/") + env_.service;
}

QString ServiceManager::legacyRemoval() const
{
    return QStringLiteral("set -eu\nif /usr/bin/systemctl is-enabled ") + env_.service
        + QStringLiteral(".service >/dev/null 2>&1 && [ -e '") + legacyUnit()
        + QStringLiteral("' ]; then\n    /usr/bin/systemctl disable --now '") + env_.service
        + QStringLiteral(".service' || true\nfi\n/bin/rm -f '") + legacyUnit() + QStringLiteral("' '")
        + legacyTool() + QStringLiteral("'");
}

QString ServiceManager::enableCommand() const
{
    const QString units = env_.unitsDirectory + QLatin1Char('/') + env_.service;
    return QStringLiteral("/usr/bin/systemctl link ") + quoted(units + QStringLiteral(".service"))
        + QStringLiteral(" && /usr/bin/systemctl enable --now ") + quoted(units + QStringLiteral(".socket"));
}

QString ServiceManager::disableCommand() const
{
    return QStringLiteral("/usr/bin/systemctl disable --now ") + quoted(env_.service + QStringLiteral(".socket"))
        + QStringLiteral(" && /usr/bin/systemctl stop ") + quoted(env_.service + QStringLiteral(".service"));
}

ServiceControl::State ServiceManager::stateFor(const QString& isEnabled, bool bundleHasService)
{
    if (isEnabled == QLatin1String("enabled") || isEnabled == QLatin1String("enabled-runtime"))
        return State::enabled;
    if (isEnabled == QLatin1String("disabled") || isEnabled == QLatin1String("not-found")
        || isEnabled.isEmpty())
        return bundleHasService ? State::notRegistered : State::unavailable;
    return State::unavailable;
}

void ServiceManager::refresh()
{
    QProcess process;
    process.start(env_.systemctl, {QStringLiteral("is-enabled"), env_.service + QStringLiteral(".socket")});
    QString answer;
    if (process.waitForFinished(2000))
        answer = QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    else
        process.kill();
    const State next = stateFor(answer, bundleHasService());
    if (next != state_) {
        state_ = next;
        emit stateChanged();
    }
    const bool legacy = QFileInfo::exists(path(legacyUnit())) || QFileInfo::exists(path(legacyTool()));
    if (legacy != legacyInstalled_) {
        legacyInstalled_ = legacy;
        emit legacyInstalledChanged();
    }
}

QCoro::Task<std::optional<ServiceFailure>> ServiceManager::enable()
{
    refresh();
    if (legacyInstalled_)
        co_return ServiceFailure::legacyService();
    switch (state_) {
    case State::enabled:
        co_return std::nullopt;
    case State::requiresApproval:
        openApprovalSettings();
        co_return std::nullopt;
    case State::unavailable:
        co_return ServiceFailure::failed(
            localized("У цій копії Tavlin немає служби. Відкрийте програму з папки «Програми»."));
    case State::notRegistered:
        break;
    }
    const auto failure = co_await admin_.run(enableCommand());
    refresh();
    co_return failure;
}

QCoro::Task<std::optional<ServiceFailure>> ServiceManager::disable()
{
    const auto failure = co_await admin_.run(disableCommand());
    refresh();
    co_return failure;
}

void ServiceManager::openApprovalSettings()
{
    if (opener_)
        opener_();
}

} // namespace tavlin
