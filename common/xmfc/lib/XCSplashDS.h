#pragma once

#include "SplashPicture.h"
#include "XCSoundDS.h"

#include "String.h"
#include "window/Dialog.h"

// A picture over the whole screen with an optional sound played through the
// streaming sound player. It ends as OK on a key or a left click, and as
// Cancel when its sound ends or, without a sound, when the time-out runs
// out (no time-out for 0). A splash without its picture ends at once.
// Removing it stops its sound.
class XCSplashDS : public platform::Dialog
{
public:
    // On the template "BlankDialog", without an owner.
    XCSplashDS(const char* soundFile, const char* pictureFile, XCSoundDS* player, int milliseconds);
    XCSplashDS(const char* templateName, platform::Window* parent, const char* soundFile,
               const char* pictureFile, XCSoundDS* player, int milliseconds);
    ~XCSplashDS() override;

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnTimer(int id) override;
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override;
    void OnDestroy() override;

    // The id of the sound started (0 when none is playing or none started).
    int SoundId() const { return m_soundId; }

private:
    SplashPicture m_picture;
    String m_soundFile;
    bool m_hasSound;
    XCSoundDS* m_player;
    int m_soundId = 0;
    int m_milliseconds;
    bool m_firstPaint = true;
};
