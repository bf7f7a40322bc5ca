/*
 * Turns messages into length-prefixed frames and a received byte stream back into messages. Bytes
 * given to the decoder gather in its buffer, and one call of next takes at most one frame from it,
 * so a caller repeats next until it reports something other than a message. Payloads must match a
 * known form exactly, with no bytes left over. The first malformed frame ends decoding for good,
 * since the failed state is not reset.
 */
#include "ipc/PowerProtocol.h"

namespace tavlin::PowerProtocol {

namespace {

enum Kind : unsigned char { helloKind = 1, requestKind = 2, replyKind = 3 };

void putNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must have checked that four bytes are there; later ones are ignored.
std::uint32_t getNumber(std::string_view bytes)
{
    std::uint32_t value = 0;
    // Goes through unsigned char because a plain char of 0x80 or more may be negative, and its
    // sign extension would overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

char putBool(bool value) { return static_cast<char>(static_cast<signed char>(value ? 1 : 0)); }

// Only 0 and 1 are Booleans on this wire.
bool getBool(char byte, bool& value)
{
    const auto c = static_cast<signed char>(byte);
    if (c != 0 && c != 1)
        return false;
    value = c == 1;
    return true;
}

std::string_view selectorName(Selector selector)
{
    switch (selector) {
    case Selector::ready:
        return readySelector;
    case Selector::setSleepDisabled:
        return setSleepDisabledSelector;
    case Selector::ownsMasks:
        return ownsMasksSelector;
    }
    return readySelector;
}

} // namespace

std::string encode(const Message& message)
{
    std::string payload;
    if (std::holds_alternative<Hello>(message)) {
        payload.push_back(static_cast<char>(helloKind));
        payload += wireName;
    } else if (const auto* request = std::get_if<Request>(&message)) {
        payload.push_back(static_cast<char>(requestKind));
        putNumber(payload, request->number);
        const std::string_view name = selectorName(request->selector);
        // One byte holds the length, so a selector name can have at most 255 characters.
        payload.push_back(static_cast<char>(name.size()));
        payload += name;
        if (request->selector == Selector::setSleepDisabled)
            payload.push_back(putBool(request->disabled));
    } else {
        const auto& reply = std::get<Reply>(message);
        payload.push_back(static_cast<char>(replyKind));
        putNumber(payload, reply.number);
        payload.push_back(putBool(reply.value));
    }
    std::string frame;
    // The payload is complete here, so its size is known: a reply has 1 + 4 + 1 = 6 bytes, which
    // makes a frame of 10.
    putNumber(frame, static_cast<std::uint32_t>(payload.size()));
    return frame + payload;
}

bool decodePayload(std::string_view payload, Message& out)
{
    if (payload.empty())
        return false;
    const auto kind = static_cast<unsigned char>(payload[0]);
    const std::string_view body = payload.substr(1);
    switch (kind) {
    case helloKind:
        if (body != wireName)
            return false;
        out = Hello{};
        return true;
    case requestKind: {
        // Four number bytes and the selector length must be present before either is read.
        if (body.size() < 5)
            return false;
        Request request;
        request.number = getNumber(body);
        const auto length = static_cast<unsigned char>(body[4]);
        const std::string_view rest = body.substr(5);
        if (rest.size() < length)
            return false;
        const std::string_view name = rest.substr(0, length);
        const std::string_view arguments = rest.substr(length);
        // The argument size is part of the match, so a known selector with missing or extra bytes
        // is refused like an unknown one.
        if (name == readySelector && arguments.empty()) {
            request.selector = Selector::ready;
        } else if (name == ownsMasksSelector && arguments.empty()) {
            request.selector = Selector::ownsMasks;
        } else if (name == setSleepDisabledSelector && arguments.size() == 1) {
            request.selector = Selector::setSleepDisabled;
            if (!getBool(arguments[0], request.disabled))
                return false;
        } else {
            return false;
        }
        out = request;
        return true;
    }
    case replyKind: {
        if (body.size() != 5)
            return false;
        Reply reply;
        reply.number = getNumber(body);
        if (!getBool(body[4], reply.value))
            return false;
        out = reply;
        return true;
    }
    default:
        return false;
    }
}

Decoder::Status Decoder::next(Message& out)
{
    if (failed_)
        return Status::malformed;
    const std::string_view pending = std::string_view(buffer_).substr(offset_);
    if (pending.size() < 4)
        return Status::needMore;
    const std::uint32_t length = getNumber(pending);
    // Checked before waiting for the payload, so an oversized length is refused on its four bytes
    // alone. Zero is refused because a payload needs its kind byte.
    if (length == 0 || length > maxFrameSize) {
        failed_ = true;
        return Status::malformed;
    }
    // With a length of 6, nine pending bytes still wait and ten are enough; the offset stays put,
    // so the next call reads the prefix again.
    if (pending.size() < 4 + length)
        return Status::needMore;
    if (!decodePayload(pending.substr(4, length), out)) {
        failed_ = true;
        return Status::malformed;
    }
    offset_ += 4 + length;
    // Drop consumed bytes now and then so the buffer stays small on a long connection.
    if (offset_ > 4096 || offset_ == buffer_.size()) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    return Status::message;
}

} // namespace tavlin::PowerProtocol
