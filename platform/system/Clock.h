#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform
{

// Milliseconds since the program's clock started.
std::uint64_t tickCount();

// Waits without handling any message. Under a manual clock it returns at once
// and moves the clock on; timers that fall due meanwhile fire once at the next
// advance, as a window that was busy gets one tick, not a burst.
void pause(int milliseconds);

// While pauses are cut short, a pause returns at once (under a manual clock
// without moving it), and one that runs ends within a hundredth of a second:
// a long action that paces itself with pauses then runs to its end without
// waiting. They are cut short from the moment the flag (set by a termination
// request, from a signal handler) is set, and between cutPausesShort(true)
// and cutPausesShort(false) (a close request that waits for an action).
void cutPausesShortWhen(const volatile std::sig_atomic_t* flag);
void cutPausesShort(bool cut);
bool arePausesCutShort();

class Timer;

// While one exists, time is the test's: it moves only through advance() and
// pause(), and timers fire only inside advance(). One at a time.
class ManualClock
{
public:
    explicit ManualClock(std::uint64_t start = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    std::uint64_t now() const;
    // Moves the clock on, firing every timer tick that falls due in order of
    // its time, on the calling thread.
    void advance(std::uint64_t milliseconds);

    static ManualClock* current();

    struct Impl;

private:
    friend class Timer;
    friend void pause(int milliseconds);

    std::unique_ptr<Impl> d;
};

// A repeating timer on the user-interface thread: calls its function every
// interval while it runs. Starting a running timer restarts it with the new
// interval; stopping a stopped one is harmless; ticks never pile up.
class Timer
{
public:
    explicit Timer(std::function<void()> onTick);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(int milliseconds);
    void stop();
    bool isActive() const;
    int interval() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace platform
