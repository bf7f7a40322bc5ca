// A stand-in client of the daemon for the process tests. It connects to the socket named on
// its command line ("--raw" after it: takes the daemon's hello without answering it), then takes one
// command a line on standard input and answers on standard output:
//   "off", "on", "ready"      one request, then its reply: "reply 0" or "reply 1";
//   "garbage"                 a malformed frame;
//   "batch ITEM..."           hello, ready, off, on or garbage frames in one write: "sent";
//   "replies N"               reads N replies: "replies NUMBER:VALUE..." (", closed" if cut off);
//   "read"                    waits for the next message: "closed" when the daemon ends it;
//   "flood N"                 N more connections, each greeted: "held K" for those that stay;
//   "unread N"                N ready requests in one write, never reading the replies: "sent";
//   "tally N"                 reads N replies: "tally K in order" (K received, numbered in turn);
//   "owns"                    asks whether the masks are the daemon's own: "reply 0" or "reply 1";
//   "reconnect"               a new connection in place of this one: "connected" or "refused";
//   "quit".

#include "ProtocolClient.h"

#include <iostream>
#include <list>
#include <optional>
#include <sstream>
#include <string>

using namespace tavlin::PowerProtocol;
using tavlin::testing::ProtocolClient;

namespace {

bool frameOf(ProtocolClient& client, const std::string& item, std::string& out)
{
    if (item == "hello")
        out += encode(Hello{});
    else if (item == "ready")
        out += client.encodeRequest(Selector::ready);
    else if (item == "off" || item == "on")
        out += client.encodeRequest(Selector::setSleepDisabled, item == "off");
    else if (item == "garbage")
        out += std::string("\x00\x00\x00\x02\x09\x09", 6);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "--raw"))
        return 2;
    const bool raw = argc == 3;
    std::optional<ProtocolClient> client;
    const auto open = [&] {
        client.emplace();
        if (!client->connect(argv[1])) {
            std::cout << "unreachable" << std::endl;
            return false;
        }
        Message first;
        if (raw ? !(client->receive(first) && std::holds_alternative<Hello>(first)) : !client->greet()) {
            std::cout << "refused" << std::endl;
            return false;
        }
        std::cout << "connected" << std::endl;
        return true;
    };
    if (!open())
        return 3;

    std::list<ProtocolClient> held;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit")
            return 0;
        if (command == "reconnect") {
            client.reset();
            open();
            continue;
        }
        if (command == "tally") {
            int count = 0;
            words >> count;
            const std::uint32_t first = client->lastNumber() - static_cast<std::uint32_t>(count) + 1;
            int received = 0;
            bool ordered = true;
            for (int i = 0; i < count; ++i) {
                Message m;
                if (!client->receive(m) || !std::holds_alternative<Reply>(m))
                    break;
                ordered = ordered && std::get<Reply>(m).number == first + static_cast<std::uint32_t>(i);
                ++received;
            }
            std::cout << "tally " << received << (ordered ? " in order" : " out of order") << std::endl;
            continue;
        }
        if (command == "batch") {
            std::string frames;
            for (std::string item; words >> item;) {
                if (!frameOf(*client, item, frames))
                    return 2;
            }
            std::cout << (client->send(frames) ? "sent" : "closed") << std::endl;
            continue;
        }
        if (command == "unread") {
            int count = 0;
            words >> count;
            std::string frames;
            for (int i = 0; i < count; ++i)
                frames += client->encodeRequest(Selector::ready);
            std::cout << (client->send(frames) ? "sent" : "closed") << std::endl;
            continue;
        }
        if (command == "replies") {
            int count = 0;
            words >> count;
            std::string text = "replies";
            for (int i = 0; i < count; ++i) {
                Message m;
                if (!client->receive(m) || !std::holds_alternative<Reply>(m)) {
                    text += ", closed";
                    break;
                }
                const auto& reply = std::get<Reply>(m);
                text += " " + std::to_string(reply.number) + ":" + std::to_string(reply.value);
            }
            std::cout << text << std::endl;
            continue;
        }
        if (command == "read") {
            Message m;
            std::cout << (client->receive(m) ? "message" : "closed") << std::endl;
            continue;
        }
        if (command == "flood") {
            int count = 0;
            words >> count;
            for (int i = 0; i < count; ++i) {
                held.emplace_back();
                if (!held.back().connect(argv[1]) || !held.back().greet())
                    held.pop_back();
            }
            // A connection the daemon let in and then closed is not held either.
            int alive = 0;
            for (ProtocolClient& c : held)
                alive += c.request(Selector::ready).has_value() ? 1 : 0;
            std::cout << "held " << alive << std::endl;
            continue;
        }
        std::optional<Reply> reply;
        if (command == "garbage") {
            client->send(std::string("\x00\x00\x00\x02\x09\x09", 6));
            Message m;
            if (client->receive(m))
                reply = std::get_if<Reply>(&m) ? std::optional<Reply>(std::get<Reply>(m)) : std::nullopt;
        } else if (command == "off" || command == "on") {
            reply = client->request(Selector::setSleepDisabled, command == "off");
        } else if (command == "ready") {
            reply = client->request(Selector::ready);
        } else if (command == "owns") {
            reply = client->request(Selector::ownsMasks);
        } else {
            continue;
        }
        if (!reply) {
            std::cout << "closed" << std::endl;
            return 4;
        }
        std::cout << (reply->number == client->lastNumber() ? "" : "mismatch ") << "reply " << reply->value << std::endl;
    }
    return 0;
}
