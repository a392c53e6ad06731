/*
 * Counts each beep, then passes it to the test hook if one is set, else to the desktop.
 */
#include "system/Beep.h"

#include <QApplication>

#include <atomic>
#include <utility>

namespace platform
{

namespace
{
std::atomic<int> g_beeps{0};

std::function<void()>& hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void beep()
{
    ++g_beeps;
    if (const std::function<void()>& h = hook())
    {
        h();
        return;
    }
    // Without a QApplication, as in a console program, the beep is only counted.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

int beepCount()
{
    return g_beeps.load();
}

void setBeepHookForTesting(std::function<void()> h)
{
    hook() = std::move(h);
}

} // namespace platform
