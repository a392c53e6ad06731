#pragma once

#include "Counter.h"
#include "List.h"
#include "Objective.h"

#include <cstdint>
#include <iosfwd>

class Control;

// The contents of one hex as a remote message carries them, read apart from
// the battle so that every value can be checked before any of it is applied:
// the counters, the spotted values, the objective's owner and points, the
// hex flags and the smoke.
class HexContentsPayload
{
public:
    // Reads the contents as the battle's own reader takes them for hex
    // (x, y); false when they are malformed. Nothing in the battle changes.
    bool Read(std::istream& in, const Control& engine, int x, int y);

    // The first value the battle cannot hold, null when there is none: a
    // counter out of its limits (see CounterViolation), a hex flag bit the
    // battle does not define, an owner that is no nationality, or objective
    // points the hex's objective cannot come to (see PointsViolation).
    const char* Violation(const Control& engine) const;
    // A counter's strength outside 0 and what its unit can hold (a weapon
    // counter: every piece of its weapon type in the order of battle), its
    // condition outside 0 to 100, or a status bit the battle does not define.
    static const char* CounterViolation(const Control& engine, const Counter& counter);
    // Points the objective of the hex cannot come to from what it holds: a
    // hex without an objective and a held objective keep theirs, a capture
    // objective's turn negative once taken, damage adds tens to a collateral
    // objective's and units leaving add to an exit's.
    static const char* PointsViolation(const Objective& objective, int points);

    int X() const { return m_x; }
    int Y() const { return m_y; }
    const List<Counter>& Counters() const { return m_counters; }
    std::uint32_t Flags() const { return m_flags; }
    int Owner() const { return m_owner; }
    int Points() const { return m_points; }
    int SpottedValue(int side) const { return m_spotted[side & 1]; }
    int Smoke() const { return m_smoke; }

private:
    int m_x = -1;
    int m_y = -1;
    List<Counter> m_counters;
    int m_owner = -1;
    int m_points = 0;
    std::uint32_t m_flags = 0;
    int m_spotted[2] = {0, 0};
    int m_smoke = -1;
};
