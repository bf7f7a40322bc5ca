// A stand-in client of the daemon for the process tests. It connects to the socket named on
// its command line, then takes one command a line on standard input and answers on standard
// output: "off", "on", "ready", "garbage" (a malformed frame), "quit".

#include "ipc/PowerProtocol.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavlin::PowerProtocol;

namespace {

int fd = -1;
Decoder decoder;

bool receive(Message& message)
{
    for (;;) {
        const auto status = decoder.next(message);
        if (status == Decoder::Status::message)
            return true;
        if (status == Decoder::Status::malformed)
            return false;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        decoder.feed(buffer, static_cast<std::size_t>(got));
    }
}

bool send(const std::string& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[1]);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::cout << "unreachable" << std::endl;
        return 3;
    }
    Message message;
    if (!receive(message) || !std::holds_alternative<Hello>(message) || !send(encode(Hello{}))) {
        std::cout << "refused" << std::endl;
        return 3;
    }
    std::cout << "connected" << std::endl;

    std::uint32_t number = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            return 0;
        if (line == "garbage") {
            send(std::string("\x00\x00\x00\x02\x09\x09", 6));
        } else if (line == "off" || line == "on") {
            send(encode(Request{++number, Selector::setSleepDisabled, line == "off"}));
        } else if (line == "ready") {
            send(encode(Request{++number, Selector::ready, false}));
        } else {
            continue;
        }
        if (!receive(message) || !std::holds_alternative<Reply>(message)) {
            std::cout << "closed" << std::endl;
            return 4;
        }
        const Reply reply = std::get<Reply>(message);
        std::cout << (reply.number == number ? "" : "mismatch ") << "reply " << reply.value << std::endl;
    }
    return 0;
}
