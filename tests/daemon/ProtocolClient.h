#pragma once

#include "ipc/PowerProtocol.h"

#include <cstdio>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavlin::testing {

// A bare client of the daemon's protocol for test programs: blocking, one request at a time.
class ProtocolClient {
public:
    ~ProtocolClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Connects; false when nothing listens.
    bool connect(const std::string& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Takes the daemon's hello and answers it; false when the daemon refused us.
    bool greet()
    {
        PowerProtocol::Message m;
        return receive(m) && std::holds_alternative<PowerProtocol::Hello>(m) && send(encode(PowerProtocol::Hello{}));
    }
    bool send(const std::string& bytes) const
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool receive(PowerProtocol::Message& m)
    {
        for (;;) {
            const auto status = decoder_.next(m);
            if (status == PowerProtocol::Decoder::Status::message)
                return true;
            if (status == PowerProtocol::Decoder::Status::malformed)
                return false;
            char buffer[256];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            decoder_.feed(buffer, static_cast<std::size_t>(got));
        }
    }
    // The next request's frame, numbered in turn.
    std::string encodeRequest(PowerProtocol::Selector selector, bool disabled = false)
    {
        return encode(PowerProtocol::Request{++number_, selector, disabled});
    }
    // Sends one request and waits for its reply; absent when the connection ended instead.
    std::optional<PowerProtocol::Reply> request(PowerProtocol::Selector selector, bool disabled = false)
    {
        if (!send(encodeRequest(selector, disabled)))
            return std::nullopt;
        PowerProtocol::Message m;
        if (!receive(m) || !std::holds_alternative<PowerProtocol::Reply>(m))
            return std::nullopt;
        return std::get<PowerProtocol::Reply>(m);
    }
    std::uint32_t lastNumber() const { return number_; }

private:
    int fd_ = -1;
    PowerProtocol::Decoder decoder_;
    std::uint32_t number_ = 0;
};

} // namespace tavlin::testing
