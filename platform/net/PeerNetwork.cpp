/*
 * Runs one peer's end of a session over Qt TCP sockets: it hosts or joins, relays players' texts
 * through the host, looks for a session at an address, and moves the session to another host when
 * the present one is lost. Each connection is a Link whose kind decides what its frames may mean:
 * bytes pass from onReadable through the link's frame reader and admit to handleFrame, which picks
 * a handler by kind. Received texts and player notices leave through m_shared; outgoing texts
 * enter at send and end in write. Lost links go through onLost, and the loss of the host link
 * leads by onHostLost and tryNextHost to a new handshake or to becomeHost. Handlers may drop the
 * very link they work on, so a dropped record stays in m_dead until the event loop runs again.
 */
#include "net/PeerNetwork.h"

#include "Logging.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <sys/socket.h>

namespace platform
{

namespace
{
// Serves both as a try's deadline and as the least distance between two starts: four tries that
// each fail at once still begin at 0, 1, 2 and 3 seconds.
constexpr int kProbeMs = 1000;      // one enumeration try
constexpr int kProbeTries = 4;
constexpr int kTickMs = 15000;     // a ping on every quiet link
// Looked at only on a tick, so a silent link goes between 60 and about 75 seconds after its last
// byte. Several pings go out in that time, and a Pong to any one of them keeps the link.
constexpr qint64 kSilenceMs = 60000; // a link heard nothing from for this long is gone
constexpr int kRejoinMs = 10000;   // a new host waits this long for the others
// What a closing link gets to write out its last frames and see the other side close before it is
// cut.
constexpr int kClosingMs = 5000;
constexpr std::size_t kDistinctRepeats = 16; // kinds of log line counted per link; the rest share one

const char* const kReceive = "PeerSession::Receive";

// A text ends at its first NUL, the one send appends: the four bytes of "abc" and its NUL are
// queued as "abc". Without a NUL the whole is kept.
std::string cutAtNul(const std::string& bytes)
{
    const std::size_t nul = bytes.find('\0');
    return nul == std::string::npos ? bytes : bytes.substr(0, nul);
}

// Made anew for each session hosted or joined. The plain secret leaves this peer only in a rejoin;
// a first greeting and the rosters carry its digest.
PeerRejoinKey newRejoinSecret()
{
    // The generator fills 32-bit words, so the 32 bytes are drawn as eight of them and then
    // copied.
    std::array<quint32, kPeerRejoinKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->generate(words.begin(), words.end());
    PeerRejoinKey out{};
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

// SHA-256 gives 32 bytes, exactly the size of a key, so a digest fits the same type as the secret
// and the two are told apart only by where they are kept.
PeerRejoinKey digestOf(const PeerRejoinKey& secret)
{
    const QByteArray bytes(reinterpret_cast<const char*>(secret.data()), static_cast<qsizetype>(secret.size()));
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    PeerRejoinKey out{};
    std::memcpy(out.data(), digest.constData(), std::min(out.size(), static_cast<std::size_t>(digest.size())));
    return out;
}

// A player's name as it is told apart from the others': without the blanks
// around it and with case folded, so that "Bea", "bea" and " BEA " are one
// name on everybody's screen.
QString nameKey(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toCaseFolded();
}

// Compares every byte whatever the first difference, so that the time taken
// says nothing about how much of a guess was right.
bool sameKey(const PeerRejoinKey& a, const PeerRejoinKey& b)
{
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned>(a[i] ^ b[i]);
    return diff == 0;
}

// A fresh random UUID as its 16 raw bytes, so that two sessions of the same name can still be told
// apart.
PeerGuid newInstance()
{
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    PeerGuid out{};
    std::memcpy(out.data(), raw.constData(), std::min<std::size_t>(out.size(), static_cast<std::size_t>(raw.size())));
    return out;
}

// The address as text that other peers can use. An IPv4 address that arrived in its IPv6-mapped
// form is turned back to the plain dotted form.
std::string hostText(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString().toStdString();
    QHostAddress plain(address);
    // A scope id names a network interface of this machine and would mean nothing to the players
    // who get this text in a roster.
    plain.setScopeId(QString());
    return plain.toString().toStdString();
}
} // namespace

PeerNetwork::PeerNetwork(std::shared_ptr<PeerSession::Shared> shared, const PeerGuid& application,
                         const PeerLimits& limits)
    : m_shared(std::move(shared)), m_application(application), m_limits(limits),
      m_guard(std::make_unique<QObject>())
{
    m_clock.start();
    // The shared budget starts full, as each link's own allowance does in addLink, so the burst is
    // available from the first frame.
    m_sessionFrames = m_limits.sessionFrameBurst;
    m_sessionBytes = m_limits.sessionByteBurst;
    m_tick = std::make_unique<QTimer>();
    // m_guard is the context of every connection made here, which lets dropLink and shutdown cut
    // all handlers of a socket by naming it.
    QObject::connect(m_tick.get(), &QTimer::timeout, m_guard.get(), [this] { onTick(); });
    m_tick->start(kTickMs);
}

PeerNetwork::~PeerNetwork()
{
    if (!m_closing)
        shutdown();
}

// ----- links -----

PeerNetwork::Link* PeerNetwork::addLink(QTcpSocket* socket, LinkKind kind)
{
    // The list owns the record through a unique_ptr, so the raw pointer returned here, and held by
    // signal handlers and players, stays good while the list grows or shrinks around it.
    auto link = std::make_unique<Link>();
    link->socket = socket;
    link->kind = kind;
    link->lastHeard = now();
    link->frameAllowance = m_limits.playerFrameBurst;
    link->byteAllowance = m_limits.playerByteBurst;
    link->refilledAt = link->lastHeard;
    link->recentAt = link->lastHeard;
    // Once this much lies unread Qt stops reading, the system's buffers fill, and TCP itself slows
    // the sender down.
    socket->setReadBufferSize(m_limits.readAheadBytes);
    Link* raw = link.get();
    m_links.push_back(std::move(link));
    watch(raw);
    return raw;
}

// The handlers hold the bare link pointer. They must be disconnected before the record is freed,
// which dropLink and shutdown both see to.
void PeerNetwork::watch(Link* link)
{
    QTcpSocket* s = link->socket;
    QObject::connect(s, &QTcpSocket::readyRead, m_guard.get(), [this, link] { onReadable(link); });
    QObject::connect(s, &QTcpSocket::disconnected, m_guard.get(), [this, link] { onLost(link); });
    QObject::connect(s, &QTcpSocket::errorOccurred, m_guard.get(), [this, link](QAbstractSocket::SocketError) {
        // A remote close reports an error before the disconnection: one loss only.
        if (!link->dead)
            onLost(link);
    });
}

// Called when a link has got past what it was being timed for, a greeting or a welcome, and before
// a new deadline takes the old one's place.
void PeerNetwork::clearDeadline(Link* link)
{
    // The timer may be the one whose signal runs now: it goes once that has returned.
    if (link->deadline)
    {
        link->deadline->stop();
        // release gives the timer to the event loop; resetting the pointer instead would delete it
        // inside its own signal.
        link->deadline.release()->deleteLater();
    }
}

// A link has one deadline at a time: setting another replaces the first. When it fires nothing is
// closed by itself, so the callback given must drop or refuse the link.
void PeerNetwork::setDeadline(Link* link, int ms, std::function<void()> expired)
{
    clearDeadline(link);
    link->deadline = std::make_unique<QTimer>();
    link->deadline->setSingleShot(true);
    QObject::connect(link->deadline.get(), &QTimer::timeout, m_guard.get(), [link, expired = std::move(expired)] {
        if (!link->dead)
            expired();
    });
    link->deadline->start(ms);
}

// Ends a link at once, discarding unsent bytes, and does nothing for one already dead. It takes no
// further step for the player or host behind the link; onLost does that.
void PeerNetwork::dropLink(Link* link)
{
    if (link->dead)
        return;
    // Must come before the socket is let go, because describe reads the peer's address from it.
    reportRepeats(link->repeats, describe(link));
    link->dead = true;
    // Only stopped here, since this may run inside the timer's own signal; it is deleted with the
    // record when m_dead is emptied.
    if (link->deadline)
        link->deadline->stop();
    // abort can emit disconnected at once, which would lead back into onLost for this link; with
    // the handlers cut first it reaches nobody.
    QObject::disconnect(link->socket, nullptr, m_guard.get(), nullptr);
    link->socket->abort();
    link->socket->deleteLater();
    link->socket = nullptr;
    if (m_hostLink == link)
        m_hostLink = nullptr;
    // This erases from m_links, so a loop over that list must not drop links as it goes: callers
    // gather the pointers first and act afterwards.
    for (auto it = m_links.begin(); it != m_links.end(); ++it)
        if (it->get() == link)
        {
            // Kept until the handlers on the stack have returned.
            m_dead.push_back(std::move(*it));
            m_links.erase(it);
            break;
        }
    // One entry means no clearing is planned yet. Links dropped before the zero timer runs join
    // the same batch and need no timer of their own.
    if (m_dead.size() == 1)
        QTimer::singleShot(0, m_guard.get(), [this] { m_dead.clear(); });
}

// Closes a link but lets what was written to it go out first. From here on write and onReadable
// ignore the link.
void PeerNetwork::closeGracefully(Link* link)
{
    if (link->dead || link->kind == LinkKind::Closing)
        return;
    // Set before the flush: if the flush finds the connection gone, onLost then sees a Closing
    // link and merely drops it, instead of removing a player or starting a change of host.
    link->kind = LinkKind::Closing;
    // Writing out may find the other side gone at once, and the socket's
    // error then drops the link before this returns.
    link->socket->flush();
    if (link->dead)
        return;
    QObject::disconnect(link->socket, &QTcpSocket::readyRead, m_guard.get(), nullptr);
    // Replaces any earlier deadline, such as the one for the greeting, and bounds the wait for a
    // peer that never finishes the close.
    setDeadline(link, kClosingMs, [this, link] { dropLink(link); });
    // Qt sends what is still buffered, then emits disconnected, which brings the link to dropLink.
    // With nothing left to send that can happen inside this call, so the link may be dead on
    // return.
    link->socket->disconnectFromHost();
}

// Takes a whole encoded frame and only hands it to the socket's buffer; a failure shows up later
// as a signal. A null, dead or closing link is passed over silently, so callers need not check
// first.
void PeerNetwork::write(Link* link, const std::vector<std::uint8_t>& frame)
{
    if (!link || link->dead || link->kind == LinkKind::Closing)
        return;
    link->socket->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
}

// Empty once dropLink has let the socket go, so anything that needs the address must ask before
// the drop.
std::string PeerNetwork::addressOf(const Link* link) const
{
    return link->socket ? hostText(link->socket->peerAddress()) : std::string();
}

// The link as log lines name it: address and port, followed by, say, " (player 3)" once it has a
// player id. An id of 0 means it belongs to no player.
std::string PeerNetwork::describe(const Link* link) const
{
    char text[320];
    std::snprintf(text, sizeof text, "%s:%u", addressOf(link).c_str(),
                  link->socket ? static_cast<unsigned>(link->socket->peerPort()) : 0u);
    if (!link->playerId)
        return text;
    char player[32];
    std::snprintf(player, sizeof player, " (player %u)", link->playerId);
    return std::string(text) + player;
}

// Only logs; whether the link survives is the caller's choice. The type is part of the kind, so
// "unreadable data (type 6)" is counted apart from the same words with another type.
void PeerNetwork::malformed(Link* link, const char* what, unsigned type)
{
    char kind[160];
    std::snprintf(kind, sizeof kind, "%s (type %u)", what, type);
    logOnce(link, kind, "Dropped a frame from " + describe(link) + ": " + kind, LOG_WARNING);
}

// Prints the first line of each kind and counts the rest for reportRepeats. Links that have not
// greeted share one map, so a caller that reconnects for every bad frame does not get a fresh line
// each time.
void PeerNetwork::logOnce(Link* link, const std::string& kind, const std::string& line, int severity)
{
    std::map<std::string, unsigned>& repeats =
        link->kind == LinkKind::Incoming ? m_waitingRepeats : link->repeats;
    auto it = repeats.find(kind);
    if (it != repeats.end())
    {
        ++it->second;
        return;
    }
    // A peer that varies what it sends fills no more than a few kinds; the
    // rest are counted together (the empty kind).
    if (repeats.size() >= kDistinctRepeats)
    {
        // With 16 kinds already known a new one is not printed even once; it shows up only in the
        // count of "other faults".
        ++repeats[std::string()];
        return;
    }
    // The count is of repeats after the printed line, so it starts at 0: three equal faults give
    // one full line and later "2 more like it".
    repeats.emplace(kind, 0u);
    LogMessage(LOG_TO_PROGRAM, false, severity, severity == LOG_NOTICE ? ID_INFO : ID_DATA_ERROR, __FILE__,
               __LINE__, kReceive, "%s", line.c_str());
}

// Called on each tick and when a link is dropped, so the counts come out at least that often and
// nothing is lost with the link.
void PeerNetwork::reportRepeats(std::map<std::string, unsigned>& repeats, const std::string& from)
{
    for (auto& [kind, count] : repeats)
        if (count > 0)
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
                       "%u more like it from %s: %s", count, from.c_str(),
                       kind.empty() ? "other faults" : kind.c_str());
            // Only the count is reset. The key stays, so a fault already printed in full is only
            // counted when it comes again.
            count = 0;
        }
}

// Charges one frame and its bytes to the link's own allowance, then to the shared one. False tells
// the caller to close the link; the reason has been logged by then.
bool PeerNetwork::admit(Link* link, std::size_t bytes)
{
    // A caller takes whatever its host relays: the host holds every player
    // to its allowance, and a caller that cut its host off for relaying
    // would let any flooding peer end the session of the honest ones. What
    // waits from the host untaken is still bounded (queueMessage).
    if (link->kind == LinkKind::HostLink || link->kind == LinkKind::Handshake ||
        link->kind == LinkKind::Probe)
        return true;
    const qint64 t = now();
    const double seconds = static_cast<double>(t - link->refilledAt) / 1000.0;
    link->refilledAt = t;
    // Refilled for the time passed, capped at the burst, then charged. With the defaults 2400
    // frames sent at one instant bring a full allowance to 0 and pass, and the next one takes it
    // to -1; ten quiet milliseconds give 15 frames back.
    link->frameAllowance =
        std::min(m_limits.playerFrameBurst, link->frameAllowance + seconds * m_limits.playerFramesPerSecond) -
        1;
    // The same sum for bytes: at 2 MiB a second the 8 MiB burst is full again after four quiet
    // seconds.
    link->byteAllowance =
        std::min(m_limits.playerByteBurst, link->byteAllowance + seconds * m_limits.playerBytesPerSecond) -
        static_cast<double>(bytes);
    // The shared budget is asked second, so a frame over the link's own allowance is never charged
    // to the others.
    if (link->frameAllowance >= 0 && link->byteAllowance >= 0)
        return admitShared(link, bytes, t);
    LogMessage(
        LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
        "Closed the link from %s: it sent more than %.0f frames or %.0f bytes at once, or %.0f frames or "
        "%.0f bytes a second",
        describe(link).c_str(), m_limits.playerFrameBurst, m_limits.playerByteBurst,
        m_limits.playerFramesPerSecond, m_limits.playerBytesPerSecond);
    return false;
}

// Fades the link's spending to time t and returns it measured in quiet players: with the defaults
// 300 recent frames and 1 MiB give the larger of 3 and 0.5, so 3. Calling it again with the same t
// changes nothing.
double PeerNetwork::recentShare(Link* link, qint64 t)
{
    // Spending fades as the shared budget refills: what a link took a
    // refill's time ago counts for little more than a third.
    const double refill = m_limits.sessionFramesPerSecond > 0
                              ? m_limits.sessionFrameBurst / m_limits.sessionFramesPerSecond
                              : 1.0;
    // The defaults refill in 4800 / 3000 = 1.6 seconds, so spending 1.6 seconds old keeps e^-1 of
    // its weight, about 0.37. The lower bound keeps a burst of 0 from dividing by zero.
    const double fade = std::exp(-static_cast<double>(t - link->recentAt) / 1000.0 / std::max(refill, 1e-3));
    link->recentFrames *= fade;
    link->recentBytes *= fade;
    link->recentAt = t;
    // The larger of the two counts, so a link heavy in frames alone or in bytes alone is heavy all
    // the same.
    return std::max(link->recentFrames / std::max(m_limits.quietFrames, 1.0),
                    link->recentBytes / std::max(m_limits.quietBytes, 1.0));
}

// Charges a frame to the budget of all links together. When that is spent, the heaviest link is
// closed, which need not be the one whose frame is being judged.
bool PeerNetwork::admitShared(Link* link, std::size_t bytes, qint64 t)
{
    const double seconds = static_cast<double>(t - m_sessionRefilledAt) / 1000.0;
    m_sessionRefilledAt = t;
    m_sessionFrames =
        std::min(m_limits.sessionFrameBurst, m_sessionFrames + seconds * m_limits.sessionFramesPerSecond) - 1;
    m_sessionBytes = std::min(m_limits.sessionByteBurst, m_sessionBytes + seconds * m_limits.sessionBytesPerSecond) -
                     static_cast<double>(bytes);
    // Called for its fading alone: the earlier spending has to be brought to t before this frame
    // is added, or old and new would carry the same weight.
    recentShare(link, t);
    link->recentFrames += 1;
    link->recentBytes += static_cast<double>(bytes);
    if (m_sessionFrames >= 0 && m_sessionBytes >= 0)
        return true;
    // Spent: the link that took the most of it goes, if that is more than a
    // quiet player sends; one link for each frame over. A quiet link is
    // heard on, the budget overdrawn by no more than the links together
    // may send while quiet.
    Link* heaviest = nullptr;
    // Every share is faded to the same t before it is compared; otherwise a link long quiet would
    // still show its old, unfaded total.
    double most = 0;
    for (const auto& l : m_links)
    {
        // Only links a host takes frames from compete. A Closing link is no longer read, and
        // shutting it would free nothing.
        if (l->dead || (l->kind != LinkKind::Player && l->kind != LinkKind::Incoming && l->kind != LinkKind::Parked))
            continue;
        const double share = recentShare(l.get(), t);
        if (!heaviest || share > most)
        {
            heaviest = l.get();
            most = share;
        }
    }
    // A share of 1.0 is exactly a quiet player's amount. At or below it nobody is closed and the
    // frame passes, leaving the budget below zero until it refills.
    if (!heaviest || most <= 1.0)
        return true;
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
               "Closed the link from %s: it sent the most while all links together sent more than %.0f frames or "
               "%.0f bytes at once, or %.0f frames or %.0f bytes a second",
               describe(heaviest).c_str(), m_limits.sessionFrameBurst, m_limits.sessionByteBurst,
               m_limits.sessionFramesPerSecond, m_limits.sessionBytesPerSecond);
    // The caller is in the middle of reading this link and closes it itself on false.
    if (heaviest == link)
        return false;
    // Another link goes and the frame in hand is still heard. The loop over m_links has ended by
    // now, so the drop may change the list.
    onLost(heaviest);
    return true;
}

// Queues a text for the program, then checks how much waits untaken. The message that passes the
// limit is therefore queued before its link is closed; false means the link is gone.
bool PeerNetwork::queueMessage(Link* link, const std::string& bytes, unsigned sender)
{
    const auto [fromSender, all] = m_shared->pushMessage({cutAtNul(bytes), sender});
    const bool fromHost = link->kind == LinkKind::HostLink;
    // Everything a caller receives comes over its one host link, so the total is weighed there,
    // while a host weighs each sender alone and one player's backlog does not count against
    // another.
    const PeerSession::Shared::Backlog& waiting = fromHost ? all : fromSender;
    const std::size_t messages = fromHost ? m_limits.hostQueuedMessages : m_limits.playerQueuedMessages;
    const std::size_t size = fromHost ? m_limits.hostQueuedBytes : m_limits.playerQueuedBytes;
    if (waiting.messages <= messages && waiting.bytes <= size)
        return true;
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
               "Closed the link from %s: %zu of its messages (%zu bytes) wait untaken",
               describe(link).c_str(), waiting.messages, waiting.bytes);
    onLost(link);
    return false;
}

// Runs on readyRead, and directly from onNewConnection for bytes that came with the connection. An
// incomplete frame stays in the link's reader until more bytes arrive.
void PeerNetwork::onReadable(Link* link)
{
    if (link->dead || link->kind == LinkKind::Closing)
        return;
    const QByteArray bytes = link->socket->readAll();
    link->reader.append(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    // Any bytes count as a sign of life, even part of a frame, so a long frame on a slow line does
    // not look like silence.
    link->lastHeard = now();
    PeerRawFrame frame;
    // Asked again before every frame, because handling the last one may have dropped or closed the
    // link with more frames still buffered.
    while (!link->dead && link->kind != LinkKind::Closing)
    {
        // The drop in buffered bytes across next is what the frame cost, length header included: a
        // Ping of 4 + 1 bytes is charged as 5.
        const std::size_t before = link->reader.buffered();
        const PeerFrameReader::Status status = link->reader.next(frame);
        if (status == PeerFrameReader::Status::NeedMore)
            return;
        // An oversize length is not charged, since it is a fault with its own log line below.
        // Empty frames are, so a stream of them still uses up the allowance.
        if (status != PeerFrameReader::Status::Oversize && !admit(link, before - link->reader.buffered()))
        {
            onLost(link);
            return;
        }
        if (status == PeerFrameReader::Status::Oversize)
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
                       "Closed the link from %s: a frame over %zu bytes", describe(link).c_str(), kPeerMaxFrameBody);
            // The reader stays broken after this, with no way to find where the next frame starts,
            // so the link cannot be kept.
            onLost(link);
            return;
        }
        if (status == PeerFrameReader::Status::Empty)
        {
            // A link that has not greeted must open with a query or a greeting, and an empty frame
            // is neither. On a link of another kind it is logged and skipped.
            if (link->kind == LinkKind::Incoming)
            {
                malformed(link, "no greeting first", 0);
                dropLink(link);
                return;
            }
            malformed(link, "empty frame", 0);
            continue;
        }
        handleFrame(link, frame);
    }
}

// Decides by kind what a loss means for the rest of the session. Calling it for a dead link does
// nothing, so an error followed by a disconnection counts once.
void PeerNetwork::onLost(Link* link)
{
    if (link->dead)
        return;
    // Kept aside because the cases below need them after the link has been dropped.
    const LinkKind kind = link->kind;
    const unsigned id = link->playerId;
    // While closing, a loss must not remove players, change the host or start another try.
    if (m_closing)
    {
        dropLink(link);
        return;
    }
    switch (kind)
    {
    case LinkKind::Player:
        // The player's entry still points at this record, which lives on in m_dead, so
        // removePlayer may touch it; closeGracefully returns at once for a dead link.
        dropLink(link);
        if (m_players.count(id))
            removePlayer(id);
        break;
    case LinkKind::HostLink:
        dropLink(link);
        onHostLost();
        break;
    case LinkKind::Handshake:
    {
        // Read before dropLink, which takes the socket and its error text away.
        const std::string why = link->socket ? link->socket->errorString().toStdString() : std::string();
        dropLink(link);
        finishHandshake(PEER_E_UNREACHABLE, why.empty() ? "The host closed the connection" : why, nullptr);
        break;
    }
    case LinkKind::Probe:
        probeFailed(link);
        break;
    // Nobody in the session depends on a link that is waiting, parked or closing, so dropping it
    // is enough.
    default:
        dropLink(link);
        break;
    }
}

// The same type byte may be right on one kind of link and a fault on another, so the kind is
// looked at first and each case accepts only the types that fit it.
void PeerNetwork::handleFrame(Link* link, const PeerRawFrame& frame)
{
    // The enum has a fixed underlying type, so a byte outside its list is still a valid value: it
    // matches no case and ends in the branch for unexpected frames.
    const auto type = static_cast<PeerFrameType>(frame.type);
    switch (link->kind)
    {
    case LinkKind::Incoming:
        if (type == PeerFrameType::EnumQuery)
            onEnumQuery(link, frame);
        else if (type == PeerFrameType::Hello)
        {
            // The version first: a greeting of another version may have
            // another shape, and its sender is owed the reason it cannot join.
            const std::optional<PeerGreetingHead> head = parsePeerGreetingHead(frame.payload);
            // A payload too short even for the head passes both head checks and is refused below
            // as a greeting that could not be read.
            if (head && head->magic != kPeerMagic)
            {
                malformed(link, "not this program's protocol", frame.type);
                dropLink(link);
                return;
            }
            if (head && head->version != kPeerProtocolVersion)
            {
                reject(link, versionRefusal(head->version));
                return;
            }
            const std::optional<PeerHello> hello = parsePeerHello(frame.payload);
            if (!hello)
            {
                malformed(link, "unreadable hello", frame.type);
                reject(link, "The greeting could not be read");
                return;
            }
            onHello(link, *hello);
        }
        else
        {
            malformed(link, "no greeting first", frame.type);
            dropLink(link);
        }
        break;
    case LinkKind::Parked:
        // A parked peer has had no welcome and has nothing to say yet. Other frames are logged,
        // but the link is kept so that its rejoin is not lost.
        if (type != PeerFrameType::Ping && type != PeerFrameType::Pong)
            malformed(link, "frame while waiting to rejoin", frame.type);
        break;
    case LinkKind::Player:
        onPlayerFrame(link, frame);
        break;
    case LinkKind::HostLink:
        onHostFrame(link, frame);
        break;
    case LinkKind::Handshake:
        if (type == PeerFrameType::Welcome)
        {
            const std::optional<PeerWelcome> welcome = parsePeerWelcome(frame.payload);
            if (!welcome)
            {
                malformed(link, "unreadable welcome", frame.type);
                std::printf("Failed GetPeerInfo: 0x%X\n", PEER_E_MALFORMED);
                std::fflush(stdout);
                // Dropped before the callback runs: finishHandshake gives it no link on failure,
                // and during a change of host the callback may begin the next handshake straight
                // away.
                dropLink(link);
                finishHandshake(PEER_E_MALFORMED, "The host's welcome could not be read", nullptr);
                return;
            }
            // The link stays open and is passed on; the callback turns it from Handshake into
            // HostLink.
            finishHandshake(0, std::string(), &*welcome);
        }
        else if (type == PeerFrameType::Reject)
        {
            // The refusal is logged with the host's address, so it has to be read while the socket
            // is still there.
            const std::string reason = refusalOf(link, frame);
            dropLink(link);
            finishHandshake(PEER_E_REJECTED, reason, nullptr);
        }
        else if (type == PeerFrameType::Ping)
            write(link, encodePeerFrame(PeerFrameType::Pong));
        else
        {
            malformed(link, "unexpected frame before the welcome", frame.type);
            dropLink(link);
            finishHandshake(PEER_E_MALFORMED, "The host did not answer as a host", nullptr);
        }
        break;
    case LinkKind::Probe:
        if (type == PeerFrameType::EnumReply)
        {
            const std::optional<PeerEnumReply> reply = parsePeerEnumReply(frame.payload);
            if (!reply)
            {
                malformed(link, "unreadable session description", frame.type);
                // Counts as one failed try, so the query is sent again until the tries run out.
                probeFailed(link);
                return;
            }
            PeerHost found;
            found.sessionName = reply->sessionName;
            // The address actually reached, not the text asked for, which may be a host name: join
            // accepts numeric addresses only.
            found.address = addressOf(link);
            found.port = link->socket->peerPort();
            found.instance = reply->instance;
            m_shared->addHost(found);
            closeGracefully(link);
            // Cleared before the callback, which may begin another enumeration and put its own
            // link here.
            m_enum.link = nullptr;
            finishEnumeration(0);
        }
        else if (type == PeerFrameType::Reject)
        {
            // A host that cannot take this program (another protocol
            // version) says so: there is nothing to try again.
            const std::string reason = refusalOf(link, frame);
            dropLink(link);
            m_enum.link = nullptr;
            finishEnumeration(PEER_E_REJECTED, reason);
        }
        else
        {
            malformed(link, "unexpected answer to a query", frame.type);
            probeFailed(link);
        }
        break;
    case LinkKind::Closing:
        break;
    }
}

// ----- listening and hosting -----

unsigned PeerNetwork::listen(unsigned port, bool anyFreeOnFailure, std::string* why)
{
    // Returns 0 when the socket listens, now or already. A socket that listens stays on its port
    // even if another one is asked for.
    if (!m_server)
    {
        m_server = std::make_unique<QTcpServer>();
        m_server->setMaxPendingConnections(static_cast<int>(m_limits.pendingAccepts));
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_guard.get(), [this] { onNewConnection(); });
    }
    if (m_server->isListening())
        return 0;
    bool ok = m_server->listen(QHostAddress::Any, static_cast<quint16>(port));
    // A second try makes sense only if a certain port was asked for; port 0 already meant any free
    // one.
    if (!ok && anyFreeOnFailure && port != 0)
        ok = m_server->listen(QHostAddress::Any, 0);
    if (!ok)
    {
        if (why)
            *why = m_server->errorString().toStdString();
        return PEER_E_LISTEN;
    }
    // The port the system really gave, which differs from the one asked for after port 0 or the
    // fallback. Greetings and rosters announce this one.
    m_shared->listenPort = m_server->serverPort();
    return 0;
}

// Makes this peer player 1 of a new session, under a new instance id and rejoin secret. The
// listening socket is not opened here but in listen.
void PeerNetwork::startHosting(const std::string& sessionName, const std::string& playerName)
{
    m_sessionName = sessionName;
    m_playerName = playerName;
    m_instance = newInstance();
    m_rejoinSecret = newRejoinSecret();
    m_state = State::Hosting;
    // Ids start at 1 because 0 stands for no player, or for everyone as an addressee. They are
    // dealt upwards, so a lower id joined earlier, which tryNextHost builds on.
    m_localId = 1;
    m_hostId = 1;
    m_nextId = 2;
    m_shared->localId = 1;
    m_shared->hostId = 1;
    m_shared->hosting = true;
}

void PeerNetwork::onNewConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
    {
        if (m_closing)
        {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Done before the new link is added, so the newcomer is neither counted nor pushed out.
        // With the default of 8, the ninth to arrive finds eight waiting and the oldest of them
        // goes.
        pushOutWaiting();
        Link* link = addLink(socket, LinkKind::Incoming);
        // This deadline outlives the greeting if the link is parked: onRejoin does not restart it,
        // so a parked rejoin has what is left of the same time, and the reason given follows the
        // kind when it runs out. Becoming a player clears it.
        setDeadline(link, m_limits.greetingMs,
                    [this, link]
                    {
                        if (link->kind == LinkKind::Parked)
                            reject(link, "No session to rejoin");
                        else if (link->kind == LinkKind::Incoming)
                            reject(link, "No greeting came in time");
                    });
        // Bytes that came with the connection.
        if (socket->bytesAvailable() > 0)
            onReadable(link);
    }
}

// Counts only links without a greeting; players and parked rejoins take no place here.
void PeerNetwork::pushOutWaiting()
{
    std::size_t waiting = 0;
    Link* oldest = nullptr;
    for (const auto& l : m_links)
        if (l->kind == LinkKind::Incoming)
        {
            ++waiting;
            // addLink appends, so the first Incoming link found is the one that has waited
            // longest.
            if (!oldest)
                oldest = l.get();
        }
    // An honest caller greets at once: the link that waited longest goes.
    if (oldest && waiting >= m_limits.waitingLinks)
        reject(oldest, "Too many connections are waiting to join");
}

// Answers one query per connection: the session's instance and name go out and the link closes.
void PeerNetwork::onEnumQuery(Link* link, const PeerRawFrame& frame)
{
    // A host hears the version before the rest, which another version may
    // shape otherwise, and tells a program of another version why it cannot
    // join rather than leaving it to find no host.
    const std::optional<PeerGreetingHead> head = parsePeerGreetingHead(frame.payload);
    // A peer that does not host gives no version refusal either; it goes on to the silent drop
    // below.
    if (m_state == State::Hosting && head && head->magic == kPeerMagic && head->version != kPeerProtocolVersion)
    {
        reject(link, versionRefusal(head->version));
        return;
    }
    const std::optional<PeerEnumQuery> query = parsePeerEnumQuery(frame.payload);
    if (!query)
    {
        malformed(link, "unreadable query", frame.type);
        dropLink(link);
        return;
    }
    // Only a host of this application answers; anyone else hears nothing.
    if (m_state != State::Hosting || query->magic != kPeerMagic || query->application != m_application)
    {
        // No answer at all: the asking side sees a lost probe and spends its remaining tries.
        dropLink(link);
        return;
    }
    PeerEnumReply reply;
    reply.instance = m_instance;
    reply.sessionName = m_sessionName;
    write(link, encodePeerFrame(reply));
    // Not dropLink, which would discard the reply still in the socket's buffer.
    closeGracefully(link);
}

// For a caller of version 1 this gives "Protocol version 1 is not the host's version 2".
std::string PeerNetwork::versionRefusal(unsigned version)
{
    char reason[128];
    std::snprintf(reason, sizeof reason, "Protocol version %u is not the host's version %u", version,
                  static_cast<unsigned>(kPeerProtocolVersion));
    return reason;
}

// Logs the host's refusal and returns its reason, or a general one when the frame cannot be read.
// The link is not dropped here; call this before dropping it.
std::string PeerNetwork::refusalOf(Link* link, const PeerRawFrame& frame)
{
    const std::optional<PeerReject> refusal = parsePeerReject(frame.payload);
    const std::string reason = refusal ? refusal->reason : std::string("The host refused the connection");
    LogMessage(LOG_TO_PROGRAM, false, LOG_NOTICE, ID_INFO, __FILE__, __LINE__, kReceive, "The host at %s refused: %s",
               describe(link).c_str(), cleanUtf8(reason, kPeerMaxReasonBytes).c_str());
    return reason;
}

// Tells the other side why, then closes. The order matters: the log line needs the link's present
// kind and address, and write ignores a link that closeGracefully has marked as closing.
void PeerNetwork::reject(Link* link, const std::string& reason)
{
    logOnce(link, "refused: " + reason, "Refused " + describe(link) + ": " + reason, LOG_NOTICE);
    PeerReject refusal;
    refusal.reason = reason;
    write(link, encodePeerFrame(refusal));
    closeGracefully(link);
}

// Turns a waiting link into a player, or refuses it with the first reason that applies. Nothing is
// changed in the session until all checks have passed.
void PeerNetwork::onHello(Link* link, const PeerHello& hello)
{
    if (hello.magic != kPeerMagic)
    {
        malformed(link, "not this program's protocol", static_cast<unsigned>(PeerFrameType::Hello));
        dropLink(link);
        return;
    }
    if (hello.version != kPeerProtocolVersion)
    {
        reject(link, versionRefusal(hello.version));
        return;
    }
    if (hello.application != m_application)
    {
        reject(link, "The host runs a different application");
        return;
    }
    // Asked before the check for hosting, because a rejoin may also reach a peer that has not yet
    // noticed the loss of the host and will take over later.
    if (hello.rejoinId != 0)
    {
        onRejoin(link, hello);
        return;
    }
    if (m_state != State::Hosting)
    {
        reject(link, "This computer is not hosting a session");
        return;
    }
    // The host is not in m_players, hence the 1. With 254 others the session has its 255 and the
    // next caller is refused.
    if (m_players.size() + 1 >= kPeerMaxPlayers)
    {
        reject(link, "The session is full");
        return;
    }
    if (nameTaken(hello.name))
    {
        // Another player under a name already in the session could speak
        // as that player: its chat lines would read the same.
        reject(link, "A player of that name is already in the session");
        return;
    }
    Player player;
    // The counter only goes up while this peer hosts, so the id of a player who left is not handed
    // to the next one.
    player.id = m_nextId++;
    player.name = hello.name;
    // The address is the one seen on the link, but the port is the one the player says it listens
    // on: the link's own remote port is just its outgoing end.
    player.address = addressOf(link);
    player.port = hello.listenPort;
    // In a new player's greeting this field already holds the digest, so it is stored as it is and
    // compared in onRejoin.
    player.rejoinDigest = hello.rejoinKey;
    player.link = link;
    // From here the link's frames go to onPlayerFrame and its loss removes the player.
    link->kind = LinkKind::Player;
    link->playerId = player.id;
    clearDeadline(link);

    PeerWelcome welcome;
    welcome.instance = m_instance;
    welcome.yourId = player.id;
    welcome.hostId = m_localId;
    welcome.players = roster(player.id);
    // The first frame on the link after the greeting: the caller drops the link if anything but a
    // Welcome, a Reject or a Ping comes before it.
    write(link, encodePeerFrame(welcome));
    // Everyone hears of the new player before anything it sends.
    const std::vector<std::uint8_t> joined = encodePeerJoined(infoOf(player));
    // The new player is not in m_players yet, so it gets no notice of its own arrival, which it
    // would log as a fault.
    for (auto& [id, other] : m_players)
        deliver(other, joined);
    // Taken before the move below empties the player.
    const unsigned id = player.id;
    const std::string name = player.name;
    m_players.emplace(id, std::move(player));
    m_shared->pushPlayer(name, id, PEER_NOTICE_JOINED);
}

// The host's own name is checked apart, as the host has no entry in m_players. A player still
// expected to rejoin keeps its name reserved.
bool PeerNetwork::nameTaken(const std::string& name) const
{
    const QString key = nameKey(name);
    if (key == nameKey(m_playerName))
        return true;
    for (const auto& [id, player] : m_players)
        if (key == nameKey(player.name))
            return true;
    return false;
}

// Reached from a fresh greeting and, through becomeHost, from a parked one. A host checks the
// rejoin now; a peer that is still a caller keeps it for later.
void PeerNetwork::onRejoin(Link* link, const PeerHello& hello)
{
    auto it = m_players.find(hello.rejoinId);
    if (m_state == State::Hosting)
    {
        // Only players that becomeHost marked as expected may return, so a rejoin cannot take the
        // place of a player whose link is alive.
        if (it == m_players.end() || !it->second.expected)
        {
            reject(link, "No such player in this session");
            return;
        }
        // The id is public: only the secret behind the digest the player
        // greeted with shows that this is that player.
        if (!sameKey(digestOf(hello.rejoinKey), it->second.rejoinDigest))
        {
            reject(link, "The rejoin does not prove it is that player");
            return;
        }
        Player& player = it->second;
        player.link = link;
        // Cleared at once, so a second rejoin under this id is refused and expireRejoins passes
        // the player over.
        player.expected = false;
        player.address = addressOf(link);
        player.port = hello.listenPort;
        link->kind = LinkKind::Player;
        link->playerId = player.id;
        clearDeadline(link);
        PeerWelcome welcome;
        welcome.instance = m_instance;
        welcome.yourId = player.id;
        welcome.hostId = m_localId;
        welcome.players = roster(player.id);
        write(link, encodePeerFrame(welcome));
        // Frames that deliver held back since the change of host follow the welcome in their first
        // order.
        for (const auto& frame : player.pending)
            write(link, frame);
        player.pending.clear();
        // When nobody else is awaited the timer has no work left; otherwise it keeps running for
        // the rest.
        bool waiting = false;
        for (const auto& [id, p] : m_players)
            waiting = waiting || p.expected;
        if (!waiting && m_rejoinTimer)
            m_rejoinTimer->stop();
        return;
    }
    // The player lost the host before this peer did: it waits here until
    // this peer finds the host gone too and takes over.
    if ((m_state == State::Connected || m_state == State::Migrating) && it != m_players.end())
    {
        // The secret is not checked yet. becomeHost puts the kept greeting through onRejoin again,
        // and tryNextHost refuses it if another peer becomes the host.
        link->kind = LinkKind::Parked;
        link->parked = hello;
        return;
    }
    reject(link, "No session to rejoin");
}

void PeerNetwork::rejectParked(const std::string& reason)
{
    // Gathered first, because reject may drop a link and so change m_links under the loop.
    std::vector<Link*> parked;
    for (const auto& l : m_links)
        if (l->kind == LinkKind::Parked)
            parked.push_back(l.get());
    for (Link* l : parked)
        reject(l, reason);
}

PeerPlayerInfo PeerNetwork::infoOf(const Player& player) const
{
    PeerPlayerInfo info;
    info.id = player.id;
    info.name = player.name;
    info.address = player.address;
    info.port = static_cast<std::uint16_t>(player.port);
    info.rejoinDigest = player.rejoinDigest;
    return info;
}

// Everyone but the receiver, this peer first. Its own address stays empty, since it cannot know
// under which one it was reached; the receiver fills that in.
std::vector<PeerPlayerInfo> PeerNetwork::roster(unsigned except) const
{
    std::vector<PeerPlayerInfo> out;
    PeerPlayerInfo self;
    self.id = m_localId;
    self.name = m_playerName;
    self.port = static_cast<std::uint16_t>(m_shared->listenPort.load());
    self.rejoinDigest = digestOf(m_rejoinSecret);
    out.push_back(self);
    for (const auto& [id, player] : m_players)
        if (id != except)
            out.push_back(infoOf(player));
    return out;
}

// A linked player gets the frame now and an expected one after its rejoin; for a player with
// neither it is discarded.
void PeerNetwork::deliver(Player& player, const std::vector<std::uint8_t>& frame)
{
    if (player.link)
        write(player.link, frame);
    else if (player.expected)
        player.pending.push_back(frame);
}

// Used by a host and by a caller alike, but only a host passes the news on. An unknown id does
// nothing.
void PeerNetwork::removePlayer(unsigned id)
{
    auto it = m_players.find(id);
    if (it == m_players.end())
        return;
    const std::string name = it->second.name;
    if (Link* link = it->second.link)
    {
        // The link may live on a while as Closing; without the id its later log lines name no
        // player.
        link->playerId = 0;
        closeGracefully(link);
    }
    // Erased before the Left goes round, so the player who is gone is not among those told.
    m_players.erase(it);
    if (m_state == State::Hosting)
    {
        PeerLeft left;
        left.id = id;
        const std::vector<std::uint8_t> frame = encodePeerFrame(left);
        for (auto& [other, player] : m_players)
            deliver(player, frame);
    }
    m_shared->pushPlayer(name, id, PEER_NOTICE_LEFT);
}

// The host's side of a player's link: it relays data, answers pings and takes the goodbye. Bad
// frames are logged and skipped; the link stays.
void PeerNetwork::onPlayerFrame(Link* link, const PeerRawFrame& frame)
{
    const unsigned sender = link->playerId;
    switch (static_cast<PeerFrameType>(frame.type))
    {
    case PeerFrameType::Data:
    {
        const std::optional<PeerData> data = parsePeerData(frame.payload);
        if (!data)
        {
            malformed(link, "unreadable data", frame.type);
            return;
        }
        // The host stamps the sender: whatever the frame claims, it comes from this link.
        PeerData relay;
        relay.from = sender;
        relay.to = data->to;
        relay.bytes = data->bytes;
        // Checked before the addressee, so such a text stays with the host even when it names
        // another player. With hostOnlyLeads empty no text matches.
        if (!data->bytes.empty() && m_limits.hostOnlyLeads.find(data->bytes[0]) != std::string::npos)
            queueMessage(link, data->bytes, sender);
        else if (data->to == 0)
        {
            // Encoded once and sent to each of the others; the sender does not get its own text
            // back.
            const std::vector<std::uint8_t> out = encodePeerFrame(relay);
            for (auto& [id, player] : m_players)
                if (id != sender)
                    deliver(player, out);
            // Comes last because it may close the sender's link and remove the player: the others
            // then get the text before the Left.
            queueMessage(link, data->bytes, sender);
        }
        else if (data->to == m_localId)
            queueMessage(link, data->bytes, sender);
        else if (data->to != sender && m_players.count(data->to))
            deliver(m_players[data->to], encodePeerFrame(relay));
        else
            malformed(link, "data for no other player", frame.type);
        return;
    }
    case PeerFrameType::Bye:
    case PeerFrameType::Ping:
    case PeerFrameType::Pong:
        // A Pong needs no handling beyond this, as onReadable has already noted that the link was
        // heard.
        if (!parsePeerEmpty(frame.payload))
            malformed(link, "payload on a frame that has none", frame.type);
        else if (frame.type == static_cast<std::uint8_t>(PeerFrameType::Bye))
            removePlayer(sender);
        else if (frame.type == static_cast<std::uint8_t>(PeerFrameType::Ping))
            write(link, encodePeerFrame(PeerFrameType::Pong));
        return;
    default:
        malformed(link, "unexpected frame from a player", frame.type);
        return;
    }
}

// ----- caller side -----

void PeerNetwork::handshake(const QHostAddress& address, unsigned port, unsigned rejoinId,
                            std::function<void(unsigned, const std::string&, Link*, const PeerWelcome*)> done)
{
    // Starts one attempt and returns at once; the outcome reaches done through finishHandshake.
    // m_handshake holds a single attempt, so the last one must have ended before the next begins.
    auto* socket = new QTcpSocket();
    Link* link = addLink(socket, LinkKind::Handshake);
    m_handshake.link = link;
    m_handshake.done = std::move(done);
    m_handshake.hello = PeerHello();
    m_handshake.hello.application = m_application;
    m_handshake.hello.name = m_playerName;
    // Lets the others reach this peer should it host later. If it does not listen the port is 0,
    // and tryNextHost passes it over.
    m_handshake.hello.listenPort = static_cast<std::uint16_t>(m_shared->listenPort.load());
    m_handshake.hello.rejoinId = rejoinId;
    m_handshake.hello.rejoinKey = rejoinId != 0 ? m_rejoinSecret : digestOf(m_rejoinSecret);
    QObject::connect(socket, &QTcpSocket::connected, m_guard.get(),
                     [this, link] { write(link, encodePeerFrame(m_handshake.hello)); });
    // One time limit covers both the connecting and the wait for the welcome.
    setDeadline(link, m_limits.welcomeMs,
                [this, link]
                {
                    dropLink(link);
                    finishHandshake(PEER_E_TIMEOUT, "The host did not answer in time", nullptr);
                });
    socket->connectToHost(address, static_cast<quint16>(port));
}

// Ends the attempt and reports it at most once. The link is handed over only with code 0; on
// failure the callers have dropped it already.
void PeerNetwork::finishHandshake(unsigned code, const std::string& why, const PeerWelcome* welcome)
{
    Link* link = m_handshake.link;
    // Moved out and cleared before the call, because the callback may start the next handshake,
    // whose state would otherwise be wiped. It is empty after a shutdown.
    auto done = std::move(m_handshake.done);
    m_handshake.link = nullptr;
    m_handshake.done = nullptr;
    if (done)
        done(code, why, code == 0 ? link : nullptr, welcome);
}

// Needs a numeric address, since QHostAddress resolves no names. A bad one is reported through
// done before this returns; otherwise done runs when the handshake ends.
void PeerNetwork::join(const PeerHost& host, const std::string& playerName, Done done)
{
    m_playerName = playerName;
    m_state = State::Joining;
    const QHostAddress address(QString::fromStdString(host.address));
    if (address.isNull())
    {
        m_state = State::Idle;
        done(PEER_E_ADDRESS, "Not a host address: " + host.address);
        return;
    }
    m_instance = host.instance;
    m_sessionName = host.sessionName;
    // Made before the handshake, which sends its digest. The secret is kept so that this player
    // can prove itself to a later host.
    m_rejoinSecret = newRejoinSecret();
    handshake(address, host.port,
              0, [this, host, done](unsigned code, const std::string& why, Link* link, const PeerWelcome* welcome) {
                  if (code != 0)
                  {
                      m_state = State::Idle;
                      done(code, why);
                      return;
                  }
                  // A success always brings a link and a welcome. From here on its loss starts a
                  // change of host instead of failing the join.
                  link->kind = LinkKind::HostLink;
                  clearDeadline(link);
                  m_hostLink = link;
                  m_localId = welcome->yourId;
                  m_hostId = welcome->hostId;
                  m_instance = welcome->instance;
                  m_nextId = 2;
                  m_state = State::Connected;
                  m_shared->localId = m_localId;
                  m_shared->hostId = m_hostId;
                  for (const PeerPlayerInfo& info : welcome->players)
                  {
                      Player p;
                      p.id = info.id;
                      p.name = info.name;
                      // The host leaves its own address empty, so the one this peer has just
                      // reached it at is put in.
                      p.address = info.id == m_hostId ? host.address : info.address;
                      p.port = info.port;
                      p.rejoinDigest = info.rejoinDigest;
                      m_players.emplace(p.id, p);
                      m_shared->pushPlayer(p.name, p.id, PEER_NOTICE_JOINED);
                  }
                  done(0, std::string());
              });
}

// The caller's side of the host link. What the host says is still checked against the known
// roster, and a frame that does not fit it is logged and skipped.
void PeerNetwork::onHostFrame(Link* link, const PeerRawFrame& frame)
{
    switch (static_cast<PeerFrameType>(frame.type))
    {
    case PeerFrameType::Data:
    {
        const std::optional<PeerData> data = parsePeerData(frame.payload);
        if (!data)
        {
            malformed(link, "unreadable data", frame.type);
            return;
        }
        // The host leaves the sender out when it relays, so this peer's own id as the sender is as
        // wrong as an unknown one.
        if (data->from == m_localId || !m_players.count(data->from) || (data->to != 0 && data->to != m_localId))
        {
            malformed(link, "data from or to no such player", frame.type);
            return;
        }
        queueMessage(link, data->bytes, data->from);
        return;
    }
    case PeerFrameType::Joined:
    {
        const std::optional<PeerPlayerInfo> info = parsePeerJoined(frame.payload);
        if (!info || info->id == m_localId || m_players.count(info->id))
        {
            malformed(link, "unreadable or repeated player", frame.type);
            std::printf("Failed GetPeerInfo: 0x%X\n", PEER_E_MALFORMED);
            std::fflush(stdout);
            return;
        }
        Player p;
        p.id = info->id;
        p.name = info->name;
        p.address = info->address;
        p.port = info->port;
        p.rejoinDigest = info->rejoinDigest;
        m_players.emplace(p.id, p);
        m_shared->pushPlayer(p.name, p.id, PEER_NOTICE_JOINED);
        return;
    }
    case PeerFrameType::Left:
    {
        const std::optional<PeerLeft> left = parsePeerLeft(frame.payload);
        // The host's own departure comes as a Bye or a lost link, which start the change of host;
        // a Left naming it is refused, as removing it here would leave a session without one.
        if (!left || left->id == m_hostId || !m_players.count(left->id))
        {
            malformed(link, "unreadable or unknown player", frame.type);
            return;
        }
        removePlayer(left->id);
        return;
    }
    case PeerFrameType::Bye:
    case PeerFrameType::Ping:
    case PeerFrameType::Pong:
        if (!parsePeerEmpty(frame.payload))
            malformed(link, "payload on a frame that has none", frame.type);
        else if (frame.type == static_cast<std::uint8_t>(PeerFrameType::Bye))
        {
            // Dropped first, so that no old host link is in place when the search for the next
            // host begins.
            dropLink(link);
            onHostLost();
        }
        else if (frame.type == static_cast<std::uint8_t>(PeerFrameType::Ping))
            write(link, encodePeerFrame(PeerFrameType::Pong));
        return;
    default:
        malformed(link, "unexpected frame from the host", frame.type);
        return;
    }
}

// Starts the change of host. Only the Connected state gets through, so a loss noticed while a
// change is under way does not start a second one.
void PeerNetwork::onHostLost()
{
    if (m_closing || m_state != State::Connected)
        return;
    m_state = State::Migrating;
    const unsigned old = m_hostId;
    // Players lost on the way are gathered in m_lost. Their notices wait until the new host is
    // settled, so the program hears of the new host first.
    m_lost.emplace_back(old, m_players[old].name);
    m_players.erase(old);
    m_shared->hostId = 0;
    tryNextHost();
}

// Peers with the same roster and candidates pick the same player without talking to each other:
// from 2, 3 and 5 it is 2, or 3 if only 3 and 5 may host. Each failed candidate is erased and the
// choice made again, so it ends at the latest with this peer alone.
void PeerNetwork::tryNextHost()
{
    // The oldest remaining player of those that may host takes over: the
    // lowest id. When none of them is left this peer hosts, so that no
    // player the program keeps out ever does.
    std::set<unsigned> allowed;
    {
        // Copied under the lock, so the lock is not held while links are opened below.
        const std::lock_guard<std::mutex> lock(m_shared->candidateMutex);
        allowed = m_shared->hostCandidates;
    }
    // An empty set means no restriction: everyone may host.
    const auto mayHost = [&](unsigned id) { return allowed.empty() || allowed.count(id) > 0; };
    unsigned candidate = mayHost(m_localId) ? m_localId : 0;
    for (const auto& [id, player] : m_players)
        if (mayHost(id) && (candidate == 0 || id < candidate))
            candidate = id;
    if (candidate == 0)
        candidate = m_localId;
    if (candidate == m_localId)
    {
        becomeHost();
        return;
    }
    const Player& next = m_players[candidate];
    const QHostAddress address(QString::fromStdString(next.address));
    if (address.isNull() || next.port == 0)
    {
        // Stored before the erase, since next refers into m_players.
        m_lost.emplace_back(candidate, next.name);
        m_players.erase(candidate);
        tryNextHost();
        return;
    }
    m_joinCandidate = candidate;
    handshake(address, next.port, m_localId,
              [this, candidate](unsigned code, const std::string&, Link* link, const PeerWelcome* welcome) {
                  // The welcome must confirm both sides: this peer under its old id and the chosen
                  // candidate as host. Anything else counts as a failed candidate.
                  if (code != 0 || welcome->yourId != m_localId || welcome->hostId != candidate)
                  {
                      // There is a link only if a welcome came but named the wrong ids; after
                      // other failures it is already gone.
                      if (link)
                          dropLink(link);
                      m_lost.emplace_back(candidate, m_players[candidate].name);
                      m_players.erase(candidate);
                      tryNextHost();
                      return;
                  }
                  link->kind = LinkKind::HostLink;
                  clearDeadline(link);
                  m_hostLink = link;
                  m_hostId = candidate;
                  m_state = State::Connected;
                  m_shared->hostId = candidate;
                  // These peers expected this one to take over. Told no, they can go on to their
                  // next candidate instead of waiting.
                  rejectParked("No session to rejoin");
                  // The new host's roster holds: players it does not know are gone.
                  std::map<unsigned, Player> players;
                  std::vector<unsigned> added;
                  for (const PeerPlayerInfo& info : welcome->players)
                  {
                      Player p;
                      p.id = info.id;
                      p.name = info.name;
                      p.address = info.id == candidate ? m_players[candidate].address : info.address;
                      p.port = info.port;
                      p.rejoinDigest = info.rejoinDigest;
                      // Asked against the old roster, which is replaced only further down.
                      if (!m_players.count(info.id))
                          added.push_back(info.id);
                      players.emplace(p.id, p);
                  }
                  // The players who leave are those lost while candidates were tried and those the
                  // new host does not list.
                  std::vector<std::pair<unsigned, std::string>> gone = m_lost;
                  for (const auto& [id, p] : m_players)
                      if (!players.count(id))
                          gone.emplace_back(id, p.name);
                  m_lost.clear();
                  m_players = std::move(players);
                  // The order is what the program sees: the new host, then who left, then who is
                  // new.
                  m_shared->post(PEER_NOTICE_HOST_CHANGED, candidate);
                  for (const auto& [id, name] : gone)
                      m_shared->pushPlayer(name, id, PEER_NOTICE_LEFT);
                  for (unsigned id : added)
                      m_shared->pushPlayer(m_players[id].name, id, PEER_NOTICE_JOINED);
                  // Texts written during the change go out now. One addressed to a player who is
                  // gone is refused by send and so dropped.
                  std::vector<Outgoing> outbox = std::move(m_outbox);
                  m_outbox.clear();
                  for (const Outgoing& o : outbox)
                      send(o.to, o.text);
              });
}

// Takes over with the players this peer knows. They are not linked yet; each must rejoin before
// the timer runs out.
void PeerNetwork::becomeHost()
{
    m_state = State::Hosting;
    m_hostId = m_localId;
    m_shared->hostId = m_localId;
    m_shared->hosting = true;
    // The next id must be above every one known, lost players included: with this peer 2, players
    // 3 and 5 and the lost host 1, new players start at 6.
    unsigned highest = m_localId;
    for (const auto& [id, player] : m_players)
        highest = std::max(highest, id);
    for (const auto& lost : m_lost)
        highest = std::max(highest, lost.first);
    m_nextId = highest + 1;
    for (auto& [id, player] : m_players)
    {
        // From here deliver keeps frames for these players until they are back.
        player.expected = true;
        player.link = nullptr;
        player.pending.clear();
    }
    m_shared->post(PEER_NOTICE_HOST_CHANGED, m_localId);
    for (const auto& [id, name] : m_lost)
        m_shared->pushPlayer(name, id, PEER_NOTICE_LEFT);
    m_lost.clear();
    if (!m_players.empty())
    {
        m_rejoinTimer = std::make_unique<QTimer>();
        m_rejoinTimer->setSingleShot(true);
        QObject::connect(m_rejoinTimer.get(), &QTimer::timeout, m_guard.get(), [this] { expireRejoins(); });
        m_rejoinTimer->start(kRejoinMs);
    }
    // Handled after the players are marked as expected, because onRejoin refuses anyone who is
    // not. The list is gathered first, as a refusal may change m_links.
    std::vector<Link*> parked;
    for (const auto& l : m_links)
        if (l->kind == LinkKind::Parked)
            parked.push_back(l.get());
    for (Link* l : parked)
        if (!l->dead)
            onRejoin(l, l->parked);
    // Sent last, now that the state is Hosting: players already back get these texts at once and
    // the others find them after their welcome.
    std::vector<Outgoing> outbox = std::move(m_outbox);
    m_outbox.clear();
    for (const Outgoing& o : outbox)
        send(o.to, o.text);
}

// Whoever has not come back by now has left. The ids are gathered first because removePlayer
// erases from the map.
void PeerNetwork::expireRejoins()
{
    std::vector<unsigned> missing;
    for (const auto& [id, player] : m_players)
        if (player.expected)
            missing.push_back(id);
    for (unsigned id : missing)
        removePlayer(id);
}

// 0 means the text was accepted, not that it arrived. A player cannot send to itself; 0 as the
// addressee means everyone else.
unsigned PeerNetwork::send(unsigned to, const std::string& text)
{
    if (to != 0 && to == m_localId)
        return PEER_E_NO_PLAYER;
    PeerData data;
    data.from = m_localId;
    data.to = to;
    data.bytes = text;
    // The NUL travels with the text, so "Hi" takes three bytes in the frame; the receiver cuts it
    // off again in cutAtNul.
    data.bytes.push_back('\0');
    switch (m_state)
    {
    case State::Hosting:
    {
        const std::vector<std::uint8_t> frame = encodePeerFrame(data);
        if (to == 0)
        {
            for (auto& [id, player] : m_players)
                deliver(player, frame);
            return 0;
        }
        auto it = m_players.find(to);
        if (it == m_players.end())
            return PEER_E_NO_PLAYER;
        deliver(it->second, frame);
        return 0;
    }
    // A caller has no links to other players: everything goes to the host, which relays it.
    case State::Connected:
        if (to != 0 && !m_players.count(to))
            return PEER_E_NO_PLAYER;
        write(m_hostLink, encodePeerFrame(data));
        return 0;
    case State::Migrating:
        if (to != 0 && !m_players.count(to))
            return PEER_E_NO_PLAYER;
        // Kept as given, without the NUL, since the text goes through send again once a host is
        // settled.
        m_outbox.push_back({to, text});
        return 0;
    default:
        return PEER_E_NOT_CONNECTED;
    }
}

// ----- enumeration -----

void PeerNetwork::enumerate(const std::string& host, unsigned port, Done done)
{
    // Starts from fresh state, with the count of tries at 0. The result comes through done, and a
    // host that was found through m_shared.
    m_enum = Enumeration();
    m_enum.host = host;
    m_enum.port = port;
    m_enum.done = std::move(done);
    startProbe();
}

void PeerNetwork::startProbe()
{
    m_enum.attemptStart = now();
    auto* socket = new QTcpSocket();
    Link* link = addLink(socket, LinkKind::Probe);
    m_enum.link = link;
    QObject::connect(socket, &QTcpSocket::connected, m_guard.get(), [this, link] {
        PeerEnumQuery query;
        query.application = m_application;
        write(link, encodePeerFrame(query));
    });
    // Covers the name lookup, the connecting and the reply together.
    setDeadline(link, kProbeMs, [this, link] { probeFailed(link); });
    socket->connectToHost(QString::fromStdString(m_enum.host), static_cast<quint16>(m_enum.port));
}

// Ends one try. A link that is no longer the current probe is ignored, so a try counts as failed
// once only.
void PeerNetwork::probeFailed(Link* link)
{
    if (link->dead || m_enum.link != link)
        return;
    dropLink(link);
    m_enum.link = nullptr;
    // Counted before the comparison, so the fourth failure ends the search.
    if (++m_enum.attempt >= kProbeTries)
    {
        finishEnumeration(PEER_E_FAIL);
        return;
    }
    // The tries keep their spacing however fast one fails.
    const qint64 wait = std::max<qint64>(0, m_enum.attemptStart + kProbeMs - now());
    // A try that failed after 200 ms waits another 800; one that used up its second waits no
    // longer. The state is looked at again on firing, since a shutdown may have come in between.
    QTimer::singleShot(static_cast<int>(wait), m_guard.get(), [this] {
        if (m_enum.done && !m_closing)
            startProbe();
    });
}

// Moved out before the call, so the callback may start a new enumeration, and a second finish
// finds nothing to report.
void PeerNetwork::finishEnumeration(unsigned code, const std::string& why)
{
    Done done = std::move(m_enum.done);
    m_enum.done = nullptr;
    if (done)
        done(code, why);
}

// ----- keeping links alive, closing -----

void PeerNetwork::onTick()
{
    const qint64 t = now();
    reportRepeats(m_waitingRepeats, "links that had not greeted");
    for (const auto& l : m_links)
        reportRepeats(l->repeats, describe(l.get()));
    // Gathered first, because losing a link changes m_links and may even set off a change of host.
    std::vector<Link*> silent;
    for (const auto& l : m_links)
    {
        // The other kinds run under deadlines of their own and need no ping.
        if (l->kind != LinkKind::Player && l->kind != LinkKind::HostLink)
            continue;
        if (t - l->lastHeard > kSilenceMs)
            silent.push_back(l.get());
        else
            write(l.get(), encodePeerFrame(PeerFrameType::Ping));
    }
    for (Link* l : silent)
        if (!l->dead)
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, kReceive,
                       "Closed the link from %s: nothing heard for %lld seconds", describe(l).c_str(),
                       static_cast<long long>(kSilenceMs / 1000));
            onLost(l);
        }
}

// Says goodbye, writes out what is pending and frees all links, waiting for the sockets where
// needed. A second call does nothing.
void PeerNetwork::shutdown()
{
    if (m_closing)
        return;
    // Set before anything is closed, so a handler that still runs takes its short way out.
    m_closing = true;
    m_tick->stop();
    if (m_rejoinTimer)
        m_rejoinTimer->stop();
    // A join or enumeration under way gets no answer: its callback is dropped, not called.
    m_handshake.done = nullptr;
    m_enum.done = nullptr;
    // Every link to a player says goodbye and writes out what it holds;
    // nothing is written after the goodbye.
    const std::vector<std::uint8_t> bye = encodePeerFrame(PeerFrameType::Bye);
    for (const auto& l : m_links)
    {
        if (l->dead)
            continue;
        // With the handlers cut, the waiting below cannot run one that would drop a link and
        // change m_links inside this loop.
        QObject::disconnect(l->socket, nullptr, m_guard.get(), nullptr);
        if (l->kind == LinkKind::Player || l->kind == LinkKind::HostLink)
            write(l.get(), bye);
        // A Closing link gets no goodbye, as write refuses it, but its last frames, such as a
        // reason for refusal, are still written out.
        if (l->kind == LinkKind::Player || l->kind == LinkKind::HostLink || l->kind == LinkKind::Closing)
        {
            l->socket->flush();
            // Goes on while bytes keep leaving. A second without progress or an error ends it, so
            // a stalled peer cannot hold the shutdown for good.
            while (l->socket->bytesToWrite() > 0 && l->socket->waitForBytesWritten(1000))
            {
            }
            // The end of the stream follows what was written, whatever the
            // other side still sends.
            const qintptr fd = l->socket->socketDescriptor();
            if (fd >= 0)
                ::shutdown(static_cast<int>(fd), SHUT_WR);
        }
    }
    // A second pass, so the sockets are aborted only after every goodbye has been written.
    for (const auto& l : m_links)
        if (!l->dead)
        {
            l->dead = true;
            if (l->deadline)
                l->deadline->stop();
            l->socket->abort();
            // Deleted directly, because deleteLater would need an event loop that may not run
            // again. The handlers are already disconnected.
            delete l->socket;
            l->socket = nullptr;
        }
    m_links.clear();
    m_dead.clear();
    m_hostLink = nullptr;
    if (m_server)
    {
        // Closed after the links, since accepted sockets are children of the server and would be
        // deleted along with it.
        m_server->close();
        m_server.reset();
    }
    m_players.clear();
    m_state = State::Idle;
    m_shared->listenPort = 0;
    m_shared->hosting = false;
}

} // namespace platform
