#pragma once

#include "ZoomDraw.h"

#include "Tracer.h"

#include "HexPos.h"
#include "String.h"

#include "gdi/Font.h"
#include "gdi/Types.h"

class CheckFire;
class LoadType;

// The map view layer that animates fire and its effects on the screen, over
// the composed map picture, while the game waits: a dashed tracer from the
// firer to the target, an expanding beam, explosions played from frame
// strips with blast rings drifting downwind. It draws straight onto the
// window's front surface in map pixels and puts back what it covered when it
// ends; nothing else is handled meanwhile. It also holds the hex message, a
// symbol and a text shown over one hex until hidden.
//
// The pauses go through the platform's pause, so that under a manual clock
// an animation plays all its frames at once. On a view that is not on the
// screen (its frame minimised) an animation draws nothing but still takes
// its pauses.
class AnimateDraw : public ZoomDraw
{
public:
    static constexpr int kFireStepDelay = 50;
    static constexpr int kBlastFrameDelay = 100;
    static constexpr int kBlastFrames = 20;
    static constexpr int kCentre = 64; // the position of an explosion at the hex centre

    explicit AnimateDraw(CheckFire& engine);
    ~AnimateDraw() override;

    // The shot of a load from one hex at another: a tracer, or a beam for a
    // beam load, when the viewer may see it. A hidden shot takes the same
    // time as a shot would when waitWhenHidden is set.
    void AnimateFire(const LoadType* load, int fromX, int fromY, int toX, int toY, int facing, int efficiency,
                     int losMode, bool waitWhenHidden);
    // The impact of a load at a hex: its explosion and blast rings.
    void AnimateImpact(const LoadType* load, int x, int y);
    void AnimateExplosion(int x, int y, int position);
    void AnimateExplosionType3(int x, int y);
    // Plays rows picture .. picture + min(length, 3) of the explosion sheet
    // at the hex and the hexes downwind, with rings of the radius (in hexes)
    // when it is not 0.
    void PlayExplosion(int picture, int x, int y, int length, int radius, int position);

    void ShowHexMessage(const String& text, int x, int y, bool alert);
    void HideHexMessage(bool keep);
    bool HexMessageShown() const { return m_messageShown; }
    const String& HexMessageText() const { return m_messageText; }
    HexPos HexMessageHex() const { return m_messageHex; }
    int HexMessageSymbol() const { return m_messageSymbol; }

    // The delays the playback of the automatic opponent sets; they apply
    // only while the side to move is under automatic control.
    void ClearAnimationDelays();
    int FireStepDelaySetting() const { return m_fireStepDelay; }
    int BlastFrameDelaySetting() const { return m_blastFrameDelay; }
    void SetFireStepDelay(int ms) { m_fireStepDelay = ms; }
    void SetBlastFrameDelay(int ms) { m_blastFrameDelay = ms; }
    int FireStepDelay() const;
    int BlastFrameDelay() const;

    // --- Decisions ---------------------------------------------------------------------
    // Whether the viewer sees the shot.
    bool IsShotVisible(const LoadType* load, int fromX, int fromY, int toX, int toY, int losMode) const;
    // Where the firing figure stands: in 3D the slot of its facing, else the
    // hex centre (map pixels).
    platform::Point FirePoint(int x, int y, int facing) const;
    // The point of an explosion at a side of the hex, or the centre.
    platform::Point ExplosionPoint(int x, int y, int position) const;
    // The visible map rectangle in map pixels.
    platform::Rect VisibleMapRect() const;
    // The tracer's start moved along the line into the rectangle, left and
    // right edges first, then top and bottom; the end is not moved.
    static platform::Point ClipStart(platform::Point start, platform::Point end,
                                     const platform::Rect& visible);

    struct BeamSteps
    {
        int steps = 1;  // m
        int radius = 0; // r, in hexes
        int growth = 0; // pixels per step
    };
    // The beam's numbers; a target nearer than a twentieth of the range, or
    // a range of 0, still gives one step.
    BeamSteps BeamNumbers(int distance, int explosionRadius, int effectiveRange) const;
    // The blast rings' growth per frame.
    int RingGrowth(int radius) const;
    // The hexes of an explosion: the hex and up to n hexes downwind, ending
    // at the map edge.
    std::vector<HexPos> DownwindHexes(int x, int y, int n) const;

protected:
    // The hex message into a composing DC (map pixels), when shown.
    void DrawHexMessage(platform::DeviceContext& dc);
    // Called after each frame an animation shows, before its pause.
    virtual void OnAnimationFrame() {}

private:
    void PlayTracer(platform::Point start, platform::Point end, int efficiency, int side, int delay);
    void PlayBeam(const LoadType& load, platform::Point start, platform::Point end, int fromX, int fromY,
                  int toX, int toY, int delay);
    // A client DC on the front surface in map pixels, and the whole client
    // area saved from it.
    platform::DeviceContext SurfaceDC();
    void ShowSurface(const platform::Rect& mapRect);
    void ShowSurface(const std::vector<platform::Rect>& mapRects);
    // Shows what the last frame and this one drew (map pixels).
    void ShowBoth(const std::vector<platform::Rect>& before, const std::vector<platform::Rect>& now);
    // A hollow ellipse in the current pen; adds to rows the rows of pixels it
    // drew (map pixels).
    void Ring(platform::DeviceContext& dc, platform::Point centre, int r, std::vector<platform::Rect>& rows);
    // The box such a ring may touch.
    platform::Rect RingBox(platform::Point centre, int r) const;

    Tracer m_tracer;
    String m_messageText;
    HexPos m_messageHex{-1, -1};
    int m_messageSymbol = 37;
    bool m_messageShown = false;
    platform::Font m_messageFont{"Arial", 18, platform::FW_BOLD};
    int m_fireStepDelay = kFireStepDelay;
    int m_blastFrameDelay = kBlastFrameDelay;
};
