// Drives whole connections through the daemon's real listener, queue and service logic: clients
// connect, write frames whole or in pieces, pipeline, close early and leave replies unread,
// while the sleep switch fails now and then. Whatever they do, the daemon must not fault, and
// sleep may be off only while a record says so; once every client is gone, nothing is owned.

#include "Listener.h"
#include "SdEventQueue.h"

#include "daemon/PowerService.h"
#include "ipc/PowerProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tavlin;
using namespace tavlin::PowerProtocol;

namespace {

constexpr std::uint32_t console = 1000;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

struct Machine {
    bool flag = false; // sleep switched off system-wide
    bool switchWorks = true;
};

struct Peer {
    int fd = -1;
    std::string pending; // bytes not yet written
    std::uint32_t number = 0;
};

// One directory for the record of every run, removed when the fuzzer ends.
struct RecordDirectory {
    std::string path;
    RecordDirectory()
    {
        char name[] = "/tmp/tavlin-fuzz-XXXXXX";
        path = mkdtemp(name);
    }
    ~RecordDirectory() { std::filesystem::remove_all(path); }
};

const std::string& recordDirectory()
{
    static const RecordDirectory directory;
    return directory.path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const std::string recordPath = recordDirectory() + "/state/record";
    std::filesystem::remove_all(recordDirectory() + "/state");

    sd_event* event = nullptr;
    if (sd_event_new(&event) < 0)
        return 0;
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract address of this process: nothing to clean up.
    const std::string name = "tavlin-fuzz-" + std::to_string(getpid());
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listening, 64) != 0)
        std::abort();

    Machine machine;
    std::vector<Peer> peers;
    std::deque<std::uint32_t> connecting; // the uid of each connection not yet accepted
    {
        SdEventQueue queue(event);
        PowerService::Environment env;
        env.authorize = [](std::uint32_t uid) { return uid == console; };
        env.disableSleep = [&machine]() -> std::optional<OwnMasks> {
            if (!machine.switchWorks)
                return std::nullopt;
            const bool had = machine.flag;
            machine.flag = true;
            return had ? OwnMasks{} : OwnMasks::everything();
        };
        env.enableSleep = [&machine](const OwnMasks& masks) {
            if (!machine.switchWorks)
                return false;
            if (!masks.empty())
                machine.flag = false;
            return true;
        };
        env.sleepDisabled = [&machine] { return std::optional<bool>(machine.flag); };
        env.record = SessionRecord(recordPath);
        env.bootID = [] { return std::string("boot"); };
        env.isRoot = [] { return true; };
        env.idleExit = std::nullopt;
        env.exit = [] {};
        env.isCurrent = [] { return true; };
        const auto service = PowerService::create(std::move(env), queue);
        const SessionRecord record(recordPath);

        const auto peerCheck = [&connecting](int) {
            Listener::Peer verdict;
            if (connecting.empty()) {
                verdict.refusal = "no peer credentials";
                return verdict;
            }
            verdict.uid = connecting.front();
            connecting.pop_front();
            return verdict;
        };
        Listener::Limits limits;
        limits.perUser = 4;
        Listener listener(event, service, peerCheck, limits);
        check(listener.listen(listening));

        const auto turn = [&](int turns) {
            for (int i = 0; i < turns; ++i)
                sd_event_run(event, 0);
            // Sleep off is always covered by a record, so that a crash now would give it back.
            check(!machine.flag || record.load().has_value());
        };

        while (in.more()) {
            const std::uint8_t op = in.next();
            Peer* peer = peers.empty() ? nullptr : &peers[in.next() % peers.size()];
            switch (op % 8) {
            case 0: { // connect, as the console user or someone else
                if (peers.size() >= 8)
                    break;
                Peer fresh;
                fresh.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (::connect(fresh.fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
                    ::close(fresh.fd);
                    break;
                }
                connecting.push_back(in.next() % 4 == 0 ? console + 1 : console);
                peers.push_back(fresh);
                break;
            }
            case 1: // queue frames to write
                if (peer) {
                    const std::uint8_t kind = in.next();
                    const int count = 1 + (kind >> 4);
                    for (int i = 0; i < count; ++i) {
                        switch (kind % 6) {
                        case 0: peer->pending += encode(Hello{}); break;
                        case 1: peer->pending += encode(Request{++peer->number, Selector::ready, false}); break;
                        case 2: peer->pending += encode(Request{++peer->number, Selector::setSleepDisabled, true}); break;
                        case 3: peer->pending += encode(Request{++peer->number, Selector::setSleepDisabled, false}); break;
                        case 4: peer->pending += encode(Request{++peer->number, Selector::ownsMasks, false}); break;
                        default: peer->pending += static_cast<char>(in.next()); break;
                        }
                    }
                }
                break;
            case 2: // write some of what is queued, perhaps a part of a frame
                if (peer && peer->fd >= 0 && !peer->pending.empty()) {
                    const std::size_t want = std::min<std::size_t>(peer->pending.size(), 1 + in.next());
                    const ssize_t sent = ::send(peer->fd, peer->pending.data(), want, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent > 0)
                        peer->pending.erase(0, static_cast<std::size_t>(sent));
                }
                break;
            case 3: // close early, replies unread
                if (peer && peer->fd >= 0) {
                    ::close(peer->fd);
                    peer->fd = -1;
                }
                break;
            case 4: // read what has come
                if (peer && peer->fd >= 0) {
                    char buffer[512];
                    while (::recv(peer->fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                    }
                }
                break;
            case 5:
                machine.switchWorks = !machine.switchWorks;
                break;
            case 6: // a half close: the daemon reads the end of the stream
                if (peer && peer->fd >= 0)
                    ::shutdown(peer->fd, SHUT_WR);
                break;
            default:
                turn(1 + in.next() % 8);
                break;
            }
        }

        // Everyone leaves; the switch works again.
        for (Peer& p : peers) {
            if (p.fd >= 0)
                ::close(p.fd);
        }
        machine.switchWorks = true;
        for (int i = 0; i < 64 && (listener.connections() > 0 || sd_event_run(event, 0) > 0); ++i)
            turn(1);
        turn(8);
        check(listener.connections() == 0);
        check(service->openConnections().empty());
        check(!service->owner());
    }
    ::close(listening);
    sd_event_unref(event);
    return 0;
}
