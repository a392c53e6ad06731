#pragma once

#include <cstdint>

namespace platform
{

// The clock of the window system's input: the time stamp (milliseconds) an
// input event made now would carry, to compare with messageTime of an event
// handled later. An event the window system held back while the
// program was busy carries the time it was made, not the time it arrives.
// 0 when the window system's clock cannot be read (nothing then counts as
// made before anything).
std::uint64_t inputClockNow();

// Whether an input event with the time stamp was made before the mark (a
// time from inputClockNow). The window system's clock may wrap around.
bool madeBefore(std::uint64_t eventTime, std::uint64_t mark);

// The time stamp of the mouse button event a window is handling now (the
// last one handed to a window): when it was made.
std::uint64_t messageTime();
void setMessageTime(std::uint64_t time);

} // namespace platform
