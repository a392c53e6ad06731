#pragma once

#include "MemoryBitmap.h"

#include "gdi/Font.h"
#include "window/Dialog.h"

class Control;

// The turn banner shown at the start of a manual side's phase: the side's
// frame of "TurnBox.bmp" with the current turn and the announced last turn
// written over it, centred on their x and standing on the text line. A key, a left click or, once auto-close is on, one second
// closes it. A right click switches auto-close: on, it closes at once; off,
// its running close timer stops. Auto-close lasts as long as the banner
// object, which the main window keeps for the whole run.
class TurnDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "BlankDialog";
    static constexpr int kWidth = 266;
    static constexpr int kHeight = 137;
    static constexpr int kCloseTimer = 2;
    static constexpr int kCloseMilliseconds = 1000;
    static constexpr int kTurnX = 44;
    static constexpr int kLastTurnX = 78;
    static constexpr int kTextY = 115;

    TurnDialog(Control& engine, platform::Window* owner);
    ~TurnDialog() override;

    bool AutoClose() const { return m_autoClose; }
    // The banner's rectangle on a screen: centred.
    static platform::Rect PlaceOnScreen(const platform::Rect& screen);

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnLButtonDown(unsigned flags, platform::Point point) override;
    void OnRButtonDown(unsigned flags, platform::Point point) override;
    void OnTimer(int id) override;
    void OnDestroy() override;

private:
    Control& m_engine;
    MemoryBitmap m_picture;
    platform::Font m_font{"MS Sans Serif", 14};
    bool m_autoClose = false;
};
