/*
 * Pins the names derived from an identity and the bytes of the daemon's protocol, which both ends
 * must agree on. Bytes are fed to a decoder, which is then asked for messages until it needs more.
 * The expected and the broken frames are built by hand and not with encode(), so an error shared
 * by encoder and decoder would still show.
 */
#include "ipc/PowerIdentity.h"
#include "ipc/PowerProtocol.h"

#include <gtest/gtest.h>

using namespace tavlin;
using namespace tavlin::PowerProtocol;

TEST(PowerIdentity, DerivedNames)
{
    const PowerIdentity identity{"abc", "T"};
    EXPECT_EQ(identity.requirement("abc"),
              "identifier \"abc\" and anchor apple generic and certificate leaf[subject.OU] = \"T\" "
              "and certificate leaf[field.1.2.840.113635.100.6.1.13] exists");
    EXPECT_EQ(identity.service(), "abc.power");
    EXPECT_EQ(identity.daemonPlist(), "abc.power.plist");
    const PowerIdentity other{"org.example", "T"};
    EXPECT_EQ(other.service(), "org.example.power");
    EXPECT_EQ(other.recordPath(), "/var/lib/tavlin/org.example.power.session");
    EXPECT_EQ(other.socketPath(), "/run/org.example.power.sock");
    EXPECT_EQ(PowerIdentity::build().client, "app.tavlin");
    EXPECT_EQ(PowerIdentity::build().team, "TAVLIN0000");
}

namespace {

std::string frame(const std::string& payload)
{
    // The length takes four bytes, highest first, and does not count itself. Only the last byte is
    // filled in, so a payload may have at most 255 bytes.
    std::string out(4, '\0');
    out[3] = static_cast<char>(payload.size());
    return out + payload;
}

std::string number(std::uint32_t n)
{
    // Highest byte first: 7 becomes 00 00 00 07.
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

} // namespace

TEST(PowerProtocol, RoundTripAcrossSplitDelivery)
{
    const std::vector<Message> messages{
        Hello{}, Request{7, Selector::setSleepDisabled, true}, Request{8, Selector::setSleepDisabled, false},
        Request{0xFFFFFFFF, Selector::ready, false}, Request{9, Selector::ownsMasks, false}, Reply{7, true}, Reply{8, false},
    };
    std::string stream;
    for (const Message& m : messages)
        stream += encode(m);
    // One byte at a time: every message comes out whole, in order.
    Decoder decoder;
    std::vector<Message> decoded;
    for (char byte : stream) {
        decoder.feed(&byte, 1);
        Message m;
        while (decoder.next(m) == Decoder::Status::message)
            decoded.push_back(m);
    }
    EXPECT_EQ(decoded, messages);
    // The payload is the kind, the number, the selector's length, the selector and the argument: 1
    // + 4 + 1 + 23 + 1 = 30 bytes, where 0x17 is 23.
    EXPECT_EQ(encode(Request{7, Selector::setSleepDisabled, true}),
              frame("\x02" + number(7) + "\x17" + "setSleepDisabled:reply:" + "\x01"));
}

TEST(PowerProtocol, MalformedFramesAreFinal)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Literals with zero bytes need an explicit count, or the string would end at the first zero.
    // The oversized frame brings all the 65 bytes it announces, so its size alone is at fault; the
    // huge one must fail on its length without waiting for a payload.
    const Case cases[] = {
        {"zero length", std::string(4, '\0')},
        {"oversized", std::string("\x00\x00\x00\x41", 4) + std::string(65, '\x01')},
        {"huge length", std::string("\x7f\xff\xff\xff", 4)},
        {"unknown kind", frame("\x09")},
        {"other protocol", frame("\x01TavlinPowerProtocol1")},
        {"unknown selector", frame("\x02" + number(1) + "\x05" + "hello")},
        {"ready with an argument", frame("\x02" + number(1) + "\x0f" + "readyWithReply:" + "\x01")},
        {"set without its argument", frame("\x02" + number(1) + "\x17" + "setSleepDisabled:reply:")},
        {"bool out of range", frame("\x02" + number(1) + "\x17" + "setSleepDisabled:reply:" + "\x02")},
        {"negative bool", frame("\x02" + number(1) + "\x17" + "setSleepDisabled:reply:" + "\xff")},
        {"selector length past the end", frame("\x02" + number(1) + "\x30" + "readyWithReply:")},
        {"reply too long", frame("\x03" + number(1) + std::string("\x01\x00", 2))},
    };
    for (const Case& c : cases) {
        Decoder decoder;
        decoder.feed(c.bytes);
        Message m;
        EXPECT_EQ(decoder.next(m), Decoder::Status::malformed) << c.name;
        // A sound frame after a broken one must not revive the decoder, since the place where the
        // next frame begins is no longer known.
        decoder.feed(encode(Hello{}));
        EXPECT_EQ(decoder.next(m), Decoder::Status::malformed) << c.name << ": stays failed";
    }
    Decoder partial;
    // Half a length field is not an error yet, only too little to judge.
    partial.feed(std::string("\x00\x00", 2));
    Message m;
    EXPECT_EQ(partial.next(m), Decoder::Status::needMore);
}
