#pragma once

#include "gdi/Types.h"
#include "window/WindowTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace platform
{

class Window;

// The notice a video window posts to its parent when its mode changes: the
// first parameter 0, the second the new mode.
constexpr unsigned MCIWNDM_NOTIFYMODE = WM_USER + 200;

// The modes of a video window.
enum VideoMode : int
{
    MCI_MODE_NOT_READY = 524,
    MCI_MODE_STOP = 525,
    MCI_MODE_PLAY = 526,
    MCI_MODE_PAUSE = 529,
    MCI_MODE_OPEN = 530,
};

// A video played in a child window. A file that is missing or cannot be
// played, and a machine without a media backend, give no video: open fails
// as it does for a missing file.
//
// After a successful play the window posts its mode changes to the parent:
// playing, then stopped when the video has played to its end, or not ready
// when playing fails. The state before play is no notice.
class VideoPlayer
{
public:
    virtual ~VideoPlayer();

    // Makes the video window for the file (an existing regular file) as a
    // hidden child of the parent window; false when there is no video.
    virtual bool open(Window& parent, const std::string& path) = 0;
    // The video's size in pixels; empty when it is not known within the
    // time limit (the size may come only after the file has been looked at).
    virtual Size videoSize(int timeoutMilliseconds) = 0;
    // Places and shows the video window (parent client coordinates).
    virtual void moveWindow(const Rect& rect) = 0;
    // Starts playing; false when it cannot start.
    virtual bool play() = 0;
    // Stops and removes the video window; no notice follows.
    virtual void close() = 0;

    // A player for the machine: the real one, or what a test installed.
    static std::unique_ptr<VideoPlayer> make();

    using Factory = std::function<std::unique_ptr<VideoPlayer>()>;
    // Tests install a fake; an empty factory returns to the real player.
    static void setFactory(Factory factory);
};

// The real player, on the platform's media backend.
std::unique_ptr<VideoPlayer> makeMediaVideoPlayer();

} // namespace platform
