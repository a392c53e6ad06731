/*
 * Picks an assault for the side to move and leaves it prepared for execution. FindAssault walks
 * the shared scan cursor over the map, PrepareAssault tries the neighbours of an enemy hex as
 * starting hexes, and the first pairing with sufficient odds is taken. Defenders, attackers and
 * their values are gathered in the assault layer, so ExecuteAssault has to follow a successful
 * FindAssault with no reset in between.
 */
#include "AIAssault.h"

#include "GameNames.h"
#include "Objective.h"
#include "Parameters.h"
#include "Random.h"
#include "Selection.h"

#include <vector>

namespace
{

// Works and caves: a hex that has them is left for an assault only into a
// hex that has them too.
constexpr std::uint32_t kProtectedHexFlags = HexImproved | HexTrench | HexBunker | HexPillbox | HexCave;

bool IsOpenGround(int terrain)
{
    return terrain == TerrainClear || terrain == TerrainField || terrain == TerrainGrass;
}

} // namespace

AIAssault::AIAssault() = default;
AIAssault::~AIAssault() = default;
AIAssault::AIAssault(AIAssault&&) noexcept = default;
AIAssault& AIAssault::operator=(AIAssault&&) noexcept = default;

bool AIAssault::FindAssault(HexPos& target)
{
    const int enemy = OtherSide(Side());
    // Goes on from wherever the cursor stands. Both outcomes start a new scan, since a cursor left
    // past the last hex would end the next search at once.
    while (m_scan.IsSet())
    {
        const HexPos hex = m_scan;
        if (enemy != -1 && Move::OccupantSide(hex.x, hex.y) == enemy && HexHasActiveUnit(hex.x, hex.y) &&
            PrepareAssault(hex))
        {
            m_assaultTarget = hex;
            target = hex;
            StartScan();
            return true;
        }
        NextScanHex();
    }
    Assault::Reset(false);
    StartScan();
    target = HexPos();
    return false;
}

String AIAssault::ExecuteAssault(HexPos& target)
{
    target = m_assaultTarget;
    return ResolveText();
}

bool AIAssault::PrepareAssault(HexPos defender)
{
    if (!SetDefenders(defender))
        return false;
    RandomDeck directions(6, &ProgramRandom());
    for (int tried = 0; tried < 6; ++tried)
    {
        const Direction d = DirectionFromIndex(directions.Draw());
        int nx, ny;
        if (!Neighbour(d, defender.x, defender.y, nx, ny))
            continue;
        const HexPos from(nx, ny);
        if (Move::OccupantSide(nx, ny) != Side() || !WorthAssaultingFrom(from, defender))
            continue;
        // Set again for each direction, because a failed try before this one ended in a reset.
        if (!SetDefenders(defender))
            return false;
        AddAttackers(from, defender);
        if (SufficientOdds())
            return true;
        Assault::Reset(false);
    }
    return false;
}

void AIAssault::AddAttackers(HexPos from, HexPos defender)
{
    std::vector<int> accepted;
    int position = 0;
    for (const Node* n = StackAt(from.x, from.y).First(); n; n = n->next)
    {
        ++position;
        if (CrewsGun(n))
            continue;
        // Check also adds the counter to the assault. With positions 1 and 2 accepted and 3
        // refused, the assault is rebuilt from 1 and 2 before 4 is tried.
        if (Check(Selection(from, {position})))
        {
            accepted.push_back(position);
            continue;
        }
        // A refusal may leave the refused counter's values and marks behind
        // (vehicles against vehicles): prepare again with the counters
        // accepted so far, so that a refused counter never counts.
        if (!SetDefenders(defender))
            return;
        for (int p : accepted)
            Check(Selection(from, {p}));
    }
}

bool AIAssault::WorthAssaultingFrom(HexPos n, HexPos h) const
{
    // The order of the tests decides: a charging unit goes whatever the ground, and an objective
    // in the target hex outweighs one in the hex left behind. In the last test equal protection is
    // enough.
    if (HexHasChargingUnit(n.x, n.y))
        return true;
    if (ObjectiveAt(h.x, h.y).type != Objective::None)
        return true;
    if (ObjectiveAt(n.x, n.y).type != Objective::None)
        return false;
    if (HasHexFlags(n.x, n.y, kProtectedHexFlags) && !HasHexFlags(h.x, h.y, kProtectedHexFlags))
        return false;
    return TerrainProtection(h.x, h.y) >= TerrainProtection(n.x, n.y);
}

bool AIAssault::SufficientOdds() const
{
    const HexPos defender = DefenderHex();
    if (defender.x == -1 || defender.y == -1 || !Contains(defender.x, defender.y) || AttackValue() == 0)
        return false;
    const int attack = (Parameter(Parameters::AttackLowLoss) + Parameter(Parameters::AttackHighLoss)) / 2;
    const int defend = (Parameter(Parameters::DefendLowLoss) + Parameter(Parameters::DefendHighLoss)) / 2;
    // Without defend loss values there are no odds to judge.
    if (defend == 0)
        return false;
    // Loss averages of 20 and 40 give 0.5, so against a defence of 12 the attack must exceed 6. A
    // vehicle raises the ratio to 5 and the bar to 60, and a charging unit halves either.
    double ratio = static_cast<double>(attack) / static_cast<double>(defend);
    if (AdjacentAssaultingVehicle(defender.x, defender.y))
        ratio *= 10.0;
    if (AdjacentChargingUnit(defender.x, defender.y))
        ratio *= 0.5;
    if (AdjacentAssaultingArmour(defender.x, defender.y) &&
        IsOpenGround(EffectiveTerrain(defender.x, defender.y, Ground())))
        return true;
    // For a collateral objective the ratio is dropped, along with its vehicle and charge changes,
    // and the attack must exceed the plain defence value. Equality is not enough.
    const double factor = ObjectiveAt(defender.x, defender.y).type == Objective::Collateral ? 1.0 : ratio;
    return AttackValue() > factor * DefenceValue();
}

// --- Chain steps -----------------------------------------------------------------------

bool AIAssault::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    m_assaultTarget = HexPos();
    return AI::StartScenario(in, ruleFlags);
}

bool AIAssault::ReadScenarioFile(std::istream& in, bool upgrade)
{
    m_assaultTarget = HexPos();
    return AI::ReadScenarioFile(in, upgrade);
}

bool AIAssault::ReadBattleFile(std::istream& in)
{
    m_assaultTarget = HexPos();
    return AI::ReadBattleFile(in);
}

void AIAssault::Reset()
{
    m_assaultTarget = HexPos();
    AI::Reset();
}
