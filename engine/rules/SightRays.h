#pragma once

#include <cstdint>
#include <vector>

#include "Direction.h"

// The hex-by-hex walk of a sight line between two hex centres, worked out
// once for every offset up to Radius and kept as a table.
//
// The walk from hex to hex along the straight line between two centres
// (leave the current hex by the first of the sector direction, its
// clockwise and its counter-clockwise neighbour that the line meets) depends
// only on the offset between the two hexes and the parity of the first
// column: moving both hexes by whole rows or by an even number of columns
// moves the whole picture. The table works the walk out in exact integer
// arithmetic. The line test of the hex geometry compares single-precision
// values, so where the line passes through a hex corner, or within the
// rounding of one, the float test decides; such steps are marked, and the
// caller confirms the marked choices with the float test (or walks the line
// itself when one differs). Away from corners the two agree exactly.
//
// Only the walks of lines that run through hex interiors are tabled: lines
// within one column and lines that run exactly along hex spines (the sector
// boundaries) have walks of their own. For those the table keeps the hexes
// their walks read (each at its distance), so that a line that passes high
// over every one of them is known to be clear without walking it.
class SightRays
{
public:
    static constexpr int Radius = 50;

    // One intermediate hex of a walk (neither the observer's nor the
    // target's hex), in the order the line meets them.
    struct Step
    {
        std::int8_t dx;          // column offset from the observer
        std::int8_t dy;          // row offset from the observer
        std::uint8_t distance;   // hex distance from the observer
        std::uint8_t sides;      // entry side index | exit side index << 3 | Fragile
    };
    static constexpr std::uint8_t Fragile = 0x40;   // the exit choice of this hex needs the float test
    static constexpr std::uint8_t NearMiss = 0x80;  // ... because the line passes near a corner, not through one

    static int EntryIndex(const Step& s) { return s.sides & 7; }
    static int ExitIndex(const Step& s) { return (s.sides >> 3) & 7; }
    static bool IsFragile(const Step& s) { return (s.sides & Fragile) != 0; }
    // A fragile choice where the line passes exactly through a hex corner:
    // the float test then agrees with the table wherever the corner values
    // of the hex's column are far from a single-precision rounding boundary
    // (IsFloatSafeColumn).
    static bool IsExactCorner(const Step& s) { return (s.sides & (Fragile | NearMiss)) == Fragile; }

    // Whether the float test's corner values of the column (the centre plus
    // and minus the two corner insets) each lie farther than the error of a
    // crossing from a boundary where single-precision rounding changes.
    static bool IsFloatSafeColumn(int x);

    struct Ray
    {
        std::uint32_t first = 0;   // index of its first step
        std::uint16_t count = 0;   // intermediate hexes
        std::uint8_t flags = 0;
        std::uint8_t observerExit = 0;  // exit side index of the observer's hex
        std::uint8_t direction = 0;     // index of the sector direction of the line
        std::uint8_t distance = 0;      // hex distance of the two ends (every slot)
        // The box of columns and rows the walk touches, offsets from the
        // observer (the target included).
        std::int8_t minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    };
    static constexpr std::uint8_t Tabled = 0x1;           // a line through hex interiors
    static constexpr std::uint8_t ObserverFragile = 0x2;  // the observer's exit choice needs the float test
    static constexpr std::uint8_t AnyFragile = 0x4;       // some choice needs the float test
    static constexpr std::uint8_t EndsInFailure = 0x8;    // the last step finds no side out
    // A line within one column or along a spine: its steps are the hexes
    // its own walk reads, in no particular order and without sides.
    static constexpr std::uint8_t Cover = 0x10;

    // The table, built on first use (safe from any thread).
    static const SightRays& Table();

    // The ray from a hex of the given column parity (0 even, 1 odd) to the
    // hex dx columns and dy rows away; null when that line is not tabled
    // (beyond Radius, within one column, or along a spine).
    const Ray* Find(int parity, int dx, int dy) const
    {
        const Ray* ray = At(parity, dx, dy);
        return ray && (ray->flags & Tabled) ? ray : nullptr;
    }
    // The slot of an offset within the table's box, tabled, covered or
    // neither (its distance is always set); null outside the box.
    const Ray* At(int parity, int dx, int dy) const
    {
        if (dx < -Radius || dx > Radius || dy < -RowReach || dy > RowReach)
            return nullptr;
        return &m_rays[static_cast<std::size_t>(Slot(parity & 1, dx, dy))];
    }
    const Step* Steps(const Ray& ray) const { return m_steps.data() + ray.first; }

    // The rays with a fragile choice, and all tabled rays (for tests).
    int FragileRayCount() const { return m_fragileRays; }
    int TabledRayCount() const { return m_tabledRays; }

private:
    // Rows are at most this far apart within Radius hex steps.
    static constexpr int RowReach = Radius + 1;
    static constexpr int Columns = 2 * Radius + 1;
    static constexpr int Rows = 2 * RowReach + 1;

    static int Slot(int parity, int dx, int dy) { return (parity * Columns + dx + Radius) * Rows + dy + RowReach; }

    SightRays();
    void Build(int parity, int dx, int dy);
    // The cover of a line within one column (first is unused) or along the
    // spine that first, the first of the two directions toward the target,
    // names.
    void BuildCover(int parity, int dx, int dy, Direction first);

    std::vector<Ray> m_rays;
    std::vector<Step> m_steps;
    int m_fragileRays = 0;
    int m_tabledRays = 0;
};
