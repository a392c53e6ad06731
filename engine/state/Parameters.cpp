#include "Parameters.h"

#include <climits>
#include <cmath>
#include <istream>

#include "GameNames.h"

namespace
{

constexpr int DefaultCaptureFactor = 10;

int g_captureFactor = DefaultCaptureFactor;

struct Span
{
    int first;
    int count;
};

// The file's order up to the values every version holds.
constexpr Span CommonSpans[] = {
    {Parameters::Version, 1},
    {Parameters::MaximumStacking, 8},
    {Parameters::FireLowLoss, 2},
    {Parameters::DefendLowLoss, 2},
    {Parameters::AttackLowLoss, 2},
    {Parameters::TerrainElevations, TerrainTypeCount},
    {Parameters::InfantryTerrainCost, TerrainTypeCount},
    {Parameters::WheeledTerrainCost, TerrainTypeCount},
    {Parameters::TrackedTerrainCost, TerrainTypeCount},
    {Parameters::InfantryFeatureCost, HexsideFeatureCount},
    {Parameters::WheeledFeatureCost, HexsideFeatureCount},
    {Parameters::TrackedFeatureCost, HexsideFeatureCount},
    {Parameters::InfantryMoveModifier, GroundConditionCount},
    {Parameters::WheeledMoveModifier, GroundConditionCount},
    {Parameters::TrackedMoveModifier, GroundConditionCount},
    {Parameters::InfantryProtection, 1},
    {Parameters::ElevationProtection, 1},
    {Parameters::TerrainProtection, TerrainTypeCount},
    {Parameters::FeatureProtection, HexsideFeatureCount},
    {Parameters::InfantryAssaultValue, 3},
};

bool ReadSpan(std::istream& in, std::array<int, Parameters::ValueCount>& values, int first, int count)
{
    for (int i = first; i < first + count; ++i)
    {
        if (!(in >> values[i]))
            return false;
    }
    return true;
}

void Fill(std::array<int, Parameters::ValueCount>& values, int first, int count, int value)
{
    for (int i = first; i < first + count; ++i)
        values[i] = value;
}

}  // namespace

int ProgramCaptureFactor()
{
    return g_captureFactor;
}

void SetProgramCaptureFactor(int factor)
{
    g_captureFactor = factor;
}

Parameters::Parameters()
{
    SetDefaults();
}

void Parameters::SetDefaults()
{
    FillDefaults(m_values);
    g_captureFactor = DefaultCaptureFactor;
}

void Parameters::FillDefaults(std::array<int, ValueCount>& v)
{
    v.fill(0);
    v[Version] = CurrentVersion;
    v[MaximumStacking] = 40;
    v[RoadStacking] = 10;
    v[InfantryAllowance] = 24;
    v[ElevationCost] = 12;
    v[FromGroundCost] = 3;
    v[FlyingMoveCost] = 3;
    v[NavalMoveCost] = 3;
    v[TurnDelta] = 5;
    v[FireLowLoss] = 6;
    v[FireHighLoss] = 60;
    v[AttackLowLoss] = 24;
    v[AttackHighLoss] = 240;
    v[DefendLowLoss] = 12;
    v[DefendHighLoss] = 120;
    Fill(v, InfantryTerrainCost, TerrainTypeCount, 1);
    Fill(v, WheeledTerrainCost, TerrainTypeCount, 1);
    Fill(v, TrackedTerrainCost, TerrainTypeCount, 1);
    Fill(v, InfantryMoveModifier, GroundConditionCount, 100);
    Fill(v, TrackedMoveModifier, GroundConditionCount, 100);
    Fill(v, WheeledMoveModifier, GroundConditionCount, 100);
    v[InfantryProtection] = 4;
    v[InfantryAssaultValue] = 20;
    v[HardVehicleArmorValue] = 24;
    v[VehicleInfantryValue] = 10;
    v[CrateredProtection] = 2;
    v[ImprovedProtection] = 8;
    v[TrenchProtection] = 16;
    v[BunkerProtection] = 24;
    v[PillboxProtection] = 32;
    v[ImmobileProbability] = 10;
    v[MoveImmobileFactor] = 600;
    v[FlyingHeight] = 30;
    v[VehicleFireFactor] = 50;
    v[SmokeHeight] = 20;
    v[TunnelMoveCost] = 3;
    v[CrateredMoveCost] = 3;
    v[JungleIndirectFire] = 1;
    v[BreastworkProtection] = 16;
    v[CaptureFactor] = DefaultCaptureFactor;
}

bool Parameters::Read(std::istream& in)
{
    // Read into a fresh block, so that a failure leaves this one as it was.
    std::array<int, ValueCount> v;
    FillDefaults(v);
    for (const Span& span : CommonSpans)
    {
        if (!ReadSpan(in, v, span.first, span.count))
            return false;
    }
    const int version = v[Version];
    if (version < 0)
        return false;
    if (version > 7 && !ReadSpan(in, v, CrateredProtection, 1))
        return false;
    if (!ReadSpan(in, v, ImprovedProtection, 4) || !ReadSpan(in, v, ImmobileProbability, 4))
        return false;
    if (version > 1)
    {
        if (!ReadSpan(in, v, SmokeHeight, 1) || !ReadSpan(in, v, JungleIndirectFire, 1))
            return false;
        v[JungleIndirectFire] = v[JungleIndirectFire] != 0 ? 1 : 0;
    }
    if (version > 7 && !ReadSpan(in, v, CrateredMoveCost, 1))
        return false;
    if (version > 2 && !ReadSpan(in, v, TunnelMoveCost, 1))
        return false;
    if (version > 3 && !ReadSpan(in, v, BreastworkProtection, 1))
        return false;
    if (version > 4 && !ReadSpan(in, v, Rest, SideCount))
        return false;
    if (version > 5 && !ReadSpan(in, v, GasSpread, 2))
        return false;
    if (version > 6 && !ReadSpan(in, v, CaptureFactor, 1))
        return false;
    v[Version] = CurrentVersion;

    // The rules divide by these (the turn length also drives the clock).
    if (v[TurnDelta] < 1 || v[MoveImmobileFactor] < 1)
        return false;
    // Limits, costs, heights, protections and shares are never below 0; a
    // hexside cost of -1 closes the side.
    for (int i = 0; i < ValueCount; ++i)
    {
        const bool hexsideCost = i >= InfantryFeatureCost && i < TrackedFeatureCost + HexsideFeatureCount;
        if (v[i] < (hexsideCost ? -1 : 0))
            return false;
    }

    m_values = v;
    g_captureFactor = version > 6 ? v[CaptureFactor] : DefaultCaptureFactor;
    return true;
}

int Parameters::Value(int index) const
{
    if (index < 0 || index >= ValueCount)
        return 0;
    return m_values[index];
}

void Parameters::SetValue(int index, int value)
{
    if (index >= 0 && index < ValueCount)
        m_values[index] = value;
}

int Parameters::FireLoss(double x) const
{
    return RandomLoss(x, m_values[FireLowLoss], m_values[FireHighLoss]);
}

int Parameters::FireLossFivefold(double x) const
{
    return RandomLoss(5 * x, m_values[FireLowLoss], m_values[FireHighLoss]);
}

int Parameters::AttackLoss(double x) const
{
    return RandomLoss(x, m_values[AttackLowLoss], m_values[AttackHighLoss]);
}

int Parameters::DefendLoss(double x) const
{
    return RandomLoss(x, m_values[DefendLowLoss], m_values[DefendHighLoss]);
}

int Parameters::RandomLoss(double x, int low, int high)
{
    const double c = RandomFraction();
    const double d = RandomFraction();
    const double lowShare = low / 10000.0 * x;
    const double highShare = high / 10000.0 * x;
    const double v = lowShare + c * (highShare - lowShare);
    if (!(v > INT_MIN && v < INT_MAX))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    const double whole = std::floor(v);
    int loss = static_cast<int>(whole);
    if (v - whole > d && loss < INT_MAX)
        ++loss;
    return loss;
}
