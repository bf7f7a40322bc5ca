// A stand-in client of the daemon for the process tests. It connects to the socket named on
// its command line, then takes one command a line on standard input and answers on standard
// output: "off", "on", "ready", "garbage" (a malformed frame), "quit".

#include "ProtocolClient.h"

#include <iostream>
#include <string>

using namespace tavlin::PowerProtocol;
using tavlin::testing::ProtocolClient;

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    ProtocolClient client;
    if (!client.connect(argv[1])) {
        std::cout << "unreachable" << std::endl;
        return 3;
    }
    if (!client.greet()) {
        std::cout << "refused" << std::endl;
        return 3;
    }
    std::cout << "connected" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            return 0;
        std::optional<Reply> reply;
        if (line == "garbage") {
            client.send(std::string("\x00\x00\x00\x02\x09\x09", 6));
            Message m;
            if (client.receive(m))
                reply = std::get_if<Reply>(&m) ? std::optional<Reply>(std::get<Reply>(m)) : std::nullopt;
        } else if (line == "off" || line == "on") {
            reply = client.request(Selector::setSleepDisabled, line == "off");
        } else if (line == "ready") {
            reply = client.request(Selector::ready);
        } else {
            continue;
        }
        if (!reply) {
            std::cout << "closed" << std::endl;
            return 4;
        }
        std::cout << (reply->number == client.lastNumber() ? "" : "mismatch ") << "reply " << reply->value << std::endl;
    }
    return 0;
}
