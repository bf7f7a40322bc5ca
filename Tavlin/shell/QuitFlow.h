#pragma once

#include "SessionController.h"
#include "support/Clock.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <functional>
#include <memory>

namespace tavlin {

// Every road out of the application ends here (the panel's quit row, the tray menu, Ctrl+Q,
// SIGTERM and SIGINT, the session manager, a language relaunch): with nothing running the
// application quits at once; otherwise the session is stopped and sleep given back first. A
// stop that hangs is cut off after 6 seconds; the daemon gives sleep back when we are gone.
class QuitFlow final : public QObject {
    Q_OBJECT

public:
    static constexpr double cap = 6.0;

    QuitFlow(SessionController& engine, Clock& clock, std::function<void()> quit, QObject* parent = nullptr);

    void request();
    // For a quit that is already under way and cannot wait for the loop (the application is
    // about to end): turns the loop here until the stop is done or the cap is reached.
    void finishBeforeExit();
    bool requested() const { return requested_; }
    bool done() const { return *done_; }

private:
    QCoro::Task<> stopThenQuit();
    void quitOnce();

    SessionController& engine_;
    Clock& clock_;
    std::function<void()> quit_;
    bool requested_ = false;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

} // namespace tavlin
