// Cuts arbitrary bytes into peer-session frames, in pieces of varying size,
// and reads every frame with every payload parser: no input may read out of
// range, and what a parser accepts must encode back to the same payload.
#include "net/PeerFrame.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
using platform::PeerFrameType;
using platform::PeerRawFrame;

// The payload of a frame the encoder made.
std::vector<std::uint8_t> payloadOf(const std::vector<std::uint8_t>& frame)
{
    if (frame.size() < platform::kPeerFrameHeader + 1)
        std::abort();
    return std::vector<std::uint8_t>(frame.begin() + platform::kPeerFrameHeader + 1, frame.end());
}

template <class Parsed>
void sameBack(const std::vector<std::uint8_t>& payload, const std::vector<std::uint8_t>& encoded, const Parsed&)
{
    if (payloadOf(encoded) != payload)
        std::abort();
}

void readAll(const PeerRawFrame& f)
{
    const std::vector<std::uint8_t>& p = f.payload;
    // The head reads the first six bytes whatever follows them.
    if (platform::parsePeerGreetingHead(p).has_value() != (p.size() >= 6))
        std::abort();
    if (auto v = platform::parsePeerEnumQuery(p))
        sameBack(p, platform::encodePeerFrame(*v), *v);
    if (auto v = platform::parsePeerEnumReply(p))
        sameBack(p, platform::encodePeerFrame(*v), *v);
    if (auto v = platform::parsePeerHello(p))
    {
        if (v->name.size() > platform::kPeerMaxNameBytes || !platform::isValidUtf8(v->name))
            std::abort();
        sameBack(p, platform::encodePeerFrame(*v), *v);
    }
    if (auto v = platform::parsePeerWelcome(p))
    {
        if (v->yourId == 0 || v->hostId == 0 || v->players.size() > platform::kPeerMaxPlayers)
            std::abort();
        sameBack(p, platform::encodePeerFrame(*v), *v);
    }
    if (auto v = platform::parsePeerReject(p))
        sameBack(p, platform::encodePeerFrame(*v), *v);
    if (auto v = platform::parsePeerData(p))
        sameBack(p, platform::encodePeerFrame(*v), *v);
    if (auto v = platform::parsePeerJoined(p))
        sameBack(p, platform::encodePeerJoined(*v), *v);
    if (auto v = platform::parsePeerLeft(p))
        sameBack(p, platform::encodePeerFrame(*v), *v);
    platform::parsePeerEmpty(p);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::PeerFrameReader reader;
    std::size_t at = 0;
    std::size_t piece = 1;
    PeerRawFrame frame;
    while (at < size && !reader.broken())
    {
        const std::size_t n = piece < size - at ? piece : size - at;
        reader.append(data + at, n);
        at += n;
        piece = piece * 7 % 97 + 1;
        for (;;)
        {
            const platform::PeerFrameReader::Status s = reader.next(frame);
            if (s == platform::PeerFrameReader::Status::Frame)
            {
                if (frame.payload.size() + 1 > platform::kPeerMaxFrameBody)
                    std::abort();
                readAll(frame);
                continue;
            }
            if (s == platform::PeerFrameReader::Status::Empty)
                continue;
            break;
        }
    }
    return 0;
}
