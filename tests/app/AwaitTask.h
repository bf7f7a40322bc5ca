#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace tavlin::testing {

namespace detail {

template<typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T>& result)
{
    result = co_await task;
}

inline QCoro::Task<> keep(QCoro::Task<> task, bool& done)
{
    co_await task;
    done = true;
}

} // namespace detail

// Waits for a task while the main loop runs; a task that does not finish within 20 s fails
// the test.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto waiter = detail::keep(std::move(task), result);
    QElapsedTimer watchdog;
    watchdog.start();
    while (!result && watchdog.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(result.has_value()) << "the task did not finish";
    return result.value_or(T{});
}

inline void await(QCoro::Task<> task)
{
    bool done = false;
    auto waiter = detail::keep(std::move(task), done);
    QElapsedTimer watchdog;
    watchdog.start();
    while (!done && watchdog.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(done) << "the task did not finish";
}

} // namespace tavlin::testing
