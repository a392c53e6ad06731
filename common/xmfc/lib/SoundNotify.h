#pragma once

#include "sound/SoundNotices.h"
#include "window/Window.h"

// What the sound player posts when a sound ends: the receiving window, the
// message and its two parameters. The requester makes it; from the call to
// XCSoundDS::Play on the player owns it and deletes it on every path. A
// window that is gone by then gets nothing.
struct SoundNotify
{
    SoundNotify(platform::Window* window, unsigned message, platform::WParam wParam, platform::LParam lParam)
        : window(window ? window->handle() : platform::WindowHandle()), message(message), wParam(wParam),
          lParam(lParam)
    {
    }
    SoundNotify(platform::WindowHandle window, unsigned message, platform::WParam wParam, platform::LParam lParam)
        : window(std::move(window)), message(message), wParam(wParam), lParam(lParam)
    {
    }
    virtual ~SoundNotify() = default;

    platform::WindowHandle window;
    unsigned message;
    platform::WParam wParam;
    platform::LParam lParam;
};

using platform::MCI_NOTIFY_ABORTED;
using platform::MCI_NOTIFY_FAILURE;
using platform::MCI_NOTIFY_SUCCESSFUL;
using platform::MCI_NOTIFY_SUPERSEDED;
using platform::MM_MCINOTIFY;
