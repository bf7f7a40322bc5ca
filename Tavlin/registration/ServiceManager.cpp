/*
 * Tracks whether the daemon's socket unit is enabled and whether an old service remains, and
 * changes both through the root helper. A directory change or a caller leads to reload(), which
 * asks systemd over D-Bus, falls back to systemctl, maps the answer to a state and emits signals
 * for what differs. Reloads that overlap share one read through reading_ and waiters_, while
 * stale_ lets refresh() skip needless ones. The coroutines can outlive the object, so they take a
 * lifetime token first and test it after a wait before touching members.
 */
#include "registration/ServiceManager.h"

#include "Translations.h"

#include "admin/UnitFiles.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcorodbuspendingcall.h>

#include <algorithm>

#include <sys/stat.h>

namespace tavlin {

// The results are string literals, so callers free nothing. The last return covers a value outside
// the enum; without a default label, compilers can still warn about a state that lacks a case.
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

// The prefixes whose lib/systemd/system is in systemd's search path for system units.
const QStringList systemdPrefixes{QStringLiteral("/usr"), QStringLiteral("/usr/local")};

// A unit file root installed and no one else can change: root may enable only such a unit.
bool rootOwned(const QString& file)
{
    // Mode 0644 passes, since it shares no bit with 0022; 0664 fails on the group write bit. A
    // missing file, a directory or another owner fails too.
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

ServiceManager::ServiceManager(Environment environment, AdminRunner& admin, QObject* parent)
    : QObject(parent), env_(std::move(environment)), admin_(admin)
{
    if (env_.watchUnits) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
            // Set before refresh(), which would otherwise return at once while directories are
            // watched.
            stale_ = true;
            watchDirectories(); // a directory may have appeared
            refresh();
        });
        watchDirectories();
    }
    refresh();
}

void ServiceManager::watchDirectories()
{
    // Where enabling links the socket, where our units and the old service's files live.
    const QString directories[] = {QStringLiteral("/etc/systemd/system"),
                                   QStringLiteral("/etc/systemd/system/sockets.target.wants"),
                                   QStringLiteral("/run/systemd/system"), unitsDirectory(),
                                   QFileInfo(legacyTool()).absolutePath()};
    // One that is not there yet is seen being made from the nearest directory above it.
    const QStringList watched = watcher_->directories();
    // With /run/systemd/system missing, the loop climbs to /run/systemd and watches that; once the
    // directory is made, the change signal runs this again and adds the real one. The climb ends
    // at a path with a single slash, such as /run.
    for (const QString& directory : directories) {
        QString where = path(directory);
        while (!QFileInfo(where).isDir() && where.count(QLatin1Char('/')) > 1)
            where = QFileInfo(where).absolutePath();
        if (!watched.contains(where) && QFileInfo(where).isDir())
            watcher_->addPath(where);
    }
    // With nothing to watch, no change would be reported, so refresh() must then read on every
    // call.
    watching_ = !watcher_->directories().isEmpty();
}

ServiceManager::~ServiceManager()
{
    // Ended before the waiters are finished, so that a coroutine resumed by them already sees the
    // object as gone.
    lifetime_.end();
    // Reloads that joined a read end with it (they find us gone), rather than wait forever.
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(false);
}

QString ServiceManager::path(const QString& absolute) const
{
    // A root of "/tmp/t/" and "/etc/systemd" give "/tmp/t/etc/systemd": the trailing slash is cut
    // because the absolute path brings its own.
    if (env_.root == QLatin1String("/"))
        return absolute;
    QString base = env_.root;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + absolute;
}

QString ServiceManager::unitsDirectory() const
{
    return env_.prefix + QStringLiteral("/lib/systemd/system");
}

bool ServiceManager::bundleHasService() const
{
    // Under another prefix systemd would not find the units by name, so the files are not even
    // looked at. Both the socket and the service must pass, as the one activates the other.
    if (!env_.installed || !systemdPrefixes.contains(env_.prefix))
        return false;
    const QString units = path(unitsDirectory()) + QLatin1Char('/') + env_.service;
    return rootOwned(units + QStringLiteral(".socket")) && rootOwned(units + QStringLiteral(".service"));
}

admin::Installation ServiceManager::installation() const
{
    return {QFile::encodeName(env_.prefix).toStdString(), QFile::encodeName(env_.service).toStdString()};
}

QString ServiceManager::legacyUnit() const
{
    return QFile::decodeName(QByteArray::fromStdString(installation().legacyUnit()));
}

QString ServiceManager::legacyTool() const
{
    return QFile::decodeName(QByteArray::fromStdString(installation().legacyTool()));
}

// An empty string means systemd knows no such unit. "disabled" gives notRegistered when the units
// are installed and unavailable when not; another word, such as "masked", gives unavailable either
// way.
ServiceControl::State ServiceManager::stateFor(const QString& unitFileState, bool bundleHasService)
{
    if (unitFileState == QLatin1String("enabled") || unitFileState == QLatin1String("enabled-runtime"))
        return State::enabled;
    if (unitFileState == QLatin1String("disabled") || unitFileState == QLatin1String("not-found")
        || unitFileState.isEmpty())
        return bundleHasService ? State::notRegistered : State::unavailable;
    return State::unavailable;
}

// Keeps two results apart: an empty string is an answer, that the unit does not exist, while
// nullopt means no usable answer and sends unitFileState() on to systemctl.
QCoro::Task<std::optional<QString>> ServiceManager::askManager()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("GetUnitFileState"));
    call << socketUnit();
    const QDBusPendingCall pending = env_.bus.asyncCall(call, env_.timeoutMs);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return reply.arguments().value(0).toString();
    // The manager answered that it has no such unit file.
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.FileNotFound")
        || error == QLatin1String("org.freedesktop.systemd1.NoSuchUnit"))
        co_return QString();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ServiceManager::askSystemctl()
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(env_.systemctl);
    process->setArguments({QStringLiteral("is-enabled"), socketUnit()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Ends once: with the exit, the failure to start, or the time-out.
    auto done = std::make_shared<Once<bool>>();
    QObject::connect(process.get(), &QProcess::finished, process.get(), [done] { done->finish(true); });
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done->finish(false);
    });
    // The timer is a child of the process object, so it goes away with it when the coroutine ends.
    auto* timer = new QTimer(process.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process.get(), [done] { done->finish(false); });
    timer->start(env_.timeoutMs);
    process->start(QIODevice::ReadOnly);
    Once<bool>::Awaiter ending{done};
    const bool finished = co_await ending;
    if (!finished) {
        process->kill();
        process->waitForFinished(1000); // reaps what SIGKILL ended at once
        co_return std::nullopt;
    }
    // "not-found" or nothing at all when systemd knows no such unit.
    const QString answer = QString::fromUtf8(process->readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    // The exit status is not consulted: is-enabled also exits non-zero for a plain "disabled", so
    // the printed word decides.
    co_return answer == QLatin1String("not-found") ? QString() : answer;
}

QCoro::Task<std::optional<QString>> ServiceManager::unitFileState()
{
    const Lifetime::Token alive = lifetime_.token();
    const std::optional<QString> fromManager = co_await askManager();
    // The token is tested before askSystemctl(), which reads env_ and must not run on a destroyed
    // object.
    if (fromManager || !alive)
        co_return fromManager;
    // The manager cannot be reached (no systemd, or no system bus): ask the tool instead.
    const std::optional<QString> fromTool = co_await askSystemctl();
    co_return fromTool;
}

void ServiceManager::refresh()
{
    // Skips the read only while a watch would have reported a change. Callers that need a current
    // state await reload(), which has no such shortcut.
    if (watching_ && !stale_)
        return;
    detach(reload());
}

QCoro::Task<> ServiceManager::reload()
{
    const Lifetime::Token alive = lifetime_.token();
    if (reading_) {
        // Join the read in flight rather than start another.
        auto waiter = std::make_shared<Once<bool>>();
        waiters_.push_back(waiter);
        Once<bool>::Awaiter joined{waiter};
        co_await joined;
        co_return;
    }
    reading_ = true;
    // Cleared before the wait, not after: a directory change during the read sets it again, and
    // that mark must survive so the next refresh() reads once more.
    stale_ = false;
    const std::optional<QString> answer = co_await unitFileState();
    if (!alive)
        co_return;
    reading_ = false;
    // A failed read leaves no fresh state, so the next refresh() tries again even though no
    // directory changed.
    if (!answer)
        stale_ = true;
    // No answer at all: the state cannot be told, so it is the last one seen.
    const State next = answer ? stateFor(*answer, bundleHasService()) : state_;
    if (next != state_) {
        state_ = next;
        emit stateChanged();
    }
    // The same rule the root helper removes by.
    const bool legacy = admin::findLegacy(admin::RootedFiles(QFile::encodeName(env_.root).toStdString()), installation()).any();
    if (legacy != legacyInstalled_) {
        legacyInstalled_ = legacy;
        emit legacyInstalledChanged();
    }
    // Joined callers resume after both values are updated and signalled. The list is swapped out
    // first, so a reload that joins meanwhile cannot alter the one being walked.
    for (const auto& waiter : std::exchange(waiters_, {}))
        waiter->finish(true);
}

// An empty result means no failure, not that the daemon is registered: requiresApproval also
// returns it after opening the settings. The old service is checked first and blocks even an
// enabled state.
QCoro::Task<std::optional<ServiceFailure>> ServiceManager::enable()
{
    const Lifetime::Token alive = lifetime_.token();
    co_await reload();
    if (!alive)
        co_return ServiceFailure::cancelled();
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
    const auto failure = co_await admin_.run(AdminAction::enableService);
    // Read again even after a failure or a dismissed prompt, so the state shows what the helper
    // really left behind. If the object is gone, the outcome is still returned.
    if (alive)
        co_await reload();
    co_return failure;
}

QCoro::Task<std::optional<ServiceFailure>> ServiceManager::disable()
{
    // Unlike enable(), this checks no state beforehand and leaves the decision to the helper.
    const Lifetime::Token alive = lifetime_.token();
    const auto failure = co_await admin_.run(AdminAction::disableService);
    if (alive)
        co_await reload();
    co_return failure;
}

QCoro::Task<std::optional<ServiceFailure>> ServiceManager::removeLegacy()
{
    const Lifetime::Token alive = lifetime_.token();
    const auto failure = co_await admin_.run(AdminAction::removeLegacyService);
    if (alive)
        co_await reload();
    co_return failure;
}

void ServiceManager::openApprovalSettings()
{
    // The opener is optional; without one the request does nothing.
    if (opener_)
        opener_();
}

} // namespace tavlin
