#pragma once

#include <functional>

namespace platform
{

// The system's default beep (the desktop's bell; silent where there is
// none, as on a virtual display). Every beep is counted, and a hook set by
// a test sees each one instead of the desktop.
void beep();
// How many beeps the program has sounded.
int beepCount();
// For tests: a function called for each beep in place of the desktop's
// bell; an empty function returns to the bell.
void setBeepHookForTesting(std::function<void()> hook);

} // namespace platform
