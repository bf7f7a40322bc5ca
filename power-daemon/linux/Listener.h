#pragma once

#include "daemon/PowerService.h"
#include "ipc/PowerProtocol.h"

#include <map>
#include <memory>
#include <string>
#include <systemd/sd-event.h>

namespace tavlin {

// Accepts connections on the listening socket, checks each peer, and speaks the protocol for
// the service. One malformed or hostile connection is closed alone; the others go on.
class Listener {
public:
    Listener(sd_event* event, std::shared_ptr<PowerService> service, std::string clientExecutable);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listen(int socket);

private:
    struct Connection {
        int fd = -1;
        sd_event_source* source = nullptr;
        std::shared_ptr<Client> client;
        PowerProtocol::Decoder decoder;
        bool helloSeen = false;
    };

    static int onListen(sd_event_source*, int fd, uint32_t events, void* data);
    static int onConnection(sd_event_source*, int fd, uint32_t events, void* data);

    void acceptOne(int listening);
    void readFrom(int fd);
    bool handle(Connection& connection, const PowerProtocol::Message& message);
    void reply(int fd, std::uint32_t number, bool value);
    void close(int fd);

    sd_event* event_;
    std::shared_ptr<PowerService> service_;
    std::string clientExecutable_;
    sd_event_source* listenSource_ = nullptr;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

} // namespace tavlin
