#pragma once

#include "Clock.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QMetaObject>

namespace tavlin {

// A result delivered once to one awaiting coroutine: the first finish() wins, later ones find
// nothing to do. The waiter resumes in a later turn of the main loop, never inside the caller
// of finish(), so that whatever called it can finish its own work first.
template<typename T>
class Once {
public:
    void finish(T value)
    {
        if (value_)
            return;
        value_ = std::move(value);
        if (const auto waiter = std::exchange(waiter_, {}))
            resumeLater(waiter);
    }

    struct Awaiter {
        std::shared_ptr<Once> once;
        bool await_ready() const { return once->value_.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { once->waiter_ = handle; }
        T await_resume() { return *once->value_; }
    };

private:
    static void resumeLater(std::coroutine_handle<> handle)
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }

    std::optional<T> value_;
    std::coroutine_handle<> waiter_;
};

// Lets a task run on by itself; nobody waits for it. (A task left unawaited still runs to its
// end: QCoro frees it then.)
inline void detach(QCoro::Task<> task)
{
    (void)task;
}

// A pause on the given clock. Await it from a named variable: GCC 12 destroys an awaiter
// temporary twice when it owns something.
inline Once<bool>::Awaiter pause(Clock& clock, double seconds)
{
    auto once = std::make_shared<Once<bool>>();
    clock.after(seconds, [once] { once->finish(true); });
    return Once<bool>::Awaiter{once};
}

} // namespace tavlin
