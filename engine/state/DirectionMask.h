#pragma once

#include <iosfwd>

#include "Direction.h"

// A set of hexsides: the bitwise or of side values (0 is the empty set). Only
// the six side bits are ever held, so that every mask fits 0..63.
class DirectionMask
{
public:
    static constexpr int AllSides = 63;

    constexpr DirectionMask() : m_mask(0) {}
    constexpr explicit DirectionMask(int mask) : m_mask(mask & AllSides) {}
    constexpr DirectionMask(Direction d) : m_mask(d.Value() & AllSides) {}

    constexpr int Value() const { return m_mask; }
    constexpr bool operator==(const DirectionMask& other) const { return m_mask == other.m_mask; }

    void Add(Direction d) { m_mask |= d.Value() & AllSides; }
    void Add(DirectionMask sides) { m_mask |= sides.m_mask; }
    void Remove(Direction d) { m_mask &= ~d.Value(); }
    void Remove(DirectionMask sides) { m_mask &= ~sides.m_mask; }
    // Any bit in common.
    constexpr bool Has(Direction d) const { return (m_mask & d.Value()) != 0; }
    constexpr bool Has(DirectionMask sides) const { return (m_mask & sides.m_mask) != 0; }
    constexpr bool IsEmpty() const { return m_mask == 0; }

    // The decimal integer form. A value outside 0..63 fails the stream and
    // leaves the mask unchanged.
    std::istream& Read(std::istream& in);
    std::ostream& Write(std::ostream& out) const;

private:
    int m_mask;
};
