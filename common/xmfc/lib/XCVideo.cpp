/*
 * Opens a video in a dialog, fits the dialog to the picture, starts playback and then lets
 * messages decide when to close. OnInitDialog does the set-up in order, and a failure to open,
 * size or play posts a close and skips the rest. Afterwards the player's mode messages, a click or
 * OK end the dialog, while m_forced, set during set-up and cleared by the timer, holds back the
 * click and OK.
 */
#include "XCVideo.h"

#include "GameFiles.h"
#include "Logging.h"
#include "system/Screen.h"

#include <filesystem>

namespace
{
constexpr int kForcedTimer = 0;

// A game-folder name through the game folder; an absolute path as it is.
std::string VideoPath(const char* name)
{
    // An empty result means there is nothing to open; OnInitDialog tests for it before the player
    // gets the path.
    if (!name || !*name)
        return {};
    const std::filesystem::path given(name);
    if (given.is_absolute())
        return given.string();
    const auto found = GameFiles::Game().Resolve(name);
    return found ? found->string() : std::string();
}
} // namespace

XCVideo::XCVideo(const char* templateName, platform::Window* parent, const char* videoFile,
                 const platform::Palette* palette, int forcedSeconds, Callbackk* onStart)
    : platform::Dialog(templateName ? templateName : "VideoDialog", parent, Frame::Bare),
      m_videoFile(videoFile ? videoFile : ""), m_palette(palette), m_onStart(onStart),
      m_forcedSeconds(forcedSeconds)
{
}

XCVideo::~XCVideo()
{
    // Removed here so that the video window closes with it.
    destroy();
}

bool XCVideo::OnInitDialog()
{
    m_player = platform::VideoPlayer::make();
    const std::string path = VideoPath(m_videoFile);
    if (!m_player || path.empty() || !m_player->open(*this, path))
    {
        postClose();
        return true;
    }
    const platform::Size size = m_player->videoSize(kSizeTimeoutMilliseconds);
    if (size.cx <= 0 || size.cy <= 0)
    {
        postClose();
        return true;
    }
    const platform::Rect screen = platform::screenRect();
    // Each axis defaults on its own. On a screen from 0 to 1920, a video 640 wide gets x = 960 and
    // a left edge of 960 - 320 = 640.
    const int x = m_centreX == -1 ? screen.left + screen.width() / 2 : m_centreX;
    const int y = m_centreY == -1 ? screen.top + screen.height() / 2 : m_centreY;
    moveWindow(platform::rectOfSize(x - size.cx / 2, y - size.cy / 2, size.cx, size.cy));
    m_player->moveWindow({0, 0, size.cx, size.cy});
    if (!m_player->play())
    {
        postClose();
        return true;
    }
    // Shown now so that the mouse can be captured: a click anywhere ends it.
    show();
    setCapture();
    if (m_forcedSeconds > 0)
    {
        m_forced = true;
        setTimer(kForcedTimer, m_forcedSeconds * 1000);
    }
    return true;
}

void XCVideo::OnOK()
{
    // Clicks come through here too, so this one test covers both.
    if (!m_forced)
        endDialog(IDOK);
}

void XCVideo::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (m_forced && key == platform::VK_ESCAPE)
        return;
    Dialog::OnKeyDown(key, repeatCount, flags);
}

void XCVideo::OnLButtonDown(unsigned, platform::Point)
{
    OnOK();
}

void XCVideo::OnTimer(int id)
{
    if (id != kForcedTimer)
        return;
    m_forced = false;
    killTimer(kForcedTimer);
}

void XCVideo::OnMessage(unsigned message, platform::WParam, platform::LParam lParam)
{
    if (message != platform::MCIWNDM_NOTIFYMODE)
        return;
    // The callback runs at each report of play mode, not just the first.
    if (lParam == platform::MCI_MODE_STOP || lParam == platform::MCI_MODE_NOT_READY)
        endDialog(IDOK);
    else if (lParam == platform::MCI_MODE_PLAY && m_onStart)
        m_onStart->Invoke();
}

void XCVideo::OnDestroy()
{
    // A set-up that failed can leave m_player null, hence the test.
    releaseCapture();
    if (m_player)
        m_player->close();
    m_player.reset();
}
