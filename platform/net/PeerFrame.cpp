/*
 * Turns peer messages into length-prefixed byte frames and back. Encoders fill a Writer field by
 * field and wrap the result with a length and a type byte; on the receiving side PeerFrameReader
 * cuts the byte stream into raw frames, whose payloads go to the parser for their type. Writer and
 * Reader must agree on field order, widths and string limits, so a change to one message has to be
 * made in both its encoder and its parser. Parsers return nothing for a malformed payload. The
 * UTF-8 helpers at the end also back the string check in Reader.
 */
#include "net/PeerFrame.h"

#include <set>

namespace platform
{

namespace
{
// Builds a payload with integers in little-endian order whatever the machine: 0x1234 is stored as
// 34 12.
class Writer
{
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void guid(const PeerGuid& g) { m_bytes.insert(m_bytes.end(), g.begin(), g.end()); }
    void key(const PeerRejoinKey& k) { m_bytes.insert(m_bytes.end(), k.begin(), k.end()); }
    // A string cut to the limit it is read back with.
    void str(const std::string& s, std::size_t limit)
    {
        // The byte count goes first as 16 bits and no terminator follows, so limits must fit in 16
        // bits.
        const std::size_t n = s.size() < limit ? s.size() : limit;
        u16(static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(s[i]));
    }
    // Writes no length, so this has to be the last field; the end of the frame marks its end.
    void rest(const std::string& s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Walks a payload from front to back, checking the bytes left before each read. A failed read
// returns false and also clears m_ok for good, so done() stays false afterwards. Parsers chain the
// reads with &&, which fixes their order and stops at the first failure.
class Reader
{
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    bool u8(std::uint8_t& v)
    {
        if (m_pos + 1 > m_bytes.size())
            return fail();
        v = m_bytes[m_pos++];
        return true;
    }
    bool u16(std::uint16_t& v)
    {
        if (m_pos + 2 > m_bytes.size())
            return fail();
        v = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint16_t lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi))
            return fail();
        v = static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16);
        return true;
    }
    template <std::size_t N>
    bool fixed(std::array<std::uint8_t, N>& out)
    {
        if (m_pos + N > m_bytes.size())
            return fail();
        for (auto& b : out)
            b = m_bytes[m_pos++];
        return true;
    }
    bool guid(PeerGuid& g) { return fixed(g); }
    bool key(PeerRejoinKey& k) { return fixed(k); }
    bool str(std::string& s, std::size_t limit)
    {
        std::uint16_t n = 0;
        // The announced length is held against both the field's limit and the bytes really present
        // before anything is copied.
        if (!u16(n) || n > limit || m_pos + n > m_bytes.size())
            return fail();
        s.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
        m_pos += n;
        // Text that fits but is not valid UTF-8 fails the read too, so a parsed string can be used
        // as UTF-8.
        return isValidUtf8(s) || fail();
    }
    void rest(std::string& s)
    {
        s.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), m_bytes.size() - m_pos);
        m_pos = m_bytes.size();
    }
    // Every byte used and nothing failed.
    bool done() const { return m_ok && m_pos == m_bytes.size(); }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }
    // A reference, not a copy: the payload must outlive the Reader.
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

std::vector<std::uint8_t> frame(PeerFrameType type, Writer& w) { return encodePeerFrame(type, w.bytes()); }

// Shared by the Welcome and Joined frames; the field order must match readPlayer.
void writePlayer(Writer& w, const PeerPlayerInfo& p)
{
    w.u32(p.id);
    w.str(p.name, kPeerMaxNameBytes);
    w.str(p.address, kPeerMaxAddressBytes);
    w.u16(p.port);
    w.key(p.rejoinDigest);
}

// An id of 0 is refused, so no parsed player record carries it.
bool readPlayer(Reader& r, PeerPlayerInfo& p)
{
    return r.u32(p.id) && p.id != 0 && r.str(p.name, kPeerMaxNameBytes) && r.str(p.address, kPeerMaxAddressBytes) &&
           r.u16(p.port) && r.key(p.rejoinDigest);
}
} // namespace

// ----- reader -----

void PeerFrameReader::append(const std::uint8_t* data, std::size_t size)
{
    // After an oversized frame the stream cannot be realigned, so further bytes are ignored.
    if (m_broken || size == 0)
        return;
    // Drop what was taken before the buffer grows again.
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2)
    {
        // Erasing waits until at least half the buffer has been taken, so the bytes moved do not
        // outnumber those dropped: with 600 of 1000 taken, 400 are moved.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

// Takes at most one frame per call, so callers repeat it until it asks for more. A partial frame
// is left untouched, header included, and is examined afresh next time. The output is written only
// for Status::Frame.
PeerFrameReader::Status PeerFrameReader::next(PeerRawFrame& out)
{
    if (m_broken)
        return Status::Oversize;
    if (buffered() < kPeerFrameHeader)
        return Status::NeedMore;
    const std::uint8_t* p = m_buffer.data() + m_offset;
    // Widening each byte before the shift keeps the top one out of the sign bit of an int.
    const std::uint32_t length = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                 (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    // Tested before waiting for the body, so a huge announced length is refused from the header
    // alone and is not buffered.
    if (length > kPeerMaxFrameBody)
    {
        m_broken = true;
        m_buffer.clear();
        m_offset = 0;
        return Status::Oversize;
    }
    if (buffered() < kPeerFrameHeader + length)
        return Status::NeedMore;
    // The header is consumed even when the length is 0, so the call after Status::Empty goes on
    // with the following frame.
    m_offset += kPeerFrameHeader;
    if (length == 0)
        return Status::Empty;
    out.type = m_buffer[m_offset];
    // The length counts the type byte: with length 5, one byte is the type and four are the
    // payload.
    out.payload.assign(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset + 1),
                       m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset + length));
    m_offset += length;
    if (m_offset == m_buffer.size())
    {
        m_buffer.clear();
        m_offset = 0;
    }
    return Status::Frame;
}

// ----- encoders -----

std::vector<std::uint8_t> encodePeerFrame(PeerFrameType type, const std::vector<std::uint8_t>& payload)
{
    // One is added for the type byte. A payload of 3 bytes is sent as 04 00 00 00, the type, then
    // the payload.
    const std::uint32_t length = static_cast<std::uint32_t>(payload.size() + 1);
    std::vector<std::uint8_t> out;
    out.reserve(kPeerFrameHeader + length);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    out.push_back(static_cast<std::uint8_t>(type));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<std::uint8_t> encodePeerFrame(const PeerEnumQuery& q)
{
    // Magic and version come first here, as in the Hello frame, so parsePeerGreetingHead can read
    // the start of either.
    Writer w;
    w.u32(q.magic);
    w.u16(q.version);
    w.guid(q.application);
    return frame(PeerFrameType::EnumQuery, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerEnumReply& r)
{
    Writer w;
    w.guid(r.instance);
    w.str(r.sessionName, kPeerMaxSessionNameBytes);
    return frame(PeerFrameType::EnumReply, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerHello& h)
{
    Writer w;
    w.u32(h.magic);
    w.u16(h.version);
    w.guid(h.application);
    w.str(h.name, kPeerMaxNameBytes);
    w.u16(h.listenPort);
    w.u32(h.rejoinId);
    w.key(h.rejoinKey);
    return frame(PeerFrameType::Hello, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerWelcome& m)
{
    Writer w;
    w.guid(m.instance);
    w.u32(m.yourId);
    w.u32(m.hostId);
    // The count tells the parser how many player records follow; each has a variable length
    // because of its strings.
    w.u16(static_cast<std::uint16_t>(m.players.size()));
    for (const PeerPlayerInfo& p : m.players)
        writePlayer(w, p);
    return frame(PeerFrameType::Welcome, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerReject& r)
{
    Writer w;
    w.str(r.reason, kPeerMaxReasonBytes);
    return frame(PeerFrameType::Reject, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerData& d)
{
    Writer w;
    w.u32(d.from);
    w.u32(d.to);
    w.rest(d.bytes);
    return frame(PeerFrameType::Data, w);
}

std::vector<std::uint8_t> encodePeerJoined(const PeerPlayerInfo& p)
{
    Writer w;
    writePlayer(w, p);
    return frame(PeerFrameType::Joined, w);
}

std::vector<std::uint8_t> encodePeerFrame(const PeerLeft& l)
{
    Writer w;
    w.u32(l.id);
    return frame(PeerFrameType::Left, w);
}

// ----- parsers -----

std::optional<PeerGreetingHead> parsePeerGreetingHead(const std::vector<std::uint8_t>& payload)
{
    // Bytes after the version are allowed, unlike in the full parsers, so the version can be read
    // even when the rest has another layout. The values are returned without being judged.
    Reader r(payload);
    PeerGreetingHead head;
    if (!(r.u32(head.magic) && r.u16(head.version)))
        return std::nullopt;
    return head;
}

std::optional<PeerEnumQuery> parsePeerEnumQuery(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerEnumQuery q;
    // Requiring done() refuses trailing bytes as well as short payloads. Whether magic, version
    // and application match is left to the caller.
    if (!(r.u32(q.magic) && r.u16(q.version) && r.guid(q.application)) || !r.done())
        return std::nullopt;
    return q;
}

std::optional<PeerEnumReply> parsePeerEnumReply(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerEnumReply m;
    if (!(r.guid(m.instance) && r.str(m.sessionName, kPeerMaxSessionNameBytes)) || !r.done())
        return std::nullopt;
    return m;
}

std::optional<PeerHello> parsePeerHello(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerHello h;
    if (!(r.u32(h.magic) && r.u16(h.version) && r.guid(h.application) && r.str(h.name, kPeerMaxNameBytes) &&
          r.u16(h.listenPort) && r.u32(h.rejoinId) && r.key(h.rejoinKey)) ||
        !r.done())
        return std::nullopt;
    return h;
}

std::optional<PeerWelcome> parsePeerWelcome(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerWelcome m;
    std::uint16_t count = 0;
    if (!(r.guid(m.instance) && r.u32(m.yourId) && r.u32(m.hostId) && r.u16(count)))
        return std::nullopt;
    // The receiver and the host must have different, non-zero ids. The count is bounded before any
    // player is read, which also limits the loop.
    if (m.yourId == 0 || m.hostId == 0 || m.yourId == m.hostId || count > kPeerMaxPlayers)
        return std::nullopt;
    // Starting with the receiver's own id refuses a list that names the receiver, along with
    // duplicates. With yourId 2 and hostId 1, players 1 and 3 pass, 1 and 2 fail, and 3 alone
    // fails because the host is missing. An empty list fails for that last reason too.
    std::set<std::uint32_t> seen{m.yourId};
    bool hostListed = false;
    for (unsigned i = 0; i < count; ++i)
    {
        PeerPlayerInfo p;
        if (!readPlayer(r, p) || !seen.insert(p.id).second)
            return std::nullopt;
        hostListed = hostListed || p.id == m.hostId;
        m.players.push_back(std::move(p));
    }
    if (!r.done() || !hostListed)
        return std::nullopt;
    return m;
}

std::optional<PeerReject> parsePeerReject(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerReject m;
    if (!r.str(m.reason, kPeerMaxReasonBytes) || !r.done())
        return std::nullopt;
    return m;
}

std::optional<PeerData> parsePeerData(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerData d;
    if (!(r.u32(d.from) && r.u32(d.to)))
        return std::nullopt;
    // The remaining bytes are taken as they are, without a UTF-8 check, and may be empty.
    r.rest(d.bytes);
    if (!r.done())
        return std::nullopt;
    return d;
}

std::optional<PeerPlayerInfo> parsePeerJoined(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerPlayerInfo p;
    if (!readPlayer(r, p) || !r.done())
        return std::nullopt;
    return p;
}

std::optional<PeerLeft> parsePeerLeft(const std::vector<std::uint8_t>& payload)
{
    Reader r(payload);
    PeerLeft m;
    // As in player records, 0 is not accepted as an id.
    if (!r.u32(m.id) || m.id == 0 || !r.done())
        return std::nullopt;
    return m;
}

bool parsePeerEmpty(const std::vector<std::uint8_t>& payload) { return payload.empty(); }

// ----- text -----

namespace
{
// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t sequenceLength(const std::string& text, std::size_t i)
{
    // Bytes are read as unsigned, since a plain char may be negative and would fail the range
    // tests below. The index must lie inside the text.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80)
        return 1;
    // C0 and C1 could start only overlong forms and F5 upwards only values past the Unicode range,
    // so neither is a lead byte here. The lead's low bits begin the code point.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return n;
}
} // namespace

bool isValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t n = sequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Copies valid sequences whole and puts one '?' for each byte where none starts, then tries again
// at the next byte: 61 FF 62 becomes "a?b". The result is valid UTF-8 of at most maxBytes bytes.
std::string cleanUtf8(const std::string& text, std::size_t maxBytes)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t n = sequenceLength(text, i);
        const std::size_t take = n == 0 ? 1 : n;
        // Stops before a sequence that would not fit, so no character is split: with a limit of 3,
        // "ab" followed by a two-byte character gives "ab". Nothing shorter further on is pulled
        // forward.
        if (out.size() + take > maxBytes)
            break;
        if (n == 0)
            out.push_back('?');
        else
            out.append(text, i, n);
        i += take;
    }
    return out;
}

} // namespace platform
