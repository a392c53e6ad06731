#pragma once

#include "JumpMap.h"

#include "Callback.h"
#include "HexPos.h"
#include "List.h"
#include "XCBitmap.h"

#include <array>
#include <cstdint>
#include <memory>

// The map view layer that turns mouse clicks into hexes and reports them
// through four callbacks installed by the main window (left press, double
// click, right press, and a drag that ends on another hex). It also keeps a
// hex in view by scrolling, redraws groups of hexes for the layers above,
// and holds the explosion sheets of the animation layer, one per view mode.
//
// Every hex it reports is the hex under the mouse point plus the scroll
// origin; a point beyond the map reports the nearest hex of the map. The
// callbacks take no arguments: the callee reads the hot spot and the target
// hex from the view.
class MapCopy : public JumpMap
{
public:
    explicit MapCopy(Units& engine);
    ~MapCopy() override;

    // Scrolls so that the hex is shown: centred, or only so far that it
    // lies in the middle half of the view. With smooth scrolling the view
    // moves one column at a time, then one row at a time.
    void ScrollToHex(int x, int y, bool centre);
    // Centres the view on the hex under the map pixel and selects it.
    void JumpToPoint(platform::Point mapPixel);
    // r = 0: the hex with its surroundings; otherwise every hex within r.
    void RedrawHexesInRadius(int x, int y, int r);
    void RedrawHexList(const List<HexPos>& hexes);
    // Changes the view mode, centred on the hot spot, or with keepCentre on
    // the hex now at the middle of the view.
    void SetViewModeKeepingCentre(int mode, bool keepCentre);
    // The explosion sheet of the current view mode; null when missing.
    std::shared_ptr<XCBitmap> CurrentExplosionSheet() const;

    // The callbacks are owned by the view from here on.
    void SetLeftDownCallback(std::unique_ptr<Callbackk> callback) { m_leftDown = std::move(callback); }
    void SetDoubleClickCallback(std::unique_ptr<Callbackk> callback) { m_doubleClick = std::move(callback); }
    void SetRightDownCallback(std::unique_ptr<Callbackk> callback) { m_rightDown = std::move(callback); }
    void SetDragEndCallback(std::unique_ptr<Callbackk> callback) { m_dragEnd = std::move(callback); }

    // The "Beep on Error" setting, kept here for the frame window.
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool on) { m_beepOnError = on; }
    bool SmoothScroll() const { return m_smoothScroll; }
    void SetSmoothScroll(bool on) { m_smoothScroll = on; }
    bool PressedHere() const { return m_pressedHere; }
    // Clicks made before the time (the input clock's, inputClockNow) are
    // refused when they arrive: the window system held them back while a
    // playback scrolled the view, so the hex now under their point is not
    // the one the player aimed at.
    void RefuseClicksMadeBefore(std::uint64_t inputTime) { m_refuseClicksBefore = inputTime; }

    // The hex under a client point.
    HexPos HexAtClientPoint(platform::Point p) const;

    int OnCreate() override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnLButtonDblClk(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;

protected:
    // The scroll positions that bring the hex into the middle half of the
    // view, or the current ones when it is there already.
    platform::Point KeepInViewOrigin(int x, int y) const;

private:
    static void Invoke(const std::unique_ptr<Callbackk>& callback);
    // Whether the mouse event being handled is one of the refused clicks.
    bool IsRefusedClick() const;

    bool m_beepOnError = true;
    bool m_smoothScroll = true;
    bool m_pressedHere = false;
    std::uint64_t m_refuseClicksBefore = 0;
    std::unique_ptr<Callbackk> m_leftDown;
    std::unique_ptr<Callbackk> m_doubleClick;
    std::unique_ptr<Callbackk> m_rightDown;
    std::unique_ptr<Callbackk> m_dragEnd;
    mutable std::array<std::shared_ptr<XCBitmap>, ModeCount> m_explosionSheets;
    mutable std::array<bool, ModeCount> m_explosionRead{};
};
