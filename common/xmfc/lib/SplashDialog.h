#pragma once

#include "SplashPicture.h"

#include "window/Dialog.h"

// What every splash screen shares: a picture over the whole screen that ends
// as OK on a key or a left click, and as Cancel when its sound reports its
// end or its time-out runs out. A splash without its picture ends at once.
// The kinds differ in how their sound starts and stops.
class SplashDialog : public platform::Dialog
{
public:
    SplashDialog(const char* templateName, platform::Window* parent, const char* pictureFile, int milliseconds);

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnTimer(int id) override;
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override;

protected:
    // Called once, after the picture is first drawn: start the sound or the
    // time-out.
    virtual void OnFirstPaint() = 0;
    // The time-out, when one was given (none for 0).
    void StartTimeout();
    void StopTimeout();

private:
    SplashPicture m_picture;
    int m_milliseconds;
    bool m_firstPaint = true;
};
