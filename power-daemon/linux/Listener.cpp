#include "Listener.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavlin {

namespace {

int openReserve()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

Listener::Listener(sd_event* event, std::shared_ptr<PowerService> service, PeerCheck check, Limits limits,
                   Refused refused)
    : event_(event), service_(std::move(service)), check_(std::move(check)), limits_(limits),
      refused_(std::move(refused)), reserve_(openReserve())
{
}

Listener::~Listener()
{
    while (!connections_.empty())
        close(connections_.begin()->second);
    sd_event_source_disable_unref(listenSource_);
    if (reserve_ >= 0)
        ::close(reserve_);
}

bool Listener::listen(int socket)
{
    return sd_event_add_io(event_, &listenSource_, socket, EPOLLIN, onListen, this) >= 0;
}

int Listener::onListen(sd_event_source*, int fd, uint32_t, void* data)
{
    static_cast<Listener*>(data)->acceptOne(fd);
    return 0;
}

int Listener::onConnection(sd_event_source*, int fd, uint32_t events, void* data)
{
    auto* listener = static_cast<Listener*>(data);
    if (events & EPOLLOUT) {
        const auto found = listener->connections_.find(fd);
        if (found != listener->connections_.end() && !listener->flush(found->second))
            return 0;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        listener->readFrom(fd);
    return 0;
}

int Listener::onHelloTimeout(sd_event_source*, uint64_t, void* data)
{
    auto* connection = static_cast<Connection*>(data);
    Listener* listener = connection->listener;
    const auto found = listener->connections_.find(connection->fd);
    if (found != listener->connections_.end() && found->second.get() == connection)
        listener->close(found->second);
    return 0;
}

void Listener::acceptOne(int listening)
{
    // Replaced and holding nothing: the waiting connection stays in the socket, and systemd
    // starts the new executable for it.
    if (service_->handOver()) {
        sd_event_source_set_enabled(listenSource_, SD_EVENT_OFF);
        sd_event_exit(event_, 0);
        return;
    }
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno != EMFILE && errno != ENFILE)
            return;
        // Out of descriptors: the one kept back takes the waiting connection and ends it, so that
        // the listening socket does not stay ready and spin the loop.
        if (reserve_ >= 0) {
            ::close(reserve_);
            const int dropped = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (dropped >= 0)
                ::close(dropped);
            reserve_ = openReserve();
        }
        // Without one, listen again only once a connection has closed.
        if (reserve_ < 0)
            sd_event_source_set_enabled(listenSource_, SD_EVENT_OFF);
        return;
    }
    // The uid is what the kernel recorded at connect time and cannot be faked; the executable
    // check is defence in depth against another program of the same user.
    const Peer peer = check_(fd);
    std::shared_ptr<Client> client;
    // One user's connections stay far below the descriptor limit, so that a flood from one user
    // can never lock out another.
    const auto held = perUser_.find(peer.uid);
    if (peer.refusal) {
        if (refused_)
            refused_(peer.uid, peer.pid, peer.refusal);
    } else if (held != perUser_.end() && held->second >= limits_.perUser) {
        if (refused_)
            refused_(peer.uid, peer.pid, "too many connections of this user");
    } else {
        client = service_->accept(peer.uid, peer.pid);
    }
    if (!client) {
        ::close(fd);
        return;
    }
    const std::optional<std::uint32_t> uid = peer.uid;
    auto connection = std::make_shared<Connection>();
    connection->listener = this;
    connection->fd = fd;
    connection->uid = *uid;
    connection->client = std::move(client);
    if (sd_event_add_io(event_, &connection->source, fd, EPOLLIN | EPOLLRDHUP, onConnection, this) < 0) {
        ::close(fd);
        connection->client->invalidate();
        return;
    }
    // A connection that never says hello must not hold the daemon for ever.
    const auto usec = static_cast<uint64_t>(std::llround(limits_.helloTimeout * 1e6));
    if (sd_event_add_time_relative(event_, &connection->helloTimer, CLOCK_MONOTONIC, usec, 0, onHelloTimeout,
                                   connection.get())
        < 0) {
        sd_event_source_disable_unref(connection->source);
        ::close(fd);
        connection->client->invalidate();
        return;
    }
    ++perUser_[*uid];
    connections_.emplace(fd, connection);
    queue(connection, PowerProtocol::encode(PowerProtocol::Hello{}));
}

void Listener::readFrom(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    // Held here: answering a request may close the connection while its frames are decoded.
    const ConnectionPtr connection = found->second;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        close(connection);
        return;
    }
    connection->decoder.feed(buffer, static_cast<std::size_t>(got));
    PowerProtocol::Message message;
    connection->batching = true;
    while (!connection->closed) {
        const auto status = connection->decoder.next(message);
        if (status == PowerProtocol::Decoder::Status::needMore)
            break;
        if (status == PowerProtocol::Decoder::Status::malformed || !handle(connection, message)) {
            close(connection);
            return;
        }
    }
    connection->batching = false;
    if (!connection->closed)
        flush(connection);
}

bool Listener::handle(const ConnectionPtr& connection, const PowerProtocol::Message& message)
{
    using namespace PowerProtocol;
    if (std::holds_alternative<Hello>(message)) {
        if (connection->helloSeen)
            return false;
        connection->helloSeen = true;
        sd_event_source_disable_unref(connection->helloTimer);
        connection->helloTimer = nullptr;
        return true;
    }
    const auto* request = std::get_if<Request>(&message);
    if (!request || !connection->helloSeen)
        return false;
    // A reply may come after the connection is gone; it is then dropped.
    auto answer = [this, weak = std::weak_ptr<Connection>(connection), number = request->number](bool value) {
        if (const auto c = weak.lock())
            reply(c, number, value);
    };
    switch (request->selector) {
    case Selector::ready:
        connection->client->ready(answer);
        break;
    case Selector::setSleepDisabled:
        connection->client->setSleepDisabled(request->disabled, answer);
        break;
    case Selector::ownsMasks:
        connection->client->ownsMasks(answer);
        break;
    }
    return true;
}

void Listener::reply(const ConnectionPtr& connection, std::uint32_t number, bool value)
{
    queue(connection, PowerProtocol::encode(PowerProtocol::Reply{number, value}));
}

void Listener::queue(const ConnectionPtr& connection, const std::string& frame)
{
    if (connection->closed)
        return;
    connection->outbox += frame;
    // A client that does not read its replies is not worth holding them for without end.
    if (connection->outbox.size() > limits_.outbox) {
        close(connection);
        return;
    }
    if (!connection->batching && !connection->writable)
        flush(connection);
}

bool Listener::flush(const ConnectionPtr& connection)
{
    while (!connection->outbox.empty()) {
        const ssize_t sent = ::send(connection->fd, connection->outbox.data(), connection->outbox.size(),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (sent <= 0) {
            close(connection);
            return false;
        }
        connection->outbox.erase(0, static_cast<std::size_t>(sent));
    }
    // Told when the socket takes more, and only then.
    const bool waiting = !connection->outbox.empty();
    if (waiting != connection->writable) {
        connection->writable = waiting;
        sd_event_source_set_io_events(connection->source, EPOLLIN | EPOLLRDHUP | (waiting ? EPOLLOUT : 0u));
    }
    return true;
}

void Listener::close(ConnectionPtr connection)
{
    if (connection->closed)
        return;
    connection->closed = true;
    connections_.erase(connection->fd);
    sd_event_source_disable_unref(connection->source);
    sd_event_source_disable_unref(connection->helloTimer);
    connection->source = nullptr;
    connection->helloTimer = nullptr;
    ::close(connection->fd);
    if (reserve_ < 0 && listenSource_) {
        reserve_ = openReserve();
        sd_event_source_set_enabled(listenSource_, SD_EVENT_ON);
    }
    if (const auto user = perUser_.find(connection->uid); user != perUser_.end() && --user->second == 0)
        perUser_.erase(user);
    connection->client->invalidate();
}

} // namespace tavlin
