#pragma once

#include <array>
#include <iosfwd>
#include <string>

#include "FieldBound.h"

// The block of integers that tunes the rules of one scenario: stacking limits,
// movement allowances and costs, protection values, loss ranges and a few
// special values. Terrain tables are indexed by terrain type 0..21, feature
// tables by hexside feature 0..19, modifier tables by ground condition 0..4.
class Parameters
{
public:
    static constexpr int ValueCount = 244;
    static constexpr int CurrentVersion = 8;

    enum Index
    {
        Version = 0,
        MaximumStacking = 1,
        RoadStacking = 2,
        InfantryAllowance = 3,
        ElevationCost = 4,
        FromGroundCost = 5,
        FlyingMoveCost = 6,
        NavalMoveCost = 7,
        TurnDelta = 8,
        FireLowLoss = 9,
        FireHighLoss = 10,
        AttackLowLoss = 11,
        AttackHighLoss = 12,
        DefendLowLoss = 13,
        DefendHighLoss = 14,
        TerrainElevations = 15,       // + terrain
        InfantryTerrainCost = 37,     // + terrain
        WheeledTerrainCost = 59,      // + terrain
        TrackedTerrainCost = 81,      // + terrain
        InfantryFeatureCost = 103,    // + feature
        WheeledFeatureCost = 123,     // + feature
        TrackedFeatureCost = 143,     // + feature
        InfantryMoveModifier = 163,   // + ground condition
        TrackedMoveModifier = 168,    // + ground condition
        WheeledMoveModifier = 173,    // + ground condition
        InfantryProtection = 178,
        TerrainProtection = 179,      // + terrain
        FeatureProtection = 201,      // + feature
        ElevationProtection = 221,
        InfantryAssaultValue = 222,
        HardVehicleArmorValue = 223,
        VehicleInfantryValue = 224,
        CrateredProtection = 225,
        ImprovedProtection = 226,
        TrenchProtection = 227,
        BunkerProtection = 228,
        PillboxProtection = 229,
        ImmobileProbability = 230,
        MoveImmobileFactor = 231,
        FlyingHeight = 232,
        VehicleFireFactor = 233,
        SmokeHeight = 234,
        TunnelMoveCost = 235,
        CrateredMoveCost = 236,
        JungleIndirectFire = 237,
        BreastworkProtection = 238,
        Rest = 239,                   // + side
        GasSpread = 241,
        GasClear = 242,
        CaptureFactor = 243,
    };

    // Every value at its default; the program-wide capture factor to 10.
    Parameters();
    void SetDefaults();

    // The defaults, then the parameter file of any version: values an older
    // version lacks keep their defaults, and the version becomes the current
    // one. From version 7 the capture factor also sets the program-wide one.
    // Fails when the stream fails before the version's last value, or at the
    // first value outside its bound (Bound below), the stream left on the
    // line that holds it; the reason goes to error when given. A failed read
    // changes neither this block nor the program-wide factor.
    bool Read(std::istream& in, std::string* error = nullptr);

    // The range a file's value at the index must lie in, with its caption.
    // The rules add these values (protections, costs over a path) and
    // multiply them (costs by ground modifiers and climbs, protections by
    // levels, strengths by the capture factor) in int: each bound lies far
    // above any sensible value and keeps every such result inside int. The
    // divisors (Turn Delta, Move Immobile Factor) are at least 1, a hexside
    // cost may be -1 (the side is closed), and Jungle Indirect Fire takes
    // any value (it is stored as 0 or 1).
    static FieldBound Bound(int index);

    // The value at an index; 0 outside 0..ValueCount - 1.
    int Value(int index) const;
    int operator[](int index) const { return Value(index); }
    // Sets one value (ignored outside the block); for building blocks in code.
    void SetValue(int index, int value);

    bool operator==(const Parameters& other) const = default;

    int FireLoss(double x) const;
    int FireLossFivefold(double x) const;
    int AttackLoss(double x) const;
    int DefendLoss(double x) const;

    // A loss between the low and high per-10000 shares of x: with two draws
    // c then d of the program-wide generator, v = low/10000 x + c (high/10000 x
    // - low/10000 x); its integer part, plus 1 when its fraction exceeds d.
    static int RandomLoss(double x, int low, int high);

private:
    static void FillDefaults(std::array<int, ValueCount>& values);

    std::array<int, ValueCount> m_values;
};

// The capture factor the whole program uses (default 10): set with the
// defaults and by reading a parameter file of version 7 or above.
int ProgramCaptureFactor();
void SetProgramCaptureFactor(int factor);
