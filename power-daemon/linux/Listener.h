#pragma once

#include "daemon/PowerService.h"
#include "ipc/PowerProtocol.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <systemd/sd-event.h>

namespace tavlin {

// Accepts connections on the listening socket, checks each peer, and speaks the protocol for
// the service. One malformed, silent or hostile connection is closed alone; the others go on.
class Listener {
public:
    // Who a new connection's peer is, and why it may not talk to the service at all (none when
    // it may).
    struct Peer {
        std::uint32_t uid = 0;
        std::int64_t pid = 0;
        const char* refusal = nullptr;
    };
    using PeerCheck = std::function<Peer(int socket)>;
    using Refused = std::function<void(std::uint32_t uid, std::int64_t pid, std::string_view reason)>;

    struct Limits {
        double helloTimeout = 5.0;    // seconds for a new connection to send its hello
        std::size_t perUser = 16;     // open connections of one user; the application needs one
        // Replies waiting for a client that does not read; past this it is dropped. A client that
        // pipelines a few thousand requests and then reads stays well below.
        std::size_t outbox = 64 * 1024;
    };

    Listener(sd_event* event, std::shared_ptr<PowerService> service, PeerCheck check, Limits limits,
             Refused refused = {});
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listen(int socket);
    std::size_t connections() const { return connections_.size(); }

private:
    struct Connection {
        Listener* listener = nullptr;
        int fd = -1;
        std::uint32_t uid = 0;
        sd_event_source* source = nullptr;
        sd_event_source* helloTimer = nullptr;
        std::shared_ptr<Client> client;
        PowerProtocol::Decoder decoder;
        std::string outbox;   // replies the socket did not take yet
        bool batching = false; // replies of one read go out in one write
        bool writable = false; // waiting for the socket to take more
        bool helloSeen = false;
        bool closed = false;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    static int onListen(sd_event_source*, int fd, uint32_t events, void* data);
    static int onConnection(sd_event_source*, int fd, uint32_t events, void* data);
    static int onHelloTimeout(sd_event_source*, uint64_t usec, void* data);

    void acceptOne(int listening);
    void readFrom(int fd);
    bool handle(const ConnectionPtr& connection, const PowerProtocol::Message& message);
    void reply(const ConnectionPtr& connection, std::uint32_t number, bool value);
    void queue(const ConnectionPtr& connection, const std::string& frame);
    // Sends what waits; false when the connection had to be closed.
    bool flush(const ConnectionPtr& connection);
    // Closes the socket and tells the service; the object itself lives on for as long as a
    // caller up the stack still holds it.
    void close(ConnectionPtr connection);

    sd_event* event_;
    std::shared_ptr<PowerService> service_;
    PeerCheck check_;
    Limits limits_;
    Refused refused_;
    sd_event_source* listenSource_ = nullptr;
    int reserve_ = -1;
    std::map<int, ConnectionPtr> connections_;
    std::map<std::uint32_t, std::size_t> perUser_;
};

} // namespace tavlin
