#pragma once

// What the user-interface thread and the network thread of one peer session
// share: the three queues, the notify target, the found hosts and the ids.
// Every member is guarded by its own lock or is atomic.

#include "Queue.h"
#include "net/PeerSession.h"

#include <atomic>
#include <mutex>

namespace platform
{

struct PeerSession::Shared
{
    explicit Shared(WindowHandle window);

    const unsigned generation;

    // Posts one notice, unless the session is closing.
    void post(unsigned id, unsigned player);
    void clearNotify();

    void pushMessage(PeerMessage message);
    void pushPlayer(const std::string& name, unsigned id, unsigned notice);
    void addHost(const PeerHost& host);
    void setError(unsigned code, const std::string& text);
    void drain();

    std::mutex notifyMutex;
    WindowHandle notify;

    std::mutex messageMutex;
    Queue<PeerMessage> messages;

    std::mutex playerMutex;
    Queue<std::string> names;
    Queue<unsigned> ids;

    mutable std::mutex hostMutex;
    std::vector<PeerHost> hosts; // the latest first

    mutable std::mutex errorMutex;
    unsigned error = 0;
    std::string errorText;

    std::atomic<unsigned> localId{0};
    std::atomic<unsigned> hostId{0};
    std::atomic<unsigned> listenPort{0};
    std::atomic<bool> hosting{false};
};

} // namespace platform
