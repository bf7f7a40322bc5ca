#pragma once

#include "registration/AdminScript.h"
#include "registration/ServiceControl.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tavlin {

// Tracks and changes the registration of the power daemon with systemd: the socket unit
// enabled is `enabled`. Also finds the files of the old 1.x daemon, which must go first.
class ServiceManager final : public QObject, public ServiceControl {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(bool legacyInstalled READ legacyInstalled NOTIFY legacyInstalledChanged)

public:
    struct Environment {
        QString service;             // the unit name without its suffix
        QString systemctl = QStringLiteral("/usr/bin/systemctl");
        QString root = QStringLiteral("/"); // below which the legacy files are looked for
        QString unitsDirectory;      // where this copy's units are installed
        bool installed = false;      // this copy runs from an installation
    };

    ServiceManager(Environment environment, AdminRunner& admin, QObject* parent = nullptr);

    void refresh() override;
    State state() const override { return state_; }
    int stateValue() const { return static_cast<int>(state_); }
    bool legacyInstalled() const override { return legacyInstalled_; }
    QCoro::Task<std::optional<ServiceFailure>> enable() override;
    QCoro::Task<std::optional<ServiceFailure>> disable();
    void openApprovalSettings() override;

    // Whether this copy carries the units that can be registered.
    bool bundleHasService() const;
    QString legacyUnit() const;
    QString legacyTool() const;
    QString legacyRemoval() const;
    QString enableCommand() const;
    QString disableCommand() const;

    void setApprovalSettingsOpener(std::function<void()> opener) { opener_ = std::move(opener); }

    // The state systemctl reports, mapped.
    static State stateFor(const QString& isEnabled, bool bundleHasService);

signals:
    void stateChanged();
    void legacyInstalledChanged();

private:
    QString path(const QString& absolute) const;

    Environment env_;
    AdminRunner& admin_;
    State state_ = State::notRegistered;
    bool legacyInstalled_ = false;
    std::function<void()> opener_;
};

} // namespace tavlin
