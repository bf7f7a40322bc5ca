#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>

#include <functional>

class QQuickWindow;

namespace tavlin {

// The tray's panel window: opened by the icon, closed when it loses focus, on Escape, after a
// row's action, and by a second click on the icon. On X11 a frameless popup placed by the
// icon; where windows cannot place themselves (Wayland), a small undecorated window that the
// compositor places.
class MenuBarPanel final : public QObject {
    Q_OBJECT

public:
    // `make` builds the window on first use.
    explicit MenuBarPanel(std::function<QQuickWindow*()> make, QObject* parent = nullptr);

    void toggle(const QRect& anchor);
    void open(const QRect& anchor);
    // From a row of the tray's menu, as the host's menu goes away.
    void openFromMenu(const QRect& anchor);
    void close();
    bool isOpen() const;

signals:
    void openChanged(bool open);
    // Before the window is laid out and shown.
    void opening();

private:
    QQuickWindow* window();
    void settle();
    void place();
    void placeBySway(int attempt);

    std::function<QQuickWindow*()> make_;
    QQuickWindow* window_ = nullptr;
    QRect anchor_;
    QElapsedTimer closedByFocus_;
    QElapsedTimer opened_;
    bool refocused_ = false;
    bool fromMenu_ = false;
};

} // namespace tavlin
