#pragma once

#include "Direction.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class OrderOfBattle;
class UnitItem;

// One order-of-battle unit placed on the map, with its state in the battle.
// The item belongs to the order of battle; a counter only refers to it.
class Counter
{
public:
    // Status bits. For a weapon the low byte holds the selected load index
    // instead (see SetStatus).
    enum Status : std::uint32_t
    {
        OnGround = 0x1,
        Pinned = 0x2,
        Demoralized = 0x4,
        Fixed = 0x8,
        Assaulting = 0x10,
        Acted = 0x20,
        Hovering = 0x40,
        UnderFire = 0x80,
        Reported = 0x100,
        Hidden = 0x200,
        Disrupted = 0x400,
        OutOfCommand = 0x800,
        Destroyed = 0x1000,
        Immobile = 0x2000,
        OpponentMarkA = 0x4000,
        OpponentMarkB = 0x8000,
        HoldFire = 0x10000,
        Charging = 0x20000,
        GasMask = 0x40000,
        Vulnerable = 0x80000,
        SetUp = 0x100000,
        OpponentMarkC = 0x200000,
        FireRangeBits = 0x3C00000,
        MakingSmoke = 0x4000000,
        Diving = 0x8000000,
        Civilian = 0x10000000,
        HullDown = 0x20000000,
    };
    // The bits of the status word a weapon uses for its load index.
    static constexpr std::uint32_t kLoadIndexBits = 0xFF;

    // Bits of the second status word.
    enum Status2 : std::uint32_t
    {
        TimerArmed = 0x1,
    };

    // An empty counter: no item, strength 0.
    Counter() = default;
    // Facing and slot Up, the item's strength, nothing spent, condition 100.
    explicit Counter(UnitItem* item);

    bool operator==(const Counter& other) const = default;

    UnitItem* GetItem() const { return m_item; }
    Direction Facing() const { return m_facing; }
    void SetFacing(Direction facing) { m_facing = facing; }
    Direction Slot() const { return m_slot; }
    void SetSlot(Direction slot) { m_slot = slot; }
    int Strength() const { return m_strength; }
    void SetStrength(int strength) { m_strength = strength; }
    int Spent() const { return m_spent; }
    void SetSpent(int spent) { m_spent = spent; }
    void AddSpent(int n) { m_spent += n; }
    int Condition() const { return m_condition; }
    void SetCondition(int condition) { m_condition = condition; }
    int Timer() const { return m_timer; }
    void SetTimer(int timer) { m_timer = timer; }
    // The whole status word, load index included.
    std::uint32_t StatusWord() const { return m_status; }
    std::uint32_t Status2Word() const { return m_status2; }

    // A vehicle, team or leader (not a weapon, not an empty counter).
    bool IsUnit() const;
    bool IsWeapon() const;
    bool IsVehicle() const;
    // Teams, leaders and helicopter, glider or parachute vehicles; nothing
    // while charging.
    bool IsTeamLeaderOrFlyer() const;
    // A helicopter, glider or parachute vehicle that is not on the ground.
    bool IsAirborne() const;

    // Facing one hexside clockwise, counter-clockwise or to the opposite
    // side (no facing stays none); each loses hull down.
    void TurnClockwise();
    void TurnCounterClockwise();
    void TurnAbout();

    // Or, and-not and test on the status word. For a weapon a mask with any
    // bit of the low byte (the load index) changes nothing and gives false.
    bool SetStatus(std::uint32_t mask);
    bool ClearStatus(std::uint32_t mask);
    bool HasStatus(std::uint32_t mask) const;

    void SetStatus2(std::uint32_t mask) { m_status2 |= mask; }
    void ClearStatus2(std::uint32_t mask) { m_status2 &= ~mask; }
    bool HasStatus2(std::uint32_t mask) const { return (m_status2 & mask) != 0; }

    // A weapon's selected load: the low byte of the status word.
    int LoadIndex() const { return static_cast<int>(m_status & kLoadIndexBits); }
    void SetLoadIndex(int index);

    // The range beyond which an automatically controlled counter holds its
    // fire, 0 for no limit: status bits 22-25. Values outside 0..15 are
    // held at the nearer end.
    int AIFireRange() const { return static_cast<int>((m_status & FireRangeBits) >> 22); }
    void SetAIFireRange(int range);

    // The bounds of the values a counter may hold, as read and as the rules
    // keep them. Men or pieces: the rules multiply them by crews and exit,
    // capture and assault values and add them over stacks and sides in int;
    // the bound holds every unit of the order of battle and the weapons of
    // one kind merged in a hex. Condition is a per cent. The spent allowance
    // is reset every phase and grows by move costs and allowances; the timer
    // counts down turns and is set up to the weapon timer's most turns.
    static constexpr int kMaxStrength = 9999;
    static constexpr int kMaxCondition = 100;
    static constexpr int kMaxSpent = 999999;
    static constexpr int kMaxTimer = 9999;

    // The counter text form of a file of the given version: item id, facing,
    // slot (above version 1), strength, condition, spent, status, and above
    // version 13 status2 and timer. Fails, leaving the counter unchanged, on a
    // stream failure, an id that names no unit of the order of battle, a
    // facing or slot that is no direction, or a value outside its bound above
    // (0 to the bound; the value and its bound go to error when given).
    // Assaulting is cleared; a vehicle's strength is cut to its type's crew.
    bool Read(std::istream& in, const OrderOfBattle& order, int version, std::string* error = nullptr);
    // The text form of the current version, all fields, no line end. False
    // when the stream failed.
    bool Write(std::ostream& out) const;

private:
    UnitItem* m_item = nullptr;
    Direction m_facing = Direction::Up;
    Direction m_slot = Direction::Up;
    int m_strength = 0;
    int m_spent = 0;
    int m_condition = 100;
    int m_timer = 0;
    std::uint32_t m_status = 0;
    std::uint32_t m_status2 = 0;
};
