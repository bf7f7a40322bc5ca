#pragma once

#include "StatusNotifierItem.h"

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QVariantMap>

namespace tavlin::testing {

// The tray host's side, as KDE Plasma or GNOME's AppIndicator support speak it: a
// StatusNotifierWatcher that records which items register, and a host that reads what an item
// publishes and clicks it.
class WatcherStandIn final : public QObject {
    Q_OBJECT

public:
    explicit WatcherStandIn(QDBusConnection connection);
    ~WatcherStandIn() override;
    bool started() const { return started_; }

    QStringList items;    // every registration, in order
    QStringList senders;  // who made it

    // The item's properties, and its icon, tooltip and title as a host reads them.
    QVariantMap properties(const QString& item) const;
    SniPixmaps pixmaps(const QString& item) const;
    SniToolTip toolTip(const QString& item) const;
    bool call(const QString& item, const QString& method, QPoint at) const;

    void registered(const QString& service, const QString& sender);

private:
    QDBusConnection connection_;
    bool started_ = false;
};

} // namespace tavlin::testing
