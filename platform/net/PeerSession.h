#pragma once

#include "net/PeerFrame.h"
#include "net/PeerLimits.h"
#include "window/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// Notices posted to the notify window, one per queued item. The first
// parameter is the session's generation (see generation()), so that a
// notice still on its way when its session closed can be told apart and
// dropped; the second is the player the item concerns (the sender, the
// player who joined or left, the new host).
inline constexpr unsigned PEER_NOTICE_MESSAGE = 0x400;
inline constexpr unsigned PEER_NOTICE_JOINED = 0x401;
inline constexpr unsigned PEER_NOTICE_HOST_CHANGED = 0x402;
inline constexpr unsigned PEER_NOTICE_LEFT = 0x403;

// Failure codes that the diagnostics print and lastError() returns.
inline constexpr unsigned PEER_E_FAIL = 0x80004005;          // no host found
inline constexpr unsigned PEER_E_STATE = 0x8A5E0001;         // called out of order, or after close
inline constexpr unsigned PEER_E_ADDRESS = 0x8A5E0002;       // not a host address
inline constexpr unsigned PEER_E_LISTEN = 0x8A5E0003;        // the port cannot be opened
inline constexpr unsigned PEER_E_UNREACHABLE = 0x8A5E0004;   // no connection to the host
inline constexpr unsigned PEER_E_TIMEOUT = 0x8A5E0005;       // the host did not answer in time
inline constexpr unsigned PEER_E_REJECTED = 0x8A5E0006;      // the host refused: lastErrorText() says why
inline constexpr unsigned PEER_E_TOO_LARGE = 0x8A5E0007;     // a text over the frame limit
inline constexpr unsigned PEER_E_NO_PLAYER = 0x8A5E0008;     // no such player in the session
inline constexpr unsigned PEER_E_NOT_CONNECTED = 0x8A5E0009; // not in a session
inline constexpr unsigned PEER_E_MALFORMED = 0x8A5E000A;     // a peer sent something unreadable
inline constexpr unsigned PEER_E_NO_APPLICATION = 0x8A5E000B; // no application object for the network thread

// The port a host listens on: the setting "Network/port", default 42817;
// 0 takes any free port.
inline constexpr int kPeerDefaultPort = 42817;

struct PeerMessage
{
    std::string text;    // up to its first NUL
    unsigned sender = 0; // the player id the host stamped on it
};

struct PeerHost
{
    std::string sessionName;
    std::string address; // the address that answered
    unsigned port = 0;
    PeerGuid instance{};
};

// One peer of a network game: hosts a session or finds and joins one, sends
// texts to one player or to all, and hands what arrives to the user-interface
// thread through three queues, each item announced by a notice.
//
// A star through the host over TCP: the host relays every text and stamps
// the true sender on it. Callers listen too, so that when the host goes the
// oldest remaining player (the lowest id) of those that may host takes over
// and the others rejoin it.
// The sockets live on a network thread of the session's own; every call here
// belongs to the user-interface thread. Failures print one diagnostic line to
// standard output with the code and return false.
class PeerSession
{
public:
    PeerSession(WindowHandle notify, const PeerGuid& application, const PeerLimits& limits = PeerLimits());
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    // Starts the network thread.
    bool initialize();
    // Reads the port setting.
    bool createDeviceAddress();
    // The name the other players see: at most 79 bytes of UTF-8.
    bool setPlayerName(const std::string& name);
    // Listens and takes id 1; the session is open when it returns.
    bool host(const std::string& sessionName);
    // Asks the address for a session of this application, four times about a
    // second apart, until one answers; the hosts found are kept in order,
    // the latest first, one per session. A host that refuses this program
    // (another protocol version) ends the search at once; lastErrorText()
    // keeps its reason.
    bool enumHosts(const std::string& address);
    // Joins the first host found; the local id is known when it returns, and
    // a joined item for every other player is queued.
    bool connect();
    // To one player, or to every other player with id 0; never back to the
    // sender. Delivered whole and in order.
    bool sendText(unsigned playerId, const std::string& text);

    // The players that may host when the host goes (the program knows who
    // plays): the oldest of them takes over, and a player outside them never
    // does. Until it is given, or when it is empty, any player may.
    void setHostCandidates(const std::vector<unsigned>& ids);

    std::optional<PeerMessage> popMessage();
    std::optional<std::string> popPlayerName();
    unsigned popPlayerId(); // 0 when none

    // Stops notices first, says goodbye to the other players, closes every
    // link and drops what is queued. Nothing arrives after it.
    void close();

    unsigned localId() const;
    unsigned hostId() const;
    bool isHost() const;
    // Unique to this session among every session of the program; never 0.
    unsigned generation() const;
    // The port this peer listens on (0 when it does not).
    unsigned listenPort() const;
    const std::string& playerName() const;
    std::vector<PeerHost> foundHosts() const;
    unsigned lastError() const;
    std::string lastErrorText() const;

    struct Shared;

private:
    enum class Stage
    {
        Created,
        Initialized,
        Addressed,
        Open, // hosting or connected
        Closed,
    };
    bool fail(const char* format, unsigned code, const std::string& why = std::string());

    std::shared_ptr<Shared> m_shared;
    struct Network;
    std::unique_ptr<Network> m_network;
    PeerGuid m_application;
    PeerLimits m_limits;
    std::string m_name;
    Stage m_stage = Stage::Created;
    unsigned m_port = 0;
};

} // namespace platform
