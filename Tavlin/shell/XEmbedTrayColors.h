#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QObject>
#include <QRect>

#include <optional>

namespace tavlin {

// What the X11 tray manager (the owner of _NET_SYSTEM_TRAY_S<screen>) says of its colours: the
// foreground it asks icons to draw in (_NET_SYSTEM_TRAY_COLORS), else the colour its window
// shows. `changed` when the manager sets new colours or another manager takes over.
class XEmbedTrayColors final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit XEmbedTrayColors(QObject* parent = nullptr);
    ~XEmbedTrayColors() override;

    // Watches the current manager (again after a new one came).
    void watch();
    std::optional<QColor> foreground() const;
    // The tray's background beside the icon (its place on the screen, in device pixels).
    std::optional<QColor> background(const QRect& icon) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    quint32 manager() const;

    quint32 managerWindow_ = 0;
    quint32 colorsAtom_ = 0;
    bool filtering_ = false;
};

} // namespace tavlin
