#pragma once

#include "MciWavePlayer.h"
#include "SplashPicture.h"

#include "window/Dialog.h"

#include <memory>

// A picture over the whole screen with an optional sound played through the
// "waveaudio" device. It ends as OK on a key or a left click, and as Cancel
// when its sound ends or, when there is no sound or it cannot be played,
// when the time-out runs out (no time-out for 0). A splash without its
// picture ends at once without playing. Removing it stops its sound.
class XCSplash : public platform::Dialog
{
public:
    // On the template "BlankDialog", without an owner. The sound's device
    // is opened here when a sound file is given.
    XCSplash(const char* soundFile, const char* pictureFile, int milliseconds);
    XCSplash(const char* templateName, platform::Window* parent, const char* soundFile,
             const char* pictureFile, int milliseconds);
    ~XCSplash() override;

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnTimer(int id) override;
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    void OnDestroy() override;

    const MciWavePlayer* Player() const { return m_player.get(); }

private:
    SplashPicture m_picture;
    std::unique_ptr<MciWavePlayer> m_player;
    int m_milliseconds;
    bool m_firstPaint = true;
};
