#pragma once

#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace tavlin {

// How the desktop wants applications to look: dark or light, and whether to animate. Read
// from the desktop portal's settings (org.freedesktop.appearance color-scheme; GNOME's
// enable-animations, KDE's animation factor) when one answers, and followed when they change.
// Where the platform theme gives no dark palette of its own, a dark Fusion palette is set.
class Looks final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Desktop)
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    static Looks& shared();
    static Looks* create(QQmlEngine*, QJSEngine*);

    // The Quick Controls style (Fusion unless the user chose one) and the portal's preferences.
    void apply();

    bool reduceMotion() const { return reduceMotion_; }
    bool prefersDark() const { return prefersDark_; }

    static QPalette darkPalette();

signals:
    void reduceMotionChanged();
    void prefersDarkChanged();

private:
    Looks() = default;
    void take(const QString& group, const QString& key, const QVariant& value);
    void setDark(bool dark);

    bool reduceMotion_ = false;
    bool applied_ = false;
    bool prefersDark_ = false;
    std::optional<QPalette> original_;
};

} // namespace tavlin
