#pragma once

#include "MciWavePlayer.h"
#include "SplashDialog.h"

#include <memory>

// A splash screen whose optional sound plays through the "waveaudio" device.
// When there is no sound or it cannot be played, the time-out ends it.
// Removing it stops its sound.
class XCSplash : public SplashDialog
{
public:
    // On the template "BlankDialog", without an owner. The sound's device
    // is opened here when a sound file is given.
    XCSplash(const char* soundFile, const char* pictureFile, int milliseconds);
    XCSplash(const char* templateName, platform::Window* parent, const char* soundFile,
             const char* pictureFile, int milliseconds);
    ~XCSplash() override;

    void OnDestroy() override;

    const MciWavePlayer* Player() const { return m_player.get(); }

protected:
    void OnFirstPaint() override;

private:
    std::unique_ptr<MciWavePlayer> m_player;
};
