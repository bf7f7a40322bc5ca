#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <utility>
#include <vector>

namespace tavlin {

// The desktop portal's settings (org.freedesktop.portal.Settings): reads the keys asked for once
// and follows their changes. Answers and changes both arrive as setting(), unwrapped; a key the
// portal does not hold, or a missing portal, gives nothing. Nothing blocks.
class PortalSettings final : public QObject {
    Q_OBJECT

public:
    using Key = std::pair<QString, QString>; // namespace, key

    explicit PortalSettings(QDBusConnection session, QObject* parent = nullptr);

    void start(const std::vector<Key>& keys);

    // The portal wraps values in one variant or two (Read one more than ReadOne).
    static QVariant unwrap(QVariant value);

signals:
    void setting(const QString& space, const QString& key, const QVariant& value);

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& space, const QString& key, bool readOne);

    QDBusConnection session_;
};

} // namespace tavlin
