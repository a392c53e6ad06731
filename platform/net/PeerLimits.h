#pragma once

// What one peer may cost another: every limit and deadline of the session's
// links, in one place. Honest play stays far below each of them (a caller
// sends a few messages at a time; a host relays a phase start's burst or a
// whole battle at once); a link over a limit is closed, and logged once.
// A session takes the defaults below unless it is given others (a
// benchmark that measures how fast the links carry more than any player
// sends).

#include <cstddef>
#include <string>

namespace platform
{

struct PeerLimits
{
    // An accepted link must greet (or ask for the session) within this.
    int greetingMs = 5000;
    // Accepted links that have not greeted yet, at most: they never take the
    // places of players. A newcomer over it pushes out the oldest, which is
    // told why.
    std::size_t waitingLinks = 8;
    // Connections the listening socket holds before they are taken.
    int pendingAccepts = 64;
    // A caller's wait for the host's welcome.
    int welcomeMs = 10000;

    // What a host takes from one player's link (or a parked rejoin): frames and
    // bytes, a burst and then a sustained rate per second. A caller takes
    // whatever its host relays; only what waits from it untaken is bounded.
    // The automatic opponent in fast mode sends a phase as fast as the
    // machine plays it: over 36 phases of the demo battle the heaviest sent
    // 640 frames and the most in any one second were 480 (the network
    // benchmark, its waits on a manual clock). The burst holds almost four
    // such phases sent at once and the rate three times that second, so
    // that a faster machine is not cut off; a flood of thousands of frames
    // still is, within a few milliseconds.
    double playerFrameBurst = 2400;
    double playerFramesPerSecond = 1500;
    double playerByteBurst = 8.0 * 1024 * 1024;
    double playerBytesPerSecond = 2.0 * 1024 * 1024;

    // What a host takes from all its links together, the same way. Honest
    // play has one heavy sender at a time (the side to move's player, the
    // automatic opponent's fast play above at most) and beside it a few
    // chat lines, answers and greetings; a Resync's whole battle goes
    // through the host alone. The shared budget holds two players' full
    // allowances: the heaviest honest sender three times over and as much
    // again for everyone beside it, where twenty peers each under its own
    // allowance would make the host relay and show twenty times a player's.
    // When it is spent the link that sent the most of it lately is closed
    // (logged once), heaviest first, one for each frame over, while the
    // heaviest left sent more than a quiet player does: a link below that
    // is heard on, so that a caller beside a flood still is.
    double sessionFrameBurst = 2 * 2400;
    double sessionFramesPerSecond = 2 * 1500;
    double sessionByteBurst = 2 * 8.0 * 1024 * 1024;
    double sessionBytesPerSecond = 2 * 2.0 * 1024 * 1024;
    // A quiet player, within the time the shared budget takes to refill: a
    // few chat lines, answers and a formation's moves by hand come to far
    // fewer frames, and a Resync's whole battle to less than two of the
    // largest frames.
    double quietFrames = 100;
    double quietBytes = 2.0 * 1024 * 1024;

    // Received messages the program has not taken yet: from one player (on a
    // host), or from the host link as a whole (on a caller).
    std::size_t playerQueuedMessages = 4096;
    std::size_t playerQueuedBytes = 8 * 1024 * 1024;
    std::size_t hostQueuedMessages = 65536;
    std::size_t hostQueuedBytes = 128 * 1024 * 1024;

    // What the socket reads ahead of the frames taken: the rest waits in the
    // system's buffers.
    long long readAheadBytes = 256 * 1024;

    // Texts from a player that begin with one of these bytes are for the
    // host alone, whoever they are addressed to: the host takes them and
    // relays them to no other player (requests that only the host answers).
    std::string hostOnlyLeads;
};

} // namespace platform
