#pragma once

#include "String.h"

#include "net/PeerFrame.h"
#include "net/PeerLimits.h"
#include "window/Window.h"
#include "window/WindowTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform
{
class PeerSession;
}

// One text a player sent: the text (up to its first NUL) and the id of its
// sender, as the host stamped it (a peer cannot pose as another).
struct SessionMessage
{
    String text;
    std::uint32_t sender = 0;
};

// The network session of the host and caller modes: one peer of a game over
// TCP, through the platform's peer session. It hosts a session or finds and
// joins one at a host name, publishes the local player's name, sends texts to
// one player or to all the others, and queues what arrives for the
// user-interface thread: each received text, each player who joined or left
// and each change of host posts one notice to the notify window (0x400 a
// text, 0x401 joined, 0x402 host changed, 0x403 left). A notice carries the
// session's generation as its first parameter: one that arrives after its
// session was closed or replaced is stale and is dropped (IsCurrentNotice).
//
// Every player other than the local one is announced as joined before any
// text of it arrives, and as left when it goes; when the host goes the oldest
// remaining player (the lowest id) of those that may host (SetHostCandidates)
// hosts, and every peer is told of the new host and that the old one left.
//
// Every call belongs to the user-interface thread. A failing operation
// prints its diagnostic line ("Failed ...: 0x...") with the failure code to
// standard output and returns false; LastError and LastErrorText say why.
class DirectPlaySession
{
public:
    static constexpr unsigned kMessageNotice = 0x400;
    static constexpr unsigned kJoinedNotice = 0x401;
    static constexpr unsigned kHostChangedNotice = 0x402;
    static constexpr unsigned kLeftNotice = 0x403;
    // The code of "no host found" (Connect without a host that answered).
    static constexpr unsigned kNoHostFound = 0x80004005;
    // The longest text one SendText carries, in bytes.
    static const std::size_t kMaxText;

    // The identity every session of the program is hosted and found under.
    static const platform::PeerGuid& ApplicationGuid();

    explicit DirectPlaySession(platform::WindowHandle notify,
                               const platform::PeerGuid& application = ApplicationGuid(),
                               const platform::PeerLimits& limits = platform::PeerLimits());
    ~DirectPlaySession();
    DirectPlaySession(const DirectPlaySession&) = delete;
    DirectPlaySession& operator=(const DirectPlaySession&) = delete;

    // Starts the session's network thread.
    bool Initialize();
    // Takes the port a host listens on from the setting "Network/port"
    // (default 42817; 0 takes any free port).
    bool CreateDeviceAddress();
    // The name the other players see (at most 79 bytes of UTF-8 are kept).
    bool SetPlayerName(const String& name);
    // Listens and opens the session under the title; this machine is the
    // host, with its id known, when it returns true.
    bool Host(const String& sessionName);
    // Looks for a session at "name", "name:port" or "[v6]:port" (four tries
    // about a second apart); false when nothing answers.
    bool EnumHosts(const String& hostName);
    // Joins the first host found; the local id is known and every other
    // player is announced as joined when it returns true.
    bool Connect();
    // To the player with the id, or with 0 to every other player; never
    // back to the sender. Delivered whole and in order. A text longer than
    // kMaxText is refused with an ERROR line in the program log.
    bool SendText(std::uint32_t playerId, const String& text);

    // The players that may take over when the host goes (the players of
    // a side); the oldest of them does.
    void SetHostCandidates(const std::vector<std::uint32_t>& ids);

    // The first received text, nothing when none is queued.
    std::optional<SessionMessage> PopMessage();
    // The name and id of the first player who joined or left (name and id
    // queues are kept in step): nothing, and 0, when none is queued.
    std::optional<String> PopPlayerName();
    std::uint32_t PopPlayerId();

    // Stops the notices first, says goodbye to the other players, closes
    // every link and drops what is queued. Nothing arrives afterwards; a
    // second call does nothing.
    void Close();

    // Whether a notice with this first parameter belongs to this session
    // (and the session is still open).
    bool IsCurrentNotice(platform::WParam generation) const;

    const String& PlayerName() const { return m_playerName; }
    std::uint32_t LocalId() const;
    std::uint32_t HostId() const;
    bool IsHost() const;
    bool IsOpen() const { return m_open; }
    unsigned Generation() const;
    // The port this peer listens on (0 while it does not).
    unsigned ListenPort() const;
    // The number of distinct sessions the last EnumHosts found.
    int FoundHostCount() const;
    unsigned LastError() const;
    String LastErrorText() const;
    // Whether the last failure was the host refusing this player; the
    // host's reason is then LastErrorText.
    bool WasRefused() const;

private:
    std::unique_ptr<platform::PeerSession> m_peer;
    String m_playerName;
    bool m_open = false;
    bool m_closed = false;
};
