#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace tavlin {

class PortalSettings;

// Whether the desktop asks for reduced motion, as the settings portal tells it: GNOME's
// enable-animations off, or KDE's animation factor 0. Without a portal, motion stays on.
class ReducedMotion final : public QObject {
    Q_OBJECT

public:
    explicit ReducedMotion(QDBusConnection session, QObject* parent = nullptr);

    // Reads the settings once and follows their changes; nothing blocks.
    void start();
    bool reduced() const;

    // What one answer of the portal means, given its namespace and key.
    static std::optional<bool> gnomeAnimations(const QVariant& value);
    static std::optional<double> kdeFactor(const QVariant& value);

signals:
    void changed();

private:
    void take(const QString& space, const QString& key, const QVariant& value);

    PortalSettings* portal_;
    std::optional<bool> animations_;
    std::optional<double> factor_;
};

} // namespace tavlin
