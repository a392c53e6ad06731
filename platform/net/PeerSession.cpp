/*
 * Carries calls from the user-interface thread to a worker that lives on its own network thread,
 * and keeps the locked queues through which results come back. Short operations block in run()
 * until the worker has done them; enumeration and joining go through await(), which also waits for
 * a completion callback. A stage value enforces the order of calls: initialize,
 * createDeviceAddress, then host or enumHosts and connect, and sending once the session is open. A
 * failed step leaves the stage as it was, so it can be tried again, while close() ends the session
 * for good. Items are stored under a lock before their notice is posted, so whoever acts on a
 * notice finds the item already queued.
 */
#include "net/PeerSession.h"

#include "Logging.h"
#include "net/PeerAddress.h"
#include "net/PeerNetwork.h"
#include "net/PeerShared.h"
#include "system/Profile.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

namespace platform
{

namespace
{
std::atomic<unsigned> g_generation{0};

// Counts up atomically, so two sessions made at once still get different numbers. The value comes
// from the increment itself, because a second read of the counter could return another caller's
// number.
unsigned nextGeneration()
{
    unsigned g = ++g_generation;
    // After 0xFFFFFFFF the counter wraps to 0, which is reserved; the second increment then gives
    // 1.
    if (g == 0)
        g = ++g_generation;
    return g;
}

// The longest a synchronous call waits for the network thread; the network
// side ends every operation well before it on its own time-outs.
constexpr auto kBackstop = std::chrono::seconds(60);
} // namespace

// ----- shared state -----

PeerSession::Shared::Shared(WindowHandle window) : generation(nextGeneration()), notify(std::move(window)) {}

// The lock is held through the posting itself, so once clearNotify() has returned no other thread
// is still using the old window handle.
void PeerSession::Shared::post(unsigned id, unsigned player)
{
    std::lock_guard lock(notifyMutex);
    notify.post(id, generation, static_cast<LParam>(player));
}

void PeerSession::Shared::clearNotify()
{
    std::lock_guard lock(notifyMutex);
    notify = WindowHandle();
}

// Queues a message and updates two tallies, the sender's own and the one for all senders,
// returning both as they stood right after the push. If sender 3 has 15 bytes waiting in two
// messages and sender 4 has 20 in one, a 7-byte text from 3 returns {3, 22} and {4, 42}.
std::pair<PeerSession::Shared::Backlog, PeerSession::Shared::Backlog>
PeerSession::Shared::pushMessage(PeerMessage message)
{
    // Read before the message is moved into the queue, since the notice still needs it afterwards.
    const unsigned sender = message.sender;
    std::pair<Backlog, Backlog> now;
    {
        std::lock_guard lock(messageMutex);
        Backlog& from = waitingFrom[sender];
        ++from.messages;
        from.bytes += message.text.size();
        ++waiting.messages;
        waiting.bytes += message.text.size();
        // Copied under the lock: once it is released, popMessage() may change the tallies or erase
        // the sender's entry.
        now = {from, waiting};
        messages.Push(std::move(message));
    }
    post(PEER_NOTICE_MESSAGE, sender);
    return now;
}

// Takes the oldest message and undoes what pushMessage() counted for it, so the tallies cover just
// what is still waiting.
std::optional<PeerMessage> PeerSession::Shared::popMessage()
{
    std::lock_guard lock(messageMutex);
    if (messages.IsEmpty())
        return std::nullopt;
    PeerMessage message = messages.Pop();
    auto from = waitingFrom.find(message.sender);
    if (from != waitingFrom.end())
    {
        // The subtractions are capped at the current value because these counts are unsigned:
        // going below zero would wrap to a huge backlog.
        from->second.messages -= std::min<std::size_t>(from->second.messages, 1);
        from->second.bytes -= std::min(from->second.bytes, message.text.size());
        // Dropping the entry at zero keeps the map from growing with every player id that ever
        // sent something.
        if (from->second.messages == 0)
            waitingFrom.erase(from);
    }
    waiting.messages -= std::min<std::size_t>(waiting.messages, 1);
    waiting.bytes -= std::min(waiting.bytes, message.text.size());
    return message;
}

// Name and id go in under one lock, so the two queues stay in step: the nth name belongs to the
// nth id. The reader has to take one from each per notice, or later names pair with the wrong ids.
void PeerSession::Shared::pushPlayer(const std::string& name, unsigned id, unsigned notice)
{
    {
        std::lock_guard lock(playerMutex);
        names.Push(name);
        ids.Push(id);
    }
    post(notice, id);
}

// A session that answers again keeps its first entry and its place. Answers from A, B and A again
// leave B, A, and connect() takes the front one, B.
void PeerSession::Shared::addHost(const PeerHost& host)
{
    std::lock_guard lock(hostMutex);
    for (const PeerHost& h : hosts)
        if (h.instance == host.instance)
            return;
    hosts.insert(hosts.begin(), host);
}

void PeerSession::Shared::setError(unsigned code, const std::string& text)
{
    std::lock_guard lock(errorMutex);
    error = code;
    errorText = text;
}

// Empties the hosts, messages and players, each under its own lock. The last error is left alone,
// so its code and text can still be read after close().
void PeerSession::Shared::drain()
{
    {
        std::lock_guard lock(hostMutex);
        hosts.clear();
    }
    {
        std::lock_guard lock(messageMutex);
        messages.Clear();
        waitingFrom.clear();
        waiting = Backlog();
    }
    std::lock_guard lock(playerMutex);
    names.Clear();
    ids.Clear();
}

// ----- the network thread -----

struct PeerSession::Network
{
    QThread thread;
    QObject* anchor = nullptr; // lives on the thread: the target of every call
    PeerNetwork* worker = nullptr;

    // Runs fn on the network thread and waits for it.
    template <class F>
    void run(F fn)
    {
        // Blocking is what lets callers capture locals by reference. It must not be called from
        // the network thread itself, which would then wait for itself forever, and it needs that
        // thread's event loop running.
        QMetaObject::invokeMethod(anchor, fn, Qt::BlockingQueuedConnection);
    }

    // Starts an operation that ends later on the network thread and waits for its end.
    template <class Start>
    std::pair<unsigned, std::string> await(Start start)
    {
        // The promise is shared with the callback, so a completion that arrives after the wait has
        // given up still writes to a living object. The callback may run at most once, as a second
        // set_value throws; it may also run inside start, before the wait begins.
        auto promise = std::make_shared<std::promise<std::pair<unsigned, std::string>>>();
        std::future<std::pair<unsigned, std::string>> result = promise->get_future();
        run([this, start, promise] {
            start(worker, [promise](unsigned code, const std::string& why) { promise->set_value({code, why}); });
        });
        // Only the wait for the completion is limited by time; run() above has already returned by
        // then.
        if (result.wait_for(kBackstop) != std::future_status::ready)
            return {PEER_E_TIMEOUT, "The network did not answer"};
        return result.get();
    }
};

// ----- the session -----

PeerSession::PeerSession(WindowHandle notify, const PeerGuid& application, const PeerLimits& limits)
    : m_shared(std::make_shared<Shared>(std::move(notify))), m_application(application), m_limits(limits)
{
}

PeerSession::~PeerSession() { close(); }

// The format must hold exactly one conversion for an unsigned value, the code. The reason is not
// printed but kept for lastErrorText(), and the constant false lets callers fail in a single
// return.
bool PeerSession::fail(const char* format, unsigned code, const std::string& why)
{
    std::printf(format, code);
    std::fflush(stdout);
    m_shared->setError(code, why);
    return false;
}

bool PeerSession::initialize()
{
    if (m_stage != Stage::Created)
        return fail("Failed Initializing DirectPlay: 0x%X\n", PEER_E_STATE, "The session is already initialised");
    if (!QCoreApplication::instance())
        return fail("Failed Creating the IDirectPlay8Peer Object: 0x%X\n", PEER_E_NO_APPLICATION,
                    "No application object");
    auto network = std::make_unique<Network>();
    network->thread.setObjectName(QStringLiteral("peer-session"));
    network->anchor = new QObject();
    // The anchor has no parent, as moveToThread() requires, and changes threads before any call is
    // queued to it, so every functor sent to it runs on the network thread.
    network->anchor->moveToThread(&network->thread);
    network->thread.start();
    if (!network->thread.isRunning())
    {
        delete network->anchor;
        return fail("Failed Creating the IDirectPlay8Peer Object: 0x%X\n", PEER_E_NO_APPLICATION,
                    "The network thread did not start");
    }
    Network* n = network.get();
    auto shared = m_shared;
    const PeerGuid application = m_application;
    const PeerLimits limits = m_limits;
    // The worker is built on the network thread so that the Qt objects it creates belong there;
    // sockets and timers must be used on the thread that owns them.
    n->run([n, shared, application, limits] { n->worker = new PeerNetwork(shared, application, limits); });
    m_network = std::move(network);
    m_stage = Stage::Initialized;
    return true;
}

bool PeerSession::createDeviceAddress()
{
    if (m_stage != Stage::Initialized)
        return fail(m_stage == Stage::Created || m_stage == Stage::Closed
                        ? "Failed Creating the IDirectPlay8Address Object: 0x%X\n"
                        : "Failed Setting the Service Provider: 0x%X\n",
                    PEER_E_STATE, "The session is not ready for an address");
    int port = Profile::getInt("Network", "port", kPeerDefaultPort);
    // Checked while still signed, since -1 turned into unsigned would become a huge number. Both
    // -1 and 70000 fall back to 42817; 0 passes and means any free port.
    if (port < 0 || port > 65535)
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                   "PeerSession::createDeviceAddress", "The setting Network/port (%d) is no port: %d is used", port,
                   kPeerDefaultPort);
        port = kPeerDefaultPort;
    }
    m_port = static_cast<unsigned>(port);
    m_stage = Stage::Addressed;
    return true;
}

bool PeerSession::setPlayerName(const std::string& name)
{
    if (m_stage == Stage::Created || m_stage == Stage::Closed)
        return false;
    // host() and connect() copy this name when they run, so a later change shows in playerName()
    // but is not passed to the worker.
    m_name = cleanUtf8(name, kPeerMaxNameBytes);
    return true;
}

bool PeerSession::host(const std::string& sessionName)
{
    if (m_stage != Stage::Addressed)
        return fail("Failed Hosting: 0x%X\n", PEER_E_STATE, "The session cannot host now");
    unsigned code = 0;
    std::string why;
    const unsigned port = m_port;
    const std::string title = cleanUtf8(sessionName, kPeerMaxSessionNameBytes);
    const std::string name = m_name;
    Network* n = m_network.get();
    n->run([n, port, title, name, &code, &why] {
        // A host does not accept a substitute port, because callers look for it at the configured
        // one.
        code = n->worker->listen(port, false, &why);
        if (code == 0)
            n->worker->startHosting(title, name);
    });
    if (code != 0)
        return fail("Failed Hosting: 0x%X\n", code, why);
    m_stage = Stage::Open;
    return true;
}

bool PeerSession::enumHosts(const std::string& address)
{
    if (m_stage != Stage::Addressed)
        return fail(m_stage == Stage::Open ? "Failed Enumerating the Hosts:  0x%X\n"
                                           : "Failed Creating Host Address: 0x%X\n",
                    PEER_E_STATE, "The session cannot look for hosts now");
    const std::optional<PeerAddress> parsed = parsePeerAddress(address, m_port);
    if (!parsed)
        return fail("Failed Adding Hostname to Host Address: 0x%X\n", PEER_E_ADDRESS,
                    "Not a host address: " + cleanUtf8(address, kPeerMaxAddressBytes));
    const std::pair<unsigned, std::string> result = m_network->await([parsed](PeerNetwork* w, PeerNetwork::Done done) {
        w->enumerate(parsed->host, parsed->port, std::move(done));
    });
    // A refusal keeps the host's own reason; any other failure is reworded to name the address
    // that was asked.
    if (result.first == PEER_E_REJECTED)
        return fail("Failed Enumerating the Hosts:  0x%X\n", result.first, result.second);
    if (result.first != 0)
        return fail("Failed Enumerating the Hosts:  0x%X\n", result.first,
                    "No session answered at " + cleanUtf8(address, kPeerMaxAddressBytes));
    return true;
}

bool PeerSession::connect()
{
    if (m_stage != Stage::Addressed)
        return fail("Failed Connecting to Host: 0x%x\n", PEER_E_STATE, "The session cannot connect now");
    const std::vector<PeerHost> hosts = foundHosts();
    if (hosts.empty())
        return fail("Failed Duplicating Host Address: 0x%x\n", PEER_E_FAIL, "No host was found");
    const PeerHost first = hosts.front();
    const unsigned port = m_port;
    const std::string name = m_name;
    const std::pair<unsigned, std::string> result =
        m_network->await([first, port, name](PeerNetwork* w, PeerNetwork::Done done) {
            // A caller listens too, so that it can take the session over when the host goes.
            std::string why;
            // Unlike a host, a caller may fall back to any free port, so two peers on one machine
            // can both listen.
            const unsigned code = w->listen(port, true, &why);
            if (code != 0)
            {
                done(code, why);
                return;
            }
            w->join(first, name, std::move(done));
        });
    if (result.first != 0)
        return fail("Failed Connecting to Host: 0x%x\n", result.first, result.second);
    m_stage = Stage::Open;
    return true;
}

bool PeerSession::sendText(unsigned playerId, const std::string& text)
{
    if (m_stage != Stage::Open)
        return fail("Failed sending data: 0x%x\n", PEER_E_NOT_CONNECTED, "Not in a session");
    if (text.size() > kPeerMaxText)
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "PeerSession::sendText",
                   "A text of %zu bytes is over the limit of %zu and was not sent", text.size(), kPeerMaxText);
        return fail("Failed sending data: 0x%x\n", PEER_E_TOO_LARGE, "The text is too long to send");
    }
    unsigned code = 0;
    Network* n = m_network.get();
    n->run([n, playerId, &text, &code] { code = n->worker->send(playerId, text); });
    if (code != 0)
        return fail("Failed sending data: 0x%x\n", code,
                    code == PEER_E_NO_PLAYER ? "No such player in the session" : "Not in a session");
    return true;
}

void PeerSession::setHostCandidates(const std::vector<unsigned>& ids)
{
    const std::lock_guard<std::mutex> lock(m_shared->candidateMutex);
    // Replaces the earlier choice rather than adding to it; the set drops duplicates and sorts, so
    // {5, 2, 5} becomes {2, 5}.
    m_shared->hostCandidates = std::set<unsigned>(ids.begin(), ids.end());
}

std::optional<PeerMessage> PeerSession::popMessage()
{
    return m_shared->popMessage();
}

std::optional<std::string> PeerSession::popPlayerName()
{
    std::lock_guard lock(m_shared->playerMutex);
    if (m_shared->names.IsEmpty())
        return std::nullopt;
    return m_shared->names.Pop();
}

unsigned PeerSession::popPlayerId()
{
    std::lock_guard lock(m_shared->playerMutex);
    if (m_shared->ids.IsEmpty())
        return 0;
    return m_shared->ids.Pop();
}

void PeerSession::close()
{
    if (m_stage == Stage::Closed)
        return;
    // Nothing is posted from here on, whatever the network thread still does.
    m_shared->clearNotify();
    if (m_network)
    {
        Network* n = m_network.get();
        // The worker is shut down and deleted on its own thread, where its sockets live. Quitting
        // comes last, as the event loop must still be running to carry out this call.
        n->run([n] {
            if (n->worker)
            {
                n->worker->shutdown();
                delete n->worker;
                n->worker = nullptr;
            }
            QThread::currentThread()->quit();
        });
        n->thread.wait();
        // The thread has ended: nothing of the anchor runs any more.
        delete n->anchor;
        n->anchor = nullptr;
        m_network.reset();
    }
    // Drained only after the thread has ended, so the worker cannot queue anything behind it.
    m_shared->drain();
    m_shared->localId = 0;
    m_shared->hostId = 0;
    m_shared->hosting = false;
    m_stage = Stage::Closed;
}

unsigned PeerSession::localId() const { return m_shared->localId; }
unsigned PeerSession::hostId() const { return m_shared->hostId; }
bool PeerSession::isHost() const { return m_shared->hosting; }
unsigned PeerSession::generation() const { return m_shared->generation; }
unsigned PeerSession::listenPort() const { return m_shared->listenPort; }
const std::string& PeerSession::playerName() const { return m_name; }

// Returns a copy, so the caller can walk the list without the lock while the network thread adds
// hosts.
std::vector<PeerHost> PeerSession::foundHosts() const
{
    std::lock_guard lock(m_shared->hostMutex);
    return m_shared->hosts;
}

unsigned PeerSession::lastError() const
{
    std::lock_guard lock(m_shared->errorMutex);
    return m_shared->error;
}

std::string PeerSession::lastErrorText() const
{
    std::lock_guard lock(m_shared->errorMutex);
    return m_shared->errorText;
}

} // namespace platform
