#include "Listener.h"

#include "ipc/PeerCheck.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tavlin {

namespace {

bool sendAll(int fd, const std::string& frame)
{
    // Frames are tiny; a peer that lets its receive buffer fill is not worth waiting for.
    const ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == static_cast<ssize_t>(frame.size());
}

} // namespace

Listener::Listener(sd_event* event, std::shared_ptr<PowerService> service, std::string clientExecutable)
    : event_(event), service_(std::move(service)), clientExecutable_(std::move(clientExecutable))
{
}

Listener::~Listener()
{
    while (!connections_.empty())
        close(connections_.begin()->first);
    sd_event_source_disable_unref(listenSource_);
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

int Listener::onConnection(sd_event_source*, int fd, uint32_t, void* data)
{
    static_cast<Listener*>(data)->readFrom(fd);
    return 0;
}

void Listener::acceptOne(int listening)
{
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // The uid is what the kernel recorded at connect time and cannot be faked; the executable
    // check is defence in depth against another program of the same user.
    const auto peer = peerCredentials(fd);
    std::shared_ptr<Client> client;
    if (peer && peerRunsExecutable(fd, *peer, clientExecutable_))
        client = service_->accept(peer->uid);
    if (!client) {
        ::close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->client = std::move(client);
    if (sd_event_add_io(event_, &connection->source, fd, EPOLLIN | EPOLLRDHUP, onConnection, this) < 0) {
        ::close(fd);
        connection->client->invalidate();
        return;
    }
    connections_.emplace(fd, std::move(connection));
    if (!sendAll(fd, PowerProtocol::encode(PowerProtocol::Hello{})))
        close(fd);
}

void Listener::readFrom(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        close(fd);
        return;
    }
    connection.decoder.feed(buffer, static_cast<std::size_t>(got));
    PowerProtocol::Message message;
    for (;;) {
        const auto status = connection.decoder.next(message);
        if (status == PowerProtocol::Decoder::Status::needMore)
            return;
        if (status == PowerProtocol::Decoder::Status::malformed || !handle(connection, message)) {
            close(fd);
            return;
        }
    }
}

bool Listener::handle(Connection& connection, const PowerProtocol::Message& message)
{
    using namespace PowerProtocol;
    if (std::holds_alternative<Hello>(message)) {
        if (connection.helloSeen)
            return false;
        connection.helloSeen = true;
        return true;
    }
    const auto* request = std::get_if<Request>(&message);
    if (!request || !connection.helloSeen)
        return false;
    const int fd = connection.fd;
    const std::uint32_t number = request->number;
    // A reply may come after the connection is gone; it is then dropped, by descriptor and
    // client, so that a reused descriptor never receives another connection's answer.
    auto answer = [this, fd, number, weak = std::weak_ptr<Client>(connection.client)](bool value) {
        const auto found = connections_.find(fd);
        if (found == connections_.end() || found->second->client != weak.lock())
            return;
        reply(fd, number, value);
    };
    if (request->selector == Selector::ready)
        connection.client->ready(answer);
    else
        connection.client->setSleepDisabled(request->disabled, answer);
    return true;
}

void Listener::reply(int fd, std::uint32_t number, bool value)
{
    if (!sendAll(fd, PowerProtocol::encode(PowerProtocol::Reply{number, value})))
        close(fd);
}

void Listener::close(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    sd_event_source_disable_unref(connection->source);
    ::close(connection->fd);
    connection->client->invalidate();
}

} // namespace tavlin
