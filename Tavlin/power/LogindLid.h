#pragma once

#include "support/Await.h"
#include "support/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace tavlin {

// The lid as logind sees it: its `LidClosed` property, kept current by logind's
// PropertiesChanged signal. Many laptops report the lid only as an input switch, which logind
// reads and procfs does not show. Whether the machine has a lid at all is the power source's
// question: logind reads false on a desktop.
class LogindLid final : public QObject {
    Q_OBJECT

public:
    explicit LogindLid(QDBusConnection system, int timeoutMs = 2000, QObject* parent = nullptr);
    ~LogindLid() override;

    // The lid as logind last told it; absent while logind has not answered, or is not there.
    std::optional<bool> closed() const { return closed_; }
    // Asks logind for the property; resumes once it answered or the time-out passed.
    QCoro::Task<> load();

signals:
    // The lid changed, or logind came or went: the reading is worth taking again.
    void changed();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& values, const QStringList& invalidated);

private:
    void assign(std::optional<bool> closed);

    QDBusConnection bus_;
    int timeoutMs_;
    std::optional<bool> closed_;
    bool loading_ = false;
    std::vector<std::shared_ptr<Once<bool>>> waiters_; // loads that wait for the question in flight
    QDBusServiceWatcher* watcher_ = nullptr;
    Lifetime lifetime_;
};

} // namespace tavlin
