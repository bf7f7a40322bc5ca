#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavlin::PowerProtocol {

// Both ends open with a hello naming the protocol, so that a mismatched build is refused
// instead of misread.
inline constexpr std::string_view wireName = "TavlinPowerProtocol2";
inline constexpr std::string_view readySelector = "readyWithReply:";
inline constexpr std::string_view setSleepDisabledSelector = "setSleepDisabled:reply:";
// Whether the runtime masks of the sleep targets are all the daemon's own. A daemon that does
// not know it closes the connection, which the asker takes as "not known".
inline constexpr std::string_view ownsMasksSelector = "ownsMasksWithReply:";

// Payload bytes of one frame at most; the largest real frame is well below this.
inline constexpr std::size_t maxFrameSize = 64;

enum class Selector { ready, setSleepDisabled, ownsMasks };

struct Hello {
    friend bool operator==(const Hello&, const Hello&) = default;
};

struct Request {
    std::uint32_t number = 0;
    Selector selector = Selector::ready;
    bool disabled = false; // the argument of setSleepDisabled; unused by ready
    friend bool operator==(const Request&, const Request&) = default;
};

struct Reply {
    std::uint32_t number = 0;
    bool value = false;
    friend bool operator==(const Reply&, const Reply&) = default;
};

using Message = std::variant<Hello, Request, Reply>;

// A frame: the payload length as four bytes, most significant first, then the payload.
// Payload: one kind byte (1 hello, 2 request, 3 reply), then
//   hello:   the wire name;
//   request: number (4 bytes), selector length (1 byte), selector, and for
//            setSleepDisabled the Bool as a signed char (0 or 1);
//   reply:   number (4 bytes), the Bool as a signed char (0 or 1).
std::string encode(const Message& message);

// Splits a byte stream into messages. Anything malformed, unknown or oversized is final:
// the decoder stays failed and the connection is to be closed.
class Decoder {
public:
    enum class Status { needMore, message, malformed };

    void feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    void feed(std::string_view data) { feed(data.data(), data.size()); }
    Status next(Message& out);

private:
    std::string buffer_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

// Decodes one payload (without its length prefix); false when it is not a valid message.
bool decodePayload(std::string_view payload, Message& out);

} // namespace tavlin::PowerProtocol
