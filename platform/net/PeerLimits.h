#pragma once

// What one peer may cost another: every limit and deadline of the session's
// links, in one place. Honest play stays far below each of them (a caller
// sends a few messages at a time; a host relays a phase start's burst or a
// whole battle at once); a link over a limit is closed, and logged once.

#include <cstddef>

namespace platform
{

struct PeerLimits
{
    // An accepted link must greet (or ask for the session) within this.
    static constexpr int kGreetingMs = 5000;
    // Accepted links that have not greeted yet, at most: they never take the
    // places of players. A newcomer over it pushes out the oldest, which is
    // told why.
    static constexpr std::size_t kWaitingLinks = 8;
    // Connections the listening socket holds before they are taken.
    static constexpr int kPendingAccepts = 64;
    // A caller's wait for the host's welcome.
    static constexpr int kWelcomeMs = 10000;

    // What a host takes from one player's link (or a parked rejoin): frames and
    // bytes, a burst and then a sustained rate per second.
    static constexpr double kPlayerFrameBurst = 600;
    static constexpr double kPlayerFramesPerSecond = 300;
    static constexpr double kPlayerByteBurst = 8.0 * 1024 * 1024;
    static constexpr double kPlayerBytesPerSecond = 2.0 * 1024 * 1024;

    // What a caller takes from its host, which relays every other player too.
    static constexpr double kHostFrameBurst = 20000;
    static constexpr double kHostFramesPerSecond = 5000;
    static constexpr double kHostByteBurst = 64.0 * 1024 * 1024;
    static constexpr double kHostBytesPerSecond = 16.0 * 1024 * 1024;

    // Received messages the program has not taken yet: from one player (on a
    // host), or from the host link as a whole (on a caller).
    static constexpr std::size_t kPlayerQueuedMessages = 4096;
    static constexpr std::size_t kPlayerQueuedBytes = 8 * 1024 * 1024;
    static constexpr std::size_t kHostQueuedMessages = 65536;
    static constexpr std::size_t kHostQueuedBytes = 128 * 1024 * 1024;

    // What the socket reads ahead of the frames taken: the rest waits in the
    // system's buffers.
    static constexpr long long kReadAheadBytes = 256 * 1024;

    // Log lines of one kind from one link after the first are counted and
    // reported together, on the session's quarter-minute tick and when the
    // link closes.
};

} // namespace platform
