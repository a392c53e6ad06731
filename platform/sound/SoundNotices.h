#pragma once

#include "window/WindowTypes.h"

namespace platform
{

// The end notice of wave playback: the first parameter says how the sound
// ended, the second is the device id. The streaming player posts the same
// message, so that one handler serves both.
inline constexpr unsigned MM_MCINOTIFY = 0x3B9;
inline constexpr WParam MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr WParam MCI_NOTIFY_SUPERSEDED = 2;
inline constexpr WParam MCI_NOTIFY_ABORTED = 4;
inline constexpr WParam MCI_NOTIFY_FAILURE = 8;

} // namespace platform
