#pragma once

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Pen.h"
#include "gdi/Types.h"

#include <array>
#include <vector>

// The dashed line of a shot, played step by step on a device context: dashes
// of one length with gaps of the same length run from the start towards the
// end, at most visibleCount of them on the screen at once, the oldest wiped
// as a new one is drawn; when the head reaches the end the tail is wiped one
// dash per step. With visibleCount 0 every dash stays until the head
// arrives. Each dash on the screen keeps its own save-under, so that wiping
// it puts back exactly what it covered.
class Tracer
{
public:
    static constexpr int kSegmentLength = 12;
    static constexpr int kMaxVisible = 4;

    struct Dash
    {
        platform::Point from;
        platform::Point to;
        friend bool operator==(const Dash&, const Dash&) = default;
    };

    Tracer();
    ~Tracer();

    // visibleCount is min((efficiency + 24) / 25, 4), at least 0; side 0 or 1
    // chooses the pens.
    void Start(platform::Point start, platform::Point end, int efficiency, int side);
    // One step: wipe, then draw, then tell whether anything remains on the
    // screen or to draw. Returns the box it changed (empty when none) through
    // changed, in the DC's logical coordinates.
    bool Step(platform::DeviceContext& dc, platform::Rect* changed = nullptr);
    // How many steps the line takes from its start, the last one included,
    // worked out without drawing.
    int StepCount() const;

    // Dash k of the line; false when its start has reached or passed the end
    // on the major axis.
    bool DashAt(int k, Dash& dash) const;
    // The box a dash's save-under covers: grown by the widest pen.
    static platform::Rect SaveBox(const Dash& dash);
    static int VisibleCountFor(int efficiency);
    int VisibleCount() const { return m_visibleCount; }
    int DrawnCount() const { return m_drawnCount; }
    int ErasedCount() const { return m_erasedCount; }
    const platform::Pen& PenFor(int k) const;

private:
    struct Saved
    {
        platform::Rect box;
        platform::Bitmap pixels;
    };

    platform::Point m_start;
    platform::Point m_end;
    int m_side = 0;
    int m_visibleCount = 0;
    bool m_xMajor = true;
    bool m_erasing = false;
    int m_drawnCount = 0;
    int m_erasedCount = 0;
    // Save-unders of the dashes on the screen, oldest first.
    std::vector<Saved> m_saved;
    std::array<std::array<platform::Pen, 4>, 2> m_pens;
};
