#pragma once

#include "Callback.h"
#include "String.h"
#include "gdi/Palette.h"
#include "media/VideoPlayer.h"
#include "window/Dialog.h"

#include <memory>

// Plays a video in a dialog of the video's size, centred on a point (the
// screen's centre by default), until the video ends or the player clicks
// (or presses Enter or Escape). For the forced time nothing but the end of
// the video closes it. A video that is missing or cannot be played (no media
// backend, an unreadable file, no size) closes the dialog at once.
class XCVideo : public platform::Dialog
{
public:
    // The video file: a game-folder name or an absolute path. The palette
    // may be null. The callback (owned) runs when the video starts playing.
    XCVideo(const char* templateName, platform::Window* parent, const char* videoFile,
            const platform::Palette* palette, int forcedSeconds, Callbackk* onStart = nullptr);
    ~XCVideo() override;

    // The point to centre on; -1 for the screen's centre.
    void SetCentre(int x, int y)
    {
        m_centreX = x;
        m_centreY = y;
    }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnTimer(int id) override;
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    void OnDestroy() override;

    bool InForcedTime() const { return m_forced; }
    // Kept for the video window; at 32 bits a pixel it changes no colour.
    const platform::Palette* VideoPalette() const { return m_palette; }

    // How long the video's size may take to become known.
    static constexpr int kSizeTimeoutMilliseconds = 5000;

private:
    String m_videoFile;
    std::unique_ptr<platform::VideoPlayer> m_player;
    const platform::Palette* m_palette;
    int m_centreX = -1;
    int m_centreY = -1;
    std::unique_ptr<Callbackk> m_onStart;
    int m_forcedSeconds;
    bool m_forced = false;
};
