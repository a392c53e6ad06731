#pragma once

#include "sound/NoticeSink.h"

#include <cstdint>

// What the sound player posts when a sound ends: the receiving window, the
// message and its two parameters. The requester makes it; from the call to
// XCSoundDS::Play on the player owns it and deletes it on every path.
struct SoundNotify
{
    SoundNotify(platform::NoticeSink* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        : window(window), message(message), wParam(wParam), lParam(lParam)
    {
    }
    virtual ~SoundNotify() = default;

    platform::NoticeSink* window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// The end notice and its codes, which the streaming player posts as the
// platform's wave playback does, so that one handler serves both.
using platform::MCI_NOTIFY_ABORTED;
using platform::MCI_NOTIFY_FAILURE;
using platform::MCI_NOTIFY_SUCCESSFUL;
using platform::MCI_NOTIFY_SUPERSEDED;
using platform::MM_MCINOTIFY;
