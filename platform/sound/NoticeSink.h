#pragma once

#include <cstdint>

namespace platform
{

// The receiver of a sound's notices (an end notice, a player's own error
// notice). postNotice may be called from any thread and returns at once;
// the receiver handles the notice later on its own thread.
class NoticeSink
{
public:
    virtual ~NoticeSink() = default;
    virtual void postNotice(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// The end notice of wave playback: the first parameter says how the sound
// ended, the second is the device id.
inline constexpr unsigned MM_MCINOTIFY = 0x3B9;
inline constexpr std::uintptr_t MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr std::uintptr_t MCI_NOTIFY_SUPERSEDED = 2;
inline constexpr std::uintptr_t MCI_NOTIFY_ABORTED = 4;
inline constexpr std::uintptr_t MCI_NOTIFY_FAILURE = 8;

} // namespace platform
