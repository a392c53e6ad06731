#pragma once

#include "SplashDialog.h"
#include "XCSoundDS.h"

#include "String.h"

// A splash screen whose optional sound plays through the streaming sound
// player. The sound's end ends it; without a sound, or when the sound cannot
// start, the time-out does. Removing it stops its sound.
class XCSplashDS : public SplashDialog
{
public:
    // On the template "BlankDialog", without an owner.
    XCSplashDS(const char* soundFile, const char* pictureFile, XCSoundDS* player, int milliseconds);
    XCSplashDS(const char* templateName, platform::Window* parent, const char* soundFile,
               const char* pictureFile, XCSoundDS* player, int milliseconds);
    ~XCSplashDS() override;

    void OnDestroy() override;

    // The id of the sound started (0 when none is playing or none started).
    int SoundId() const { return m_soundId; }

protected:
    void OnFirstPaint() override;

private:
    String m_soundFile;
    bool m_hasSound;
    XCSoundDS* m_player;
    int m_soundId = 0;
};
