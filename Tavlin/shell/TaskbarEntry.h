#pragma once

#include <QObject>

class QWindow;

namespace tavlin {

// Whether the application's windows have an entry in the taskbar (and the pager): on X11 the
// windows' _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, set before a window is
// mapped and changed through the window manager while it is. The tray item is never touched.
// Elsewhere (Wayland has no such hint for ordinary windows) it does nothing.
class TaskbarEntry final : public QObject {
    Q_OBJECT

public:
    explicit TaskbarEntry(bool shown, QObject* parent = nullptr);
    ~TaskbarEntry() override;

    bool shown() const { return shown_; }
    // Applies to every open window and to each window shown from now on.
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWindow* window, bool mapped);

    bool shown_;
    bool x11_;
};

} // namespace tavlin
