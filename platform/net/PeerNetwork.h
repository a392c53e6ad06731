#pragma once

// The network side of a peer session. It lives on the session's network
// thread and every member runs there; it reaches the user-interface thread
// only through the shared queues and notices.

#include "net/PeerFrame.h"
#include "net/PeerLimits.h"
#include "net/PeerShared.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class PeerNetwork
{
public:
    using Done = std::function<void(unsigned code, const std::string& why)>;

    PeerNetwork(std::shared_ptr<PeerSession::Shared> shared, const PeerGuid& application,
                const PeerLimits& limits);
    ~PeerNetwork();
    PeerNetwork(const PeerNetwork&) = delete;
    PeerNetwork& operator=(const PeerNetwork&) = delete;

    // Opens the listening port (any free port when it is taken and
    // anyFreeOnFailure is set); 0 or a failure code.
    unsigned listen(unsigned port, bool anyFreeOnFailure, std::string* why);
    void startHosting(const std::string& sessionName, const std::string& playerName);
    void enumerate(const std::string& host, unsigned port, Done done);
    void join(const PeerHost& host, const std::string& playerName, Done done);
    // 0 or a failure code.
    unsigned send(unsigned to, const std::string& text);
    // Says goodbye on every link, writes out what is pending and closes it all.
    void shutdown();

private:
    enum class LinkKind
    {
        Incoming,  // accepted, waiting for its first frame
        Parked,    // a rejoin that waits until this peer hosts
        Player,    // the host's link to a joined player
        Handshake, // a link to a host, waiting for its welcome
        HostLink,  // a caller's link to its host
        Probe,     // an enumeration query
        Closing,   // writing out its last frame
    };
    struct Link
    {
        QTcpSocket* socket = nullptr;
        LinkKind kind = LinkKind::Incoming;
        PeerFrameReader reader;
        unsigned playerId = 0;
        qint64 lastHeard = 0;
        std::unique_ptr<QTimer> deadline;
        PeerHello parked;
        bool dead = false;
        // What the link may still send now (see PeerLimits), refilled with time.
        double frameAllowance = 0;
        double byteAllowance = 0;
        qint64 refilledAt = 0;
        // What the link took of the budget of all links lately (decaying with time).
        double recentFrames = 0;
        double recentBytes = 0;
        qint64 recentAt = 0;
        // Log lines said once and then only counted, with how often they came since.
        std::map<std::string, unsigned> repeats;
    };
    struct Player
    {
        unsigned id = 0;
        std::string name;
        std::string address;
        unsigned port = 0;
        Link* link = nullptr;  // the host's link to it
        bool expected = false; // the host waits for it to rejoin
        PeerRejoinKey rejoinDigest{}; // what its rejoin secret must hash to
        std::vector<std::vector<std::uint8_t>> pending;
    };
    struct Outgoing
    {
        unsigned to;
        std::string text;
    };
    enum class State
    {
        Idle,
        Hosting,
        Joining,
        Connected,
        Migrating,
    };

    Link* addLink(QTcpSocket* socket, LinkKind kind);
    void watch(Link* link);
    void setDeadline(Link* link, int ms, std::function<void()> expired);
    void clearDeadline(Link* link);
    void dropLink(Link* link);
    void closeGracefully(Link* link);
    void write(Link* link, const std::vector<std::uint8_t>& frame);
    void onReadable(Link* link);
    void onLost(Link* link);
    void handleFrame(Link* link, const PeerRawFrame& frame);
    void malformed(Link* link, const char* what, unsigned type);
    // Logs a line about a link: the first of its kind at once, the rest as a count later.
    // The kind is what the line says without the link's address: links that
    // have not greeted share one count per kind, so that a stream of new
    // connections logs no more than one link does.
    void logOnce(Link* link, const std::string& kind, const std::string& line, int severity);
    void reportRepeats(std::map<std::string, unsigned>& repeats, const std::string& from);
    // Takes a frame of that many bytes out of the link's allowance; false
    // (logged) when the link sent more than it may.
    bool admit(Link* link, std::size_t bytes);
    // Takes the same frame out of the budget of all links together; when
    // that is spent, closes (logged) the link that took the most of it of
    // late if that is more than a quiet player's, and false when that is this link.
    bool admitShared(Link* link, std::size_t bytes, qint64 t);
    // What the link took of the shared budget of late, as a part of what a
    // quiet player sends (see PeerLimits), its spending brought up to the time.
    double recentShare(Link* link, qint64 t);
    // Queues a received message for the program; false (logged) when the
    // link's messages wait untaken beyond the limit.
    bool queueMessage(Link* link, const std::string& bytes, unsigned sender);
    // Makes room for one more link that has not greeted.
    void pushOutWaiting();
    std::string describe(const Link* link) const;
    std::string addressOf(const Link* link) const;

    // host side
    void onNewConnection();
    void onEnumQuery(Link* link, const PeerRawFrame& frame);
    void onHello(Link* link, const PeerHello& hello);
    void onRejoin(Link* link, const PeerHello& hello);
    void reject(Link* link, const std::string& reason);
    // The refusal a host sends a peer of another protocol version.
    static std::string versionRefusal(unsigned version);
    // A host's refusal as the caller logs and keeps it.
    std::string refusalOf(Link* link, const PeerRawFrame& frame);
    void onPlayerFrame(Link* link, const PeerRawFrame& frame);
    void deliver(Player& player, const std::vector<std::uint8_t>& frame);
    void removePlayer(unsigned id);
    std::vector<PeerPlayerInfo> roster(unsigned except) const;
    // Whether the host or another player of the session plays under the
    // name, told apart without case and the blanks around it.
    bool nameTaken(const std::string& name) const;
    PeerPlayerInfo infoOf(const Player& player) const;

    // caller side
    void onHostFrame(Link* link, const PeerRawFrame& frame);
    void handshake(const QHostAddress& address, unsigned port, unsigned rejoinId,
                   std::function<void(unsigned code, const std::string& why, Link* link, const PeerWelcome*)> done);
    void finishHandshake(unsigned code, const std::string& why, const PeerWelcome* welcome);
    void onHostLost();
    void tryNextHost();
    void becomeHost();
    void expireRejoins();
    void rejectParked(const std::string& reason);

    // enumeration
    void startProbe();
    void probeFailed(Link* link);
    void finishEnumeration(unsigned code, const std::string& why = std::string());

    void onTick();
    qint64 now() const { return m_clock.elapsed(); }

    std::shared_ptr<PeerSession::Shared> m_shared;
    PeerGuid m_application;
    PeerLimits m_limits;
    PeerGuid m_instance{};
    std::string m_sessionName;
    std::string m_playerName;
    // Made when this peer greets a host; only its digest goes out until this
    // peer rejoins a new host, which the secret proves this peer to.
    PeerRejoinKey m_rejoinSecret{};
    // The context of every connection and timer: when it goes, none of them fires again.
    std::unique_ptr<QObject> m_guard;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTimer> m_tick;
    std::unique_ptr<QTimer> m_rejoinTimer;
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<std::unique_ptr<Link>> m_dead;
    std::map<unsigned, Player> m_players; // every other player of the session
    State m_state = State::Idle;
    unsigned m_localId = 0;
    unsigned m_hostId = 0;
    unsigned m_nextId = 2;
    Link* m_hostLink = nullptr;
    std::vector<Outgoing> m_outbox;      // sent while the session moves to a new host
    std::vector<std::pair<unsigned, std::string>> m_lost; // players gone during a move, in order
    bool m_closing = false;
    std::map<std::string, unsigned> m_waitingRepeats; // log lines about links that had not greeted
    // What all links together may still send now (see PeerLimits), refilled with time.
    double m_sessionFrames = 0;
    double m_sessionBytes = 0;
    qint64 m_sessionRefilledAt = 0;

    struct Handshake
    {
        Link* link = nullptr;
        PeerHello hello;
        std::function<void(unsigned, const std::string&, Link*, const PeerWelcome*)> done;
    } m_handshake;
    unsigned m_joinCandidate = 0;

    struct Enumeration
    {
        std::string host;
        unsigned port = 0;
        int attempt = 0;
        qint64 attemptStart = 0;
        Link* link = nullptr;
        Done done;
    } m_enum;
};

} // namespace platform
