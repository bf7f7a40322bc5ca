#pragma once

#include "admin/LegacyService.h"
#include "registration/AdminScript.h"
#include "registration/ServiceControl.h"
#include "support/Await.h"
#include "support/Lifetime.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace tavlin {

// Tracks and changes the registration of the power daemon with systemd: the socket unit
// enabled is `enabled`. Also finds the files of the old 1.x daemon, which must go first.
// Nothing here waits on another process: the state comes from systemd's manager over the bus
// (or, where it cannot be reached, from `systemctl is-enabled`), awaited with a time-out.
class ServiceManager final : public QObject, public ServiceControl {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(bool legacyInstalled READ legacyInstalled NOTIFY legacyInstalledChanged)

public:
    struct Environment {
        QString service;             // the unit name without its suffix
        QString prefix;              // the installation prefix: units and daemon live below it
        bool installed = false;      // this copy runs from an installation
        QString root = QStringLiteral("/"); // below which every file is looked for
        QString systemctl = QStringLiteral("/usr/bin/systemctl");
        QDBusConnection bus = QDBusConnection::systemBus(); // where systemd's manager answers
        int timeoutMs = 5000;        // for the manager's answer, and for systemctl
        // Watch systemd's unit directories and read the state again only when they change, so
        // that a refresh at rest costs nothing (no call, no process).
        bool watchUnits = false;
    };

    ServiceManager(Environment environment, AdminRunner& admin, QObject* parent = nullptr);
    ~ServiceManager() override;

    void refresh() override;
    QCoro::Task<> reload() override;
    State state() const override { return state_; }
    int stateValue() const { return static_cast<int>(state_); }
    bool legacyInstalled() const override { return legacyInstalled_; }
    QCoro::Task<std::optional<ServiceFailure>> enable() override;
    QCoro::Task<std::optional<ServiceFailure>> disable();
    // Removes what is left of the 1.x daemon (the helper never touches a unit of ours).
    QCoro::Task<std::optional<ServiceFailure>> removeLegacy();
    void openApprovalSettings() override;

    // Whether this copy carries root-owned units where systemd finds them.
    bool bundleHasService() const;
    // The directory systemd loads this copy's units from.
    QString unitsDirectory() const;
    QString legacyUnit() const;
    QString legacyTool() const;

    void setApprovalSettingsOpener(std::function<void()> opener) { opener_ = std::move(opener); }

    // The unit file state systemd reports ("" when it knows no such unit), mapped.
    static State stateFor(const QString& unitFileState, bool bundleHasService);

signals:
    void stateChanged();
    void legacyInstalledChanged();

private:
    QString path(const QString& absolute) const;
    QString socketUnit() const { return env_.service + QStringLiteral(".socket"); }
    // The unit file state of the socket: from the manager, else from systemctl; absent when
    // neither answered.
    QCoro::Task<std::optional<QString>> unitFileState();
    QCoro::Task<std::optional<QString>> askManager();
    QCoro::Task<std::optional<QString>> askSystemctl();
    admin::Installation installation() const;
    void watchDirectories();

    Environment env_;
    AdminRunner& admin_;
    State state_ = State::notRegistered;
    bool legacyInstalled_ = false;
    std::function<void()> opener_;
    bool reading_ = false;                              // one read in flight at most
    std::vector<std::shared_ptr<Once<bool>>> waiters_;  // reloads that wait for that read
    QFileSystemWatcher* watcher_ = nullptr;
    bool watching_ = false; // some directory is watched
    bool stale_ = true; // the directories changed, or the last read had no answer
    Lifetime lifetime_;
};

} // namespace tavlin
