/*
 * Stops an active session before calling the quit callback, with a timer as the limit. The
 * coroutine and the timer race, and a shared flag lets the first one through and makes the other
 * do nothing.
 */
#include "QuitFlow.h"

#include "support/Await.h"

#include <QEventLoop>
#include <QTimer>

namespace tavlin {

QuitFlow::QuitFlow(SessionController& engine, Clock& clock, std::function<void()> quit, QObject* parent)
    : QObject(parent), engine_(engine), clock_(clock), quit_(std::move(quit))
{
}

void QuitFlow::request()
{
    if (requested_)
        return;
    requested_ = true;
    if (!engine_.isActive() && !engine_.busy()) {
        quitOnce();
        return;
    }
    // The stop runs as a task of its own in the next turn; whichever ends first quits.
    QTimer::singleShot(0, this, [this] { detach(stopThenQuit()); });
    clock_.after(cap, [this, done = std::weak_ptr<bool>(done_)] {
        if (done.lock())
            quitOnce();
    });
}

QCoro::Task<> QuitFlow::stopThenQuit()
{
    // done_ dies with this object, so an expired pointer after the await means that members must
    // not be touched.
    const std::weak_ptr<bool> alive = done_;
    if (engine_.isActive())
        co_await engine_.stop(StopReason::manual);
    if (alive.lock())
        quitOnce();
}

void QuitFlow::quitOnce()
{
    if (*done_)
        return;
    *done_ = true;
    quit_();
}

void QuitFlow::finishBeforeExit()
{
    if (*done_ || (!engine_.isActive() && !engine_.busy()))
        return;
    QEventLoop loop;
    const auto previous = quit_;
    // Also serves a request made earlier, whose stop or timer is still pending. It refers to the
    // local loop, so the old callback must be back before returning.
    quit_ = [&loop] { loop.quit(); };
    request();
    if (!*done_)
        loop.exec();
    quit_ = previous;
}

} // namespace tavlin
