/*
 * Tests PowerClient over a real local socket, against a daemon the test plays itself. Socket
 * traffic runs in real time through waitUntil(), while the client's time-out follows a FakeClock
 * that moves only when a test advances it. Usually ask() starts a request, waitUntil() sees it
 * arrive in daemon.requests, reply() or closeAll() settles it, and Call keeps the result. Call
 * also counts answers, because a waiting coroutine must resume exactly once, whichever comes
 * first: the reply, the closed connection, the time-out or the client's end.
 */
#include "EngineFakes.h"

#include "power/PowerClient.h"
#include "ipc/PowerProtocol.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavlin;
using namespace tavlin::PowerProtocol;
using tavlin::testing::FakeClock;

namespace {

// Runs the event loop until the condition holds, or gives up with false after ms of real time. The
// condition is tested first, so one that already holds returns without handling events. Callers
// wrap it in an assertion, so that a lost message fails the test and does not hang it.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (!condition()) {
        if (watchdog.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// A stand-in daemon on a socket of its own: it greets, records requests, and answers only when
// the test says so.
class StandInDaemon {
public:
    StandInDaemon()
    {
        path_ = dir_.filePath("power.sock");
        server_.listen(path_);
        // Runs within the event loop, so a client is accepted, greeted and read only while a test
        // processes events.
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                sockets_.push_back(socket);
                // One decoder per connection, shared with the readyRead handler so that it lives
                // as long as that handler does. It keeps the bytes of a message that arrives in
                // pieces until the rest comes.
                auto decoder = std::make_shared<Decoder>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, decoder] {
                    const QByteArray bytes = socket->readAll();
                    decoder->feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                    Message m;
                    while (decoder->next(m) == Decoder::Status::message) {
                        // Messages of other kinds are dropped, so the tests can count requests by
                        // the size of the vector.
                        if (const auto* r = std::get_if<Request>(&m))
                            requests.push_back({socket, *r});
                    }
                });
                // Read when the connection is accepted, so a test that wants no greeting must
                // clear it before the client's first request.
                if (greet)
                    send(socket, encode(Hello{}));
            }
        });
    }

    const QString& path() const { return path_; }
    // Flushed at once because closeAll() aborts the sockets, and abort() discards what is still
    // buffered. A reply followed by a close would otherwise be lost.
    void send(QLocalSocket* socket, const std::string& bytes) { socket->write(bytes.data(), static_cast<qint64>(bytes.size())); socket->flush(); }
    // Answers on the socket the request came from and with its own number. The index counts from
    // the last requests.clear().
    void reply(std::size_t index, bool value) { send(requests.at(index).first, encode(Reply{requests.at(index).second.number, value})); }
    void closeAll()
    {
        for (QLocalSocket* s : sockets_)
            s->abort();
    }
    // Counts the connections ever accepted, closed ones included, since sockets_ is never trimmed.
    // That also keeps the index given to open() stable.
    int connections() const { return static_cast<int>(sockets_.size()); }
    bool open(int index) const { return sockets_.at(static_cast<std::size_t>(index))->state() == QLocalSocket::ConnectedState; }

    bool greet = true;
    std::vector<std::pair<QLocalSocket*, Request>> requests;

private:
    // Declared before the server, so the directory holding the socket is removed only after the
    // server is gone.
    QTemporaryDir dir_;
    QString path_;
    QLocalServer server_;
    std::vector<QLocalSocket*> sockets_;
};

// What one request came to. A result without a value means no answer yet, and answers tells a
// second resumption from the first.
struct Call {
    std::optional<bool> result;
    int answers = 0;
    QCoro::Task<> task;
};

// Runs up to the co_await at once and finishes when the client answers. It writes through a
// reference, so the Call must outlive the answer; the tests wait for answers to reach 1 before
// their Call goes out of scope.
QCoro::Task<> record(PowerClient& client, bool disabled, Call& out)
{
    const bool value = co_await client.setSleepDisabled(disabled);
    out.result = value;
    ++out.answers;
}

void ask(PowerClient& client, bool disabled, Call& call)
{
    call.task = record(client, disabled, call);
}

} // namespace

class PowerClientStandIn : public ::testing::Test {
protected:
    StandInDaemon daemon;
    FakeClock clock;
    PowerClient client{daemon.path(), clock, getuid()};
};

TEST_F(PowerClientStandIn, SlowReplyAnswersOnceAndTheTimeOutFindsNothing)
{
    Call call;
    ask(client, true, call);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    EXPECT_TRUE(daemon.requests[0].second.disabled);
    clock.advance(1);
    daemon.reply(0, true);
    ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
    EXPECT_EQ(call.result, true);
    EXPECT_TRUE(client.holding());
    // One second before the reply and five after it make 6, past the limit of about 5 seconds, so
    // a time-out still armed would show up as a second answer.
    clock.advance(5);
    EXPECT_EQ(call.answers, 1);
    EXPECT_TRUE(client.connected()) << "kept open while holding";
}

// The same as record(), for the question whose masks they are.
QCoro::Task<> recordOwns(PowerClient& client, Call& out)
{
    const bool value = co_await client.ownsMasks();
    out.result = value;
    ++out.answers;
}

TEST_F(PowerClientStandIn, AClientGoneWhileARequestWaitsAnswersItWithoutTouchingTheClient)
{
    for (const bool question : {false, true}) { // a switch, and the question whose masks they are
        auto doomed = std::make_unique<PowerClient>(daemon.path(), clock, getuid());
        Call call;
        if (question)
            call.task = recordOwns(*doomed, call);
        else
            ask(*doomed, true, call);
        ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
        // The coroutine is still suspended on a client that no longer exists. It must wake with
        // false, using nothing of that client.
        doomed.reset(); // its end fails the waiting request, which resumes a turn later
        ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
        EXPECT_EQ(call.result, false);
        clock.advance(6);
        EXPECT_EQ(call.answers, 1) << "the time-out finds nothing";
        // Lets the next round wait for a size of 1 again.
        daemon.requests.clear();
    }
}

// Either answer closes the connection, a true one as well: only a successful switch to disabled is
// a hold that keeps it open.
TEST_F(PowerClientStandIn, AskingWhoseMasksTheyAreLeavesNothingOpen)
{
    for (const bool answer : {true, false}) {
        Call call;
        call.task = recordOwns(client, call);
        ASSERT_TRUE(waitUntil([&] { return !daemon.requests.empty(); }));
        EXPECT_EQ(daemon.requests.back().second.selector, Selector::ownsMasks);
        daemon.reply(daemon.requests.size() - 1, answer);
        ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
        EXPECT_EQ(call.result, answer);
        EXPECT_FALSE(client.connected()) << "nothing is held, so nothing stays open";
        daemon.requests.clear();
    }
    // A daemon that does not know the question closes the connection: not known, so not ours.
    Call call;
    call.task = recordOwns(client, call);
    ASSERT_TRUE(waitUntil([&] { return !daemon.requests.empty(); }));
    // Aborts the sockets of the earlier rounds too, which are closed already; the waiting request
    // is on the newest one.
    daemon.closeAll();
    ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
    EXPECT_EQ(call.result, false);
}

TEST_F(PowerClientStandIn, NoReplyTimesOutAndClosesTheConnection)
{
    Call call;
    ask(client, true, call);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    // The two steps bracket the limit: nothing at 4.9 seconds, and an answer of false at 5.1.
    clock.advance(4.9);
    EXPECT_EQ(call.answers, 0);
    clock.advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
    EXPECT_EQ(call.result, false);
    EXPECT_FALSE(client.connected());
    // The client's own view is not enough here: the daemon's end must see the connection close
    // too.
    EXPECT_TRUE(waitUntil([&] { return !daemon.open(0); }));
    // A late reply is ignored.
    daemon.reply(0, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(call.answers, 1);
    EXPECT_FALSE(client.holding());
}

// The reply and the end of the connection may reach the client in one turn of the event loop. The
// reply must win, and the close must not answer a second time.
TEST_F(PowerClientStandIn, ReplyThenCloseResumesOnceWithTheReply)
{
    Call call;
    ask(client, true, call);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    daemon.reply(0, true);
    daemon.closeAll();
    ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
    clock.advance(6);
    EXPECT_EQ(call.answers, 1);
    EXPECT_EQ(call.result, true);
}

TEST_F(PowerClientStandIn, WrongPeerOrNoDaemonIsFalse)
{
    {
        FakeClock otherClock;
        // Expects a uid one above the real one, so the peer check fails. The clock is never
        // advanced, so the false comes from the refusal and not from the time-out, and the daemon
        // sees no request.
        PowerClient rootOnly(daemon.path(), otherClock, getuid() + 1);
        Call call;
        ask(rootOnly, true, call);
        ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
        EXPECT_EQ(call.result, false) << "a peer of another uid is not the daemon";
        EXPECT_TRUE(daemon.requests.empty());
    }
    {
        FakeClock otherClock;
        PowerClient nowhere("/nonexistent/power.sock", otherClock, getuid());
        Call call;
        ask(nowhere, true, call);
        ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
        EXPECT_EQ(call.result, false);
        EXPECT_FALSE(nowhere.connected());
    }
}

// The client sends its request without waiting for the greeting, but it accepts no reply until the
// greeting has come. The clock stands still, so it is the early reply that ends the request with
// false, although it says true.
TEST_F(PowerClientStandIn, RepliesBeforeTheDaemonsHelloAreRefused)
{
    daemon.greet = false;
    Call call;
    ask(client, true, call);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    daemon.reply(0, true);
    ASSERT_TRUE(waitUntil([&] { return call.answers == 1; }));
    EXPECT_EQ(call.result, false);
}

TEST_F(PowerClientStandIn, InterruptionIsReportedOncePerHold)
{
    int interruptions = 0;
    client.setOnInterrupted([&] { ++interruptions; });
    Call off;
    ask(client, true, off);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    daemon.reply(0, true);
    ASSERT_TRUE(waitUntil([&] { return off.answers == 1; }));
    // Losing the connection while holding is the interruption. It is reported once and ends the
    // hold, so the next request starts without one.
    daemon.closeAll();
    ASSERT_TRUE(waitUntil([&] { return !client.connected(); }));
    EXPECT_EQ(interruptions, 1);
    EXPECT_FALSE(client.holding());

    // A failed request made while not holding reports nothing when its connection ends.
    Call again;
    ask(client, true, again);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 2; }));
    // A refused switch leaves nothing held, so the client closes the connection itself, and the
    // count stays at 1.
    daemon.reply(1, false);
    ASSERT_TRUE(waitUntil([&] { return again.answers == 1; }));
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(interruptions, 1);
}

TEST_F(PowerClientStandIn, SwitchOnClosesAndTheNextRequestOpensAFreshConnection)
{
    Call off;
    ask(client, true, off);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 1; }));
    daemon.reply(0, true);
    ASSERT_TRUE(waitUntil([&] { return off.answers == 1; }));
    Call on;
    // Enabling sleep again ends the hold. The request still travels on the connection that kept
    // it, and a reply of true then closes it.
    ask(client, false, on);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 2; }));
    daemon.reply(1, true);
    ASSERT_TRUE(waitUntil([&] { return on.answers == 1; }));
    EXPECT_FALSE(client.connected());

    // The old connection's end arrives while a newer one is already in use.
    Call next;
    ask(client, true, next);
    ASSERT_TRUE(waitUntil([&] { return daemon.requests.size() == 3; }));
    // Three requests over two connections: the first carried the switch off and on, the second
    // carries this one.
    EXPECT_EQ(daemon.connections(), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.connected()) << "the stale end does not lose the newer connection";
    daemon.reply(2, true);
    ASSERT_TRUE(waitUntil([&] { return next.answers == 1; }));
    EXPECT_TRUE(client.holding());
}
