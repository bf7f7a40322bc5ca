#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace tavlin {

// How the desktop wants applications to look: dark or light, and whether to animate. Read
// from the desktop portal's settings (org.freedesktop.appearance color-scheme; GNOME's
// enable-animations, KDE's animation factor) when one answers, and followed when they change.
// The scheme's colours (core's Scheme) go to QML as `colors`, to the application's palette,
// and to every window handed to follow(): a Quick Controls window made after the application's
// palette changed does not take it, so each window is given its palette itself.
class Looks final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Desktop)
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY prefersDarkChanged)

public:
    static Looks& shared();
    static Looks* create(QQmlEngine*, QJSEngine*);

    // The Quick Controls style (Fusion unless the user chose one) and the portal's preferences;
    // once.
    void apply();
    // Gives `window` the scheme's palette now and at every change of the scheme.
    void follow(QQuickWindow* window);

    bool reduceMotion() const { return reduceMotion_; }
    bool prefersDark() const { return prefersDark_; }
    QVariantMap colors() const;

    static QPalette palette(bool dark);

signals:
    void reduceMotionChanged();
    void prefersDarkChanged();

private:
    Looks() = default;
    void take(const QString& group, const QString& key, const QVariant& value);
    void setDark(bool dark);
    void paint(QQuickWindow* window) const;

    bool applied_ = false;
    bool reduceMotion_ = false;
    bool prefersDark_ = false;
    std::vector<QPointer<QQuickWindow>> windows_;
};

} // namespace tavlin
