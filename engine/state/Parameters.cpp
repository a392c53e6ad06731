/*
 * Loads a scenario's tuning numbers into one flat block of ints, answers lookups by index and
 * turns strengths into random losses. Reading walks a table of index runs in file order, then the
 * runs that depend on the version, and passes each number through a bounds table before the
 * finished block replaces the old one. One capture factor lives outside the blocks and is shared
 * by the whole program; setting defaults and a successful read both overwrite it, so the block
 * handled last decides its value. The loss methods differ only in which low and high entries they
 * hand to one common roll.
 */
#include "Parameters.h"

#include <climits>
#include <cmath>
#include <istream>

#include "GameNames.h"

namespace
{

// Used for the shared factor's starting value, for a block's default and for files too old to hold
// the value, so the three cannot drift apart.
constexpr int DefaultCaptureFactor = 10;

// Starts at the default, so it can be queried before any block exists.
int g_captureFactor = DefaultCaptureFactor;

// A run of consecutive indexes that the file stores together. The file's order differs from the
// index order: the defend pair (13, 14) is read before the attack pair (11, 12), and the wheeled
// modifiers before the tracked ones. Reordering the table below would therefore put numbers into
// the wrong entries without any read error.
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

// The bounds of the file's values, one entry per run of indexes.
struct BoundSpan
{
    // The run covers first up to first + count - 1; a count above 1 marks a table, whose entries
    // get their place added in error texts.
    int first;
    int count;
    FieldBound bound;
};

// These limits leave wide room in int: a cost of 999 times a modifier of 1000 is 999,000, and over
// two thousand such products can be added before int overflows.
constexpr int MaxCost = 999;
constexpr int MaxProtection = 999;
constexpr int MaxHeight = 9999;
// Shares, factors and chances in per cent, up to ten times the whole.
constexpr int MaxPercent = 1000;

// Searched from the top for the run that contains an index, so index 18 finds the terrain
// elevations (15 to 36). A new index needs an entry here, or Bound falls back to 0 to 0 for it.
constexpr BoundSpan ValueBounds[] = {
    {Parameters::Version, 1, {"version", 0, 9999}},
    {Parameters::MaximumStacking, 1, {"Maximum stacking", 0, 99999}},
    {Parameters::RoadStacking, 1, {"Road stacking", 0, 99999}},
    {Parameters::InfantryAllowance, 1, {"Infantry Allowance", 0, MaxCost}},
    {Parameters::ElevationCost, 1, {"Elevation Cost", 0, MaxCost}},
    {Parameters::FromGroundCost, 1, {"From Ground Cost", 0, MaxCost}},
    {Parameters::FlyingMoveCost, 1, {"Flying Move Cost", 0, MaxCost}},
    {Parameters::NavalMoveCost, 1, {"Naval Move Cost", 0, MaxCost}},
    {Parameters::TurnDelta, 1, {"Turn Delta", 1, 1440}},
    {Parameters::FireLowLoss, 1, {"Fire Low Loss Value", 0, 99999}},
    {Parameters::FireHighLoss, 1, {"Fire High Loss Value", 0, 99999}},
    {Parameters::AttackLowLoss, 1, {"Attack Low Loss Value", 0, 99999}},
    {Parameters::AttackHighLoss, 1, {"Attack High Loss Value", 0, 99999}},
    {Parameters::DefendLowLoss, 1, {"Defend Low Loss Value", 0, 99999}},
    {Parameters::DefendHighLoss, 1, {"Defend High Loss Value", 0, 99999}},
    {Parameters::TerrainElevations, TerrainTypeCount, {"Terrain Elevation", 0, MaxHeight}},
    {Parameters::InfantryTerrainCost, TerrainTypeCount, {"Infantry terrain cost", 0, MaxCost}},
    {Parameters::WheeledTerrainCost, TerrainTypeCount, {"Wheeled Vehicles terrain cost", 0, MaxCost}},
    {Parameters::TrackedTerrainCost, TerrainTypeCount, {"Tracked Vehicles terrain cost", 0, MaxCost}},
    {Parameters::InfantryFeatureCost, HexsideFeatureCount, {"Infantry hexside cost", -1, MaxCost}},
    {Parameters::WheeledFeatureCost, HexsideFeatureCount, {"Wheeled Vehicles hexside cost", -1, MaxCost}},
    {Parameters::TrackedFeatureCost, HexsideFeatureCount, {"Tracked Vehicles hexside cost", -1, MaxCost}},
    {Parameters::InfantryMoveModifier, GroundConditionCount, {"Infantry Movement Modifier", 0, MaxPercent}},
    {Parameters::TrackedMoveModifier, GroundConditionCount, {"Tracked Vehicles Movement Modifier", 0, MaxPercent}},
    {Parameters::WheeledMoveModifier, GroundConditionCount, {"Wheeled Vehicles Movement Modifier", 0, MaxPercent}},
    {Parameters::InfantryProtection, 1, {"Infantry Protection", 0, MaxProtection}},
    {Parameters::TerrainProtection, TerrainTypeCount, {"Terrain Protection Value", 0, MaxProtection}},
    {Parameters::FeatureProtection, HexsideFeatureCount, {"hexside protection value", 0, MaxProtection}},
    {Parameters::ElevationProtection, 1, {"Elevation Protection", 0, MaxProtection}},
    {Parameters::InfantryAssaultValue, 1, {"Infantry Assault Value", 0, MaxProtection}},
    {Parameters::HardVehicleArmorValue, 1, {"Hard Vehicle Armor Value", 0, 9999}},
    {Parameters::VehicleInfantryValue, 1, {"Vehicle Infantry Value", 0, MaxProtection}},
    {Parameters::CrateredProtection, 1, {"Cratered Protection", 0, MaxProtection}},
    {Parameters::ImprovedProtection, 1, {"Improved Protection", 0, MaxProtection}},
    {Parameters::TrenchProtection, 1, {"Trench Protection", 0, MaxProtection}},
    {Parameters::BunkerProtection, 1, {"Bunker Protection", 0, MaxProtection}},
    {Parameters::PillboxProtection, 1, {"Pillbox Protection", 0, MaxProtection}},
    {Parameters::ImmobileProbability, 1, {"Immobile Probability", 0, MaxPercent}},
    {Parameters::MoveImmobileFactor, 1, {"Move Immobile Factor", 1, 99999}},
    {Parameters::FlyingHeight, 1, {"Flying Height", 0, MaxHeight}},
    {Parameters::VehicleFireFactor, 1, {"Vehicle Fire Factor", 0, MaxPercent}},
    {Parameters::SmokeHeight, 1, {"Smoke Height", 0, MaxHeight}},
    {Parameters::TunnelMoveCost, 1, {"Tunnel Move Cost", 0, MaxCost}},
    {Parameters::CrateredMoveCost, 1, {"Cratered Move Cost", 0, MaxCost}},
    {Parameters::JungleIndirectFire, 1, {"Jungle Indirect Fire", INT_MIN, INT_MAX}},
    {Parameters::BreastworkProtection, 1, {"Breastwork Protection", 0, MaxProtection}},
    {Parameters::Rest, SideCount, {"Rest", 0, MaxPercent}},
    {Parameters::GasSpread, 1, {"Gas Spread", 0, MaxPercent}},
    {Parameters::GasClear, 1, {"Gas Clear", 0, MaxPercent}},
    {Parameters::CaptureFactor, 1, {"Capture Factor", 0, 1000}},
};

// Reads the values of a run of indexes, each checked against its bound as
// soon as it is read, so that a refused value leaves the stream on its line.
bool ReadSpan(std::istream& in, std::array<int, Parameters::ValueCount>& values, int first, int count,
              std::string* error)
{
    // Stops at the first bad value, leaving the earlier ones of the run already written; the
    // caller must pass a block it can throw away.
    for (int i = first; i < first + count; ++i)
    {
        if (!(in >> values[i]))
        {
            // A number too large for int also ends here, because the extraction itself fails. Text
            // already in error is kept, so the caller should pass an empty string to learn the
            // reason.
            if (error && error->empty())
                *error = "a value is missing or malformed";
            return false;
        }
        const FieldBound bound = Parameters::Bound(i);
        if (!bound.Holds(values[i]))
        {
            if (error && error->empty())
            {
                // For a table the place counts from 0: a bad value at index 18 is reported as
                // "Terrain Elevation 3", since 18 - 15 = 3.
                std::string field = bound.field;
                // Tables name the entry by its place in the table.
                for (const BoundSpan& span : ValueBounds)
                    if (i >= span.first && i < span.first + span.count && span.count > 1)
                        field += ' ' + std::to_string(i - span.first);
                *error = OutOfBoundText(field, values[i], bound.low, bound.high);
            }
            return false;
        }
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

// Changes only the shared factor; the CaptureFactor entry of existing blocks stays as it is.
void SetProgramCaptureFactor(int factor)
{
    g_captureFactor = factor;
}

Parameters::Parameters()
{
    SetDefaults();
}

// Resets the shared factor along with the block. As the constructor comes through here, creating a
// block after a read puts the shared factor back to 10.
void Parameters::SetDefaults()
{
    FillDefaults(m_values);
    g_captureFactor = DefaultCaptureFactor;
}

// Works on a given array and leaves the shared factor alone, which lets Read prepare its scratch
// block without side effects if it fails later.
void Parameters::FillDefaults(std::array<int, ValueCount>& v)
{
    // Must come first: the entries not named below, such as elevations, hexside costs and the gas
    // values, rely on this zero.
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
    // Modifiers are in per cent, so 100 leaves a cost unchanged.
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

FieldBound Parameters::Bound(int index)
{
    for (const BoundSpan& span : ValueBounds)
        if (index >= span.first && index < span.first + span.count)
            return span.bound;
    // No run holds the index.
    return {"value", 0, 0};
}

bool Parameters::Read(std::istream& in, std::string* error)
{
    // Read into a fresh block, so that a failure leaves this one as it was.
    std::array<int, ValueCount> v;
    FillDefaults(v);
    for (const Span& span : CommonSpans)
    {
        if (!ReadSpan(in, v, span.first, span.count, error))
            return false;
    }
    // Kept apart from the block, whose own entry is overwritten at the end. A number above 8 is
    // read with the layout of version 8.
    const int version = v[Version];
    // From here the order of the steps is the file's layout. Each test guards values that older
    // files lack; reading one of them anyway would take the next value's number and shift
    // everything after it.
    if (version > 7 && !ReadSpan(in, v, CrateredProtection, 1, error))
        return false;
    // Two runs of four: indexes 226 to 229, then 230 to 233.
    if (!ReadSpan(in, v, ImprovedProtection, 4, error) || !ReadSpan(in, v, ImmobileProbability, 4, error))
        return false;
    if (version > 1)
    {
        if (!ReadSpan(in, v, SmokeHeight, 1, error) || !ReadSpan(in, v, JungleIndirectFire, 1, error))
            return false;
        // Any non-zero number, also a negative one, becomes 1, so blocks that mean the same
        // compare equal.
        v[JungleIndirectFire] = v[JungleIndirectFire] != 0 ? 1 : 0;
    }
    if (version > 7 && !ReadSpan(in, v, CrateredMoveCost, 1, error))
        return false;
    if (version > 2 && !ReadSpan(in, v, TunnelMoveCost, 1, error))
        return false;
    if (version > 3 && !ReadSpan(in, v, BreastworkProtection, 1, error))
        return false;
    if (version > 4 && !ReadSpan(in, v, Rest, SideCount, error))
        return false;
    if (version > 5 && !ReadSpan(in, v, GasSpread, 2, error))
        return false;
    if (version > 6 && !ReadSpan(in, v, CaptureFactor, 1, error))
        return false;
    v[Version] = CurrentVersion;

    // Nothing can fail from here on, so the block and the shared factor change together or not at
    // all.
    m_values = v;
    // An older file resets the factor to 10 rather than keeping what an earlier file had set.
    g_captureFactor = version > 6 ? v[CaptureFactor] : DefaultCaptureFactor;
    return true;
}

// Indexing with brackets comes through here too, so a bad index reads as 0 instead of touching
// memory outside the block.
int Parameters::Value(int index) const
{
    if (index < 0 || index >= ValueCount)
        return 0;
    return m_values[index];
}

// Setting CaptureFactor here does not reach the shared factor.
void Parameters::SetValue(int index, int value)
{
    if (index >= 0 && index < ValueCount)
        m_values[index] = value;
}

int Parameters::FireLoss(double x) const
{
    return RandomLoss(x, m_values[FireLowLoss], m_values[FireHighLoss]);
}

// Scales x before a single roll instead of adding five rolls. With the default 6 and 60, x = 100
// gives a range of 0.3 to 3.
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

// With x = 1000, low 6 and high 60 the shares are 0.6 and 6; a first draw of 0.5 gives 3.3, which
// becomes 4 if the second draw is below 0.3 and 3 otherwise. Small strengths can thus still cause
// a loss now and then, where plain truncation would give 0 each time.
int Parameters::RandomLoss(double x, int low, int high)
{
    // Both draws are made before x is looked at, so a call uses up two numbers even for x = 0.
    // Swapping or skipping one would change the results of a repeated random sequence.
    const double c = RandomFraction();
    const double d = RandomFraction();
    const double lowShare = low / 10000.0 * x;
    const double highShare = high / 10000.0 * x;
    const double v = lowShare + c * (highShare - lowShare);
    // Converting a double outside int's range is undefined, so such values are clamped. The
    // negated test also catches NaN, which fails both comparisons and ends as 0.
    if (!(v > INT_MIN && v < INT_MAX))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    // Floor keeps the fraction between 0 and 1 for negative values too: -0.3 gives -1 with a
    // fraction of 0.7.
    const double whole = std::floor(v);
    int loss = static_cast<int>(whole);
    if (v - whole > d && loss < INT_MAX)
        ++loss;
    return loss;
}
