/*
 * Each change of the engine leads to look(), which either clears the names at once or starts an
 * asynchronous read() that passes them to the callback.
 */
#include "OtherHolders.h"

#include "support/Await.h"

namespace tavlin {

OtherHolders::OtherHolders(SessionController& engine, SleepHolders& holders, std::function<void(QStringList)> show,
                           QObject* parent)
    : QObject(parent), engine_(engine), holders_(holders), show_(std::move(show))
{
    connect(&engine_, &SessionController::changed, this, &OtherHolders::look);
    look();
}

void OtherHolders::look()
{
    if (!engine_.sleepDisabledElsewhere()) {
        show_({});
        return;
    }
    // One read at a time: a change that comes during a read starts no second one.
    if (!reading_)
        detach(read());
}

QCoro::Task<> OtherHolders::read()
{
    reading_ = true;
    const Lifetime::Token alive = lifetime_.token();
    const SleepHolders::Report report = co_await holders_.read(engine_.lidInUse());
    // The object may have been destroyed during the await, so no member is touched before this
    // check.
    if (!alive)
        co_return;
    reading_ = false;
    // Sleep may have come back while logind answered.
    show_(engine_.sleepDisabledElsewhere() ? SleepHolders::names(report) : QStringList());
}

} // namespace tavlin
