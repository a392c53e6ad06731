/*
 * Gives the time, pauses and repeating timers, either from the real clock and Qt or from a
 * ManualClock that registers itself in g_manualClock. A Timer started while a manual clock exists
 * puts its Impl in that clock's list and fires inside advance(); otherwise it runs on a QTimer.
 * The choice is made at each start(), so the clock has to exist before the timers it should drive
 * are started.
 */
#include "system/Clock.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <thread>
#include <vector>

namespace platform
{

namespace
{
ManualClock* g_manualClock = nullptr;
// Read at every check, so the flag must stay alive as long as it is set here; null means no flag.
const volatile std::sig_atomic_t* g_cutFlag = nullptr;
std::atomic<bool> g_cut{false};

std::chrono::steady_clock::time_point programStart()
{
    // The first call fixes the zero point, so real time is counted from then and not from the
    // start of the process.
    static const auto start = std::chrono::steady_clock::now();
    return start;
}
} // namespace

struct Timer::Impl
{
    std::function<void()> onTick;
    int period = 0;
    bool active = false;
    std::unique_ptr<QTimer> realTimer;
    // Under the manual clock: when the next tick falls due.
    ManualClock* clock = nullptr;
    std::uint64_t due = 0;
};

struct ManualClock::Impl
{
    std::uint64_t now = 0;
    // Not owned: a timer takes itself out in stop(), which its destructor calls too.
    std::vector<Timer::Impl*> timers;

    void remove(Timer::Impl* timer)
    {
        timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
    }
};

std::uint64_t tickCount()
{
    if (g_manualClock)
        return g_manualClock->now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - programStart())
            .count());
}

void cutPausesShortWhen(const volatile std::sig_atomic_t* flag) { g_cutFlag = flag; }

void cutPausesShort(bool cut) { g_cut.store(cut); }

bool arePausesCutShort() { return g_cut.load() || (g_cutFlag && *g_cutFlag); }

void pause(int milliseconds)
{
    if (milliseconds <= 0 || arePausesCutShort())
        return;
    if (g_manualClock)
    {
        g_manualClock->d->now += static_cast<std::uint64_t>(milliseconds);
        return;
    }
    // In slices, so that a termination request that arrives meanwhile ends it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (auto now = std::chrono::steady_clock::now(); now < until && !arePausesCutShort();
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now,
                                                                                   std::chrono::milliseconds(10)));
}

ManualClock::ManualClock(std::uint64_t start) : d(std::make_unique<Impl>())
{
    assert(!g_manualClock && "one manual clock at a time");
    d->now = start;
    g_manualClock = this;
}

ManualClock::~ManualClock()
{
    // Timers can outlive the clock: with the link cut, a later stop() does not reach into the
    // freed list. They stay stopped until started again.
    for (Timer::Impl* timer : d->timers)
    {
        timer->clock = nullptr;
        timer->active = false;
    }
    d->timers.clear();
    if (g_manualClock == this)
        g_manualClock = nullptr;
}

ManualClock* ManualClock::current() { return g_manualClock; }

std::uint64_t ManualClock::now() const { return d->now; }

void ManualClock::advance(std::uint64_t milliseconds)
{
    // Ticks missed while the clock was paused fire once, now.
    for (Timer::Impl* timer : d->timers)
        if (timer->due < d->now)
            timer->due = d->now;
    const std::uint64_t target = d->now + milliseconds;
    // The list is searched afresh for each tick, since a tick may start, stop or destroy timers.
    // With a period of 30 started at 0, advance(100) fires at 30, 60 and 90 and leaves the next
    // tick due at 120.
    for (;;)
    {
        Timer::Impl* next = nullptr;
        for (Timer::Impl* timer : d->timers)
            if (timer->active && timer->due <= target && (!next || timer->due < next->due))
                next = timer;
        if (!next)
            break;
        d->now = std::max(d->now, next->due);
        // Moved on before the call, because the timer may be gone after it. The step is at least
        // 1, or an interval of 0 would keep this loop from ending.
        next->due += static_cast<std::uint64_t>(std::max(next->period, 1));
        // The tick may stop or destroy its own timer: call a copy.
        auto onTick = next->onTick;
        if (onTick)
            onTick();
    }
    d->now = std::max(d->now, target);
}

Timer::Timer(std::function<void()> onTick) : d(std::make_unique<Impl>())
{
    d->onTick = std::move(onTick);
}

Timer::~Timer()
{
    stop();
    // The timer may be destroyed by its own tick: let Qt delete the QTimer
    // once the signal has returned.
    if (d->realTimer)
    {
        QObject::disconnect(d->realTimer.get(), nullptr, nullptr, nullptr);
        d->realTimer.release()->deleteLater();
    }
}

void Timer::start(int milliseconds)
{
    // Leaves the old clock's list first, so a restart does not list the timer twice.
    stop();
    d->period = std::max(milliseconds, 0);
    d->active = true;
    if (g_manualClock)
    {
        d->clock = g_manualClock;
        d->due = g_manualClock->now() + static_cast<std::uint64_t>(std::max(d->period, 1));
        g_manualClock->d->timers.push_back(d.get());
        return;
    }
    if (!d->realTimer)
    {
        d->realTimer = std::make_unique<QTimer>();
        d->realTimer->setTimerType(Qt::PreciseTimer);
        Impl* impl = d.get();
        QObject::connect(d->realTimer.get(), &QTimer::timeout, [impl] {
            auto onTick = impl->onTick;
            if (onTick)
                onTick();
        });
    }
    d->realTimer->start(d->period);
}

void Timer::stop()
{
    d->active = false;
    if (d->clock)
    {
        d->clock->d->remove(d.get());
        d->clock = nullptr;
    }
    if (d->realTimer)
        d->realTimer->stop();
}

bool Timer::isActive() const { return d->active; }

int Timer::interval() const { return d->period; }

} // namespace platform
