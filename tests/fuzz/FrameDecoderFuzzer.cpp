#include "ipc/PowerProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tavlin::PowerProtocol;

// Feeds the bytes in two pieces, as a socket might deliver them, and checks that every message
// the decoder accepts encodes back to the very bytes it came from.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    Decoder decoder;
    decoder.feed(bytes, split);
    std::size_t consumed = 0;
    Message message;
    bool fedRest = false;
    for (;;) {
        const auto status = decoder.next(message);
        if (status == Decoder::Status::message) {
            const std::string frame = encode(message);
            if (frame.size() > 4 + maxFrameSize)
                std::abort();
            if (consumed + frame.size() > size || frame.compare(0, frame.size(), bytes + consumed, frame.size()) != 0)
                std::abort();
            consumed += frame.size();
            continue;
        }
        if (status == Decoder::Status::malformed) {
            if (decoder.next(message) != Decoder::Status::malformed)
                std::abort(); // failure is final
            break;
        }
        if (fedRest)
            break;
        decoder.feed(bytes + split, size - split);
        fedRest = true;
    }
    return 0;
}
