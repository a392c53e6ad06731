#pragma once

// What the user-interface thread and the network thread of one peer session
// share: the three queues, the notify target, the found hosts and the ids.
// Every member is guarded by its own lock or is atomic.

#include "Queue.h"
#include "net/PeerSession.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace platform
{

struct PeerSession::Shared
{
    explicit Shared(WindowHandle window);

    const unsigned generation;

    // Posts one notice, unless the session is closing.
    void post(unsigned id, unsigned player);
    void clearNotify();

    // What waits in the message queue, untaken.
    struct Backlog
    {
        std::size_t messages = 0;
        std::size_t bytes = 0;
    };
    // Queues a message and announces it; what then waits from its sender and in all.
    std::pair<Backlog, Backlog> pushMessage(PeerMessage message);
    std::optional<PeerMessage> popMessage();
    void pushPlayer(const std::string& name, unsigned id, unsigned notice);
    void addHost(const PeerHost& host);
    void setError(unsigned code, const std::string& text);
    void drain();

    std::mutex notifyMutex;
    WindowHandle notify;

    std::mutex messageMutex;
    Queue<PeerMessage> messages;
    std::map<unsigned, Backlog> waitingFrom; // by sender
    Backlog waiting;

    std::mutex playerMutex;
    Queue<std::string> names;
    Queue<unsigned> ids;

    mutable std::mutex hostMutex;
    std::vector<PeerHost> hosts; // the latest first

    mutable std::mutex errorMutex;
    unsigned error = 0;
    std::string errorText;

    // The players that may take over when the host goes, as the program
    // last named them; empty: any player.
    mutable std::mutex candidateMutex;
    std::set<unsigned> hostCandidates;

    std::atomic<unsigned> localId{0};
    std::atomic<unsigned> hostId{0};
    std::atomic<unsigned> listenPort{0};
    std::atomic<bool> hosting{false};
};

} // namespace platform
