/*
 * Sends requests to the sleep daemon over a local socket and lets the calling coroutine wait for
 * the answer. A request opens the connection if there is none, files a Once under a new number,
 * sends the frame and starts a timer; the reply with that number, the end of the connection or the
 * timer finishes the wait. holding_ records the last switch the daemon confirmed and decides
 * whether the socket stays open afterwards. connection_ and holding_ are guarded by lock_, and a
 * lifetime token tells a resumed coroutine whether the client still exists.
 */
#include "power/PowerClient.h"

#include "ipc/PeerCheck.h"
#include "ipc/PowerProtocol.h"
#include "support/Await.h"

#include <QLocalSocket>

#include <map>

namespace tavlin {

using namespace PowerProtocol;

// A socket to the daemon and the requests waiting on it.
class PowerClient::Connection {
public:
    std::unique_ptr<QLocalSocket> socket = std::make_unique<QLocalSocket>();
    Decoder decoder;
    // The daemon's greeting must come once and before any reply; this tells whether it has.
    bool helloSeen = false;
    bool closedByUs = false;
    // Set at the first report of the end. Requests look at it too, as the end can come before they
    // are filed.
    bool ended = false;
    std::uint32_t nextNumber = 0;
    // Frames given before the socket is connected. They are written once the peer has been checked
    // and our greeting sent, so the greeting is always first on the wire.
    std::string outbox;
    std::map<std::uint32_t, std::shared_ptr<Once<bool>>> pending;

    // The socket may be reporting to us right now; it goes in a later turn of the loop.
    ~Connection()
    {
        socket->disconnect();
        socket.release()->deleteLater();
    }

    void send(const std::string& frame)
    {
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->write(frame.data(), static_cast<qint64>(frame.size()));
        else
            outbox += frame;
    }

    // Every waiting request learns that no answer will come.
    void failAll()
    {
        // The map is moved out first, so nothing that follows from finishing a request can disturb
        // the loop.
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& [number, once] : waiting)
            once->finish(false);
    }
};

PowerClient::PowerClient(QString socketPath, Clock& clock, uid_t daemonUid, double timeout)
    : socketPath_(std::move(socketPath)), clock_(clock), daemonUid_(daemonUid), timeout_(timeout)
{
}

PowerClient::~PowerClient()
{
    // Closing fails every request still waiting: they resume later and find us gone.
    lifetime_.end();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    invalidate();
}

bool PowerClient::holding() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return holding_;
}

bool PowerClient::connected() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return connection_ != nullptr;
}

void PowerClient::setOnInterrupted(std::function<void()> callback)
{
    onInterrupted_ = std::move(callback);
}

std::shared_ptr<PowerClient::Connection> PowerClient::connection()
{
    if (connection_)
        return connection_;
    auto made = std::make_shared<Connection>();
    // The handlers hold the connection weakly: it owns the socket and the socket owns the
    // handlers, so a strong pointer would keep all three alive for good.
    std::weak_ptr<Connection> weak = made;
    QLocalSocket* socket = made->socket.get();
    const Lifetime::Token alive = lifetime_.token();

    QObject::connect(socket, &QLocalSocket::connected, socket, [this, weak, socket] {
        const auto c = weak.lock();
        if (!c)
            return;
        // Only the root daemon may answer: anything else at that address is refused.
        const auto peer = peerCredentials(static_cast<int>(socket->socketDescriptor()));
        if (!peer || peer->uid != daemonUid_) {
            socket->abort();
            return;
        }
        const std::string hello = encode(Hello{});
        socket->write(hello.data(), static_cast<qint64>(hello.size()));
        if (!c->outbox.empty()) {
            socket->write(c->outbox.data(), static_cast<qint64>(c->outbox.size()));
            c->outbox.clear();
        }
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [weak, socket] {
        const auto c = weak.lock();
        if (!c)
            return;
        const QByteArray bytes = socket->readAll();
        c->decoder.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        Message message;
        // One read may bring several frames or part of one, so the decoder is drained until it
        // needs more; an unfinished frame waits for the next read.
        for (;;) {
            const auto status = c->decoder.next(message);
            if (status == Decoder::Status::needMore)
                return;
            bool valid = status == Decoder::Status::message;
            if (valid && std::holds_alternative<Hello>(message)) {
                // A second greeting, a reply before the greeting, any other kind of message or a
                // decoding error closes the connection.
                valid = !c->helloSeen;
                c->helloSeen = true;
            } else if (valid) {
                const auto* reply = std::get_if<Reply>(&message);
                valid = reply && c->helloSeen;
                if (valid) {
                    // A late reply to a request that timed out finds nothing here.
                    if (const auto found = c->pending.find(reply->number); found != c->pending.end()) {
                        const auto once = found->second;
                        c->pending.erase(found);
                        once->finish(reply->value);
                    }
                }
            }
            if (!valid) {
                socket->abort();
                return;
            }
        }
    });
    // A failing socket may report both an error and a disconnect; the ended flag lets only the
    // first count. Waiting requests are failed before the client is told.
    auto onEnd = [this, weak, alive] {
        const auto c = weak.lock();
        if (!c || c->ended || !alive)
            return;
        c->ended = true;
        c->failAll();
        ended(c, c->closedByUs);
    };
    QObject::connect(socket, &QLocalSocket::disconnected, socket, onEnd);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, onEnd);

    // Set before connecting, because a failure reported from inside connectToServer() reaches
    // ended(), which must find this connection current in order to clear it. The caller then gets
    // a connection that has already ended.
    connection_ = made;
    socket->connectToServer(socketPath_);
    return made;
}

void PowerClient::ended(const std::shared_ptr<Connection>& which, bool byUs)
{
    bool interrupted = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // A stale connection's end must not touch a newer one.
        if (connection_ != which) {
            if (!connection_)
                holding_ = false;
            return;
        }
        connection_.reset();
        // Only a confirmed hold can be interrupted. If the daemon goes away while the first
        // request is still waiting, that request returns false and the callback is not called.
        interrupted = holding_ && !byUs;
        holding_ = false;
    }
    if (interrupted && onInterrupted_)
        onInterrupted_();
}

void PowerClient::invalidate()
{
    if (!connection_)
        return;
    // The local copy keeps the connection alive until its requests have been failed, after the
    // client has already let go of it.
    const auto c = std::exchange(connection_, nullptr);
    c->closedByUs = true;
    holding_ = false;
    // Closing may report the end at once or later; both find the connection no longer current.
    c->socket->abort();
    c->failAll();
}

QCoro::Task<bool> PowerClient::setSleepDisabled(bool disabled)
{
    auto once = std::make_shared<Once<bool>>();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const auto c = connection();
        const std::uint32_t number = ++c->nextNumber;
        // Filed before sending, so that a reply has an entry to find. Numbers start at 1 and count
        // up within one connection.
        c->pending.emplace(number, once);
        c->send(encode(Request{number, Selector::setSleepDisabled, disabled}));
        // If connecting failed at once, the waiting requests were failed before this one was
        // filed, so it is finished here rather than left to the timer.
        if (c->ended)
            once->finish(false);
    }
    // No answer in time counts as a refusal, and a late reply to it no longer changes the result.
    clock_.after(timeout_, [once] { once->finish(false); });

    const Lifetime::Token alive = lifetime_.token();
    Once<bool>::Awaiter answer{once};
    const bool ok = co_await answer;
    // Past this point members are used, so a client destroyed during the wait must be ruled out
    // first.
    if (!alive)
        co_return false;

    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A failed request leaves the earlier state as it was. After a confirmed true the connection
    // stays; a confirmed false, or a refused true with nothing held, closes it below; a failed
    // false while holding keeps both the hold and the connection.
    if (ok)
        holding_ = disabled;
    if (!holding_)
        invalidate();
    co_return ok;
}

QCoro::Task<bool> PowerClient::ownsMasks()
{
    auto once = std::make_shared<Once<bool>>();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const auto c = connection();
        const std::uint32_t number = ++c->nextNumber;
        c->pending.emplace(number, once);
        // The question goes the same way as a switch, but its answer never touches holding_.
        c->send(encode(Request{number, Selector::ownsMasks, false}));
        if (c->ended)
            once->finish(false);
    }
    clock_.after(timeout_, [once] { once->finish(false); });

    const Lifetime::Token alive = lifetime_.token();
    Once<bool>::Awaiter answer{once};
    // A timeout or a lost connection also arrives as false, so the caller cannot tell it from a
    // plain no.
    const bool ours = co_await answer;
    if (!alive)
        co_return false;

    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A switch that waits on the same connection keeps it.
    if (!holding_ && connection_ && connection_->pending.empty())
        invalidate();
    co_return ours;
}

} // namespace tavlin
