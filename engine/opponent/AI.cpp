/*
 * Gives the computer opponent its view of the battle: control and fog per side, a walk over the
 * map in one of eight orders, and a grid of distances from the enemy. StartScan draws an order and
 * sets the first hex, and NextScanHex moves on until the position is unset. The grid is emptied by
 * ResetDistanceGrid and filled separately by FillDistanceGrid. The chain steps at the end run
 * Column's version first, because scan and grid take their size from the map it leaves behind.
 */
#include "AI.h"

#include "GameNames.h"
#include "Selection.h"
#include "SupportEntry.h"
#include "UnitItem.h"

#include <vector>

namespace
{

// The first hex of each scan order and the steps of its inner and outer
// coordinate: orders 0-3 have the column inner and the row outer, 4-7 the
// other way round.
struct ScanOrderSteps
{
    bool columnInner;
    int innerStep;
    int outerStep;
    bool startRight;   // the first column is the last one
    bool startBottom;  // the first row is the last one
};

// The start corner has to agree with the signs of the steps: a step of -1 begins at the far edge.
// Otherwise the scan would leave the map early and miss hexes.
constexpr ScanOrderSteps kScanOrders[AI::ScanOrderCount] = {
    {true, +1, +1, false, false},  // 0: (0, 0), column + 1, row + 1
    {true, -1, +1, true, false},   // 1: (W-1, 0), column - 1, row + 1
    {true, +1, -1, false, true},   // 2: (0, H-1), column + 1, row - 1
    {true, -1, -1, true, true},    // 3: (W-1, H-1), column - 1, row - 1
    {false, +1, +1, false, false}, // 4: (0, 0), row + 1, column + 1
    {false, +1, -1, true, false},  // 5: (W-1, 0), row + 1, column - 1
    {false, -1, +1, false, true},  // 6: (0, H-1), row - 1, column + 1
    {false, -1, -1, true, true},   // 7: (W-1, H-1), row - 1, column - 1
};

// Keeps every index into kScanOrders in range; an unknown order becomes 0.
int ValidOrder(int order)
{
    return order >= 0 && order < AI::ScanOrderCount ? order : 0;
}

} // namespace

AI::AI() : m_scanRandom(std::make_unique<StreamRandom>(StreamOpponentScan))
{
    m_distance.Size(Width(), Height(), Unreached);
    StartScan();
}

AI::~AI() = default;
// Moving takes the scan generator along, so a moved-from object must be assigned to before
// StartScan runs on it again.
AI::AI(AI&&) noexcept = default;
AI& AI::operator=(AI&&) noexcept = default;

bool AI::Load()
{
    m_distance = HexGrid<int>();
    const bool loaded = Column::Load();
    // Sized even when loading failed, so that the grid matches whatever map Column now has.
    m_distance.Size(Width(), Height(), Unreached);
    return loaded;
}

bool AI::IsAIFog(int side) const
{
    // Side -1 asks about both sides at once; any other number that is no side has no fog.
    if (side == -1)
        return m_fog[0] || m_fog[1];
    return IsSide(side) && m_fog[static_cast<std::size_t>(side)];
}

int AI::AIControl(int side) const
{
    return IsSide(side) ? m_control[static_cast<std::size_t>(side)] : 0;
}

void AI::SetControlValue(int side, int value)
{
    if (IsSide(side))
        m_control[static_cast<std::size_t>(side)] = value;
}

void AI::SetFogFlag(int side, bool fog)
{
    if (IsSide(side))
        m_fog[static_cast<std::size_t>(side)] = fog;
}

bool AI::ShowsUnits(int x, int y) const
{
    // A refusal by Column is final; the tests below can only hide more.
    if (!Column::ShowsUnits(x, y))
        return false;
    const int side = Move::OccupantSide(x, y);
    if (IsSide(side) && m_fog[static_cast<std::size_t>(side)])
    {
        // The fog belongs to the side in the hex, so what counts is whether its opponent has
        // spotted the hex.
        if (Units::Spotted(OtherSide(side), x, y) == 0)
            return false;
        return HexHasVisibleUnit(x, y);
    }
    if (HexHasActiveUnit(x, y) || HexHasDestroyedUnit(x, y))
        return true;
    return HexHasVisibleUnit(x, y);
}

bool AI::IsHexShownDuringAITurn(int x, int y) const
{
    // A hex off the map is never shown, with or without fog: the playback
    // asks about the ends of paths that may be empty.
    if (!Contains(x, y))
        return false;
    // Only the fog of the side whose turn it is matters here, not that of whoever stands in the
    // hex.
    if (!IsAIFog(Side()))
        return true;
    return Units::Spotted(OtherSide(Side()), x, y) != 0;
}

// --- The map scan ----------------------------------------------------------------

void AI::StartScan()
{
    const double f = m_scanRandom->Next();
    // Truncation spreads the draw over the orders 0 to 7: 0.4 * 8 = 3.2 gives order 3.
    StartScanInOrder(static_cast<int>(f * ScanOrderCount));
}

void AI::StartScanInOrder(int order)
{
    m_scanOrder = ValidOrder(order);
    const ScanOrderSteps& steps = kScanOrders[m_scanOrder];
    m_scan = HexPos(steps.startRight ? Width() - 1 : 0, steps.startBottom ? Height() - 1 : 0);
}

void AI::NextScanHex()
{
    // An unset position means that the scan is over; further calls leave it so until a scan is
    // started again.
    if (!m_scan.IsSet())
        return;
    const ScanOrderSteps& steps = kScanOrders[m_scanOrder];
    // References into m_scan, so stepping them moves the scan itself and one piece of code serves
    // both kinds of order.
    int& inner = steps.columnInner ? m_scan.x : m_scan.y;
    int& outer = steps.columnInner ? m_scan.y : m_scan.x;
    const int innerSize = steps.columnInner ? Width() : Height();
    const int outerSize = steps.columnInner ? Height() : Width();
    inner += steps.innerStep;
    if (inner >= 0 && inner < innerSize)
        return;
    // Back to the start of the next line: in order 1 on a map 10 wide, the step after (0, 0) goes
    // to (9, 1).
    inner = steps.innerStep > 0 ? 0 : innerSize - 1;
    outer += steps.outerStep;
    if (outer < 0 || outer >= outerSize)
        m_scan = HexPos();
}

bool AI::IsScanAtOrBefore(int x1, int y1, int x2, int y2, int order) const
{
    const ScanOrderSteps& steps = kScanOrders[ValidOrder(order)];
    const int outer1 = steps.columnInner ? y1 : x1;
    const int outer2 = steps.columnInner ? y2 : x2;
    const int inner1 = steps.columnInner ? x1 : y1;
    const int inner2 = steps.columnInner ? x2 : y2;
    // Coordinates measured along each step's direction: larger is later.
    const long long along1 = static_cast<long long>(outer1) * steps.outerStep;
    const long long along2 = static_cast<long long>(outer2) * steps.outerStep;
    if (along1 != along2)
        return along1 < along2;
    // Reached only on the same outer line. In order 1, (7, 2) comes before (4, 2), because -7 is
    // less than -4. A hex counts as at or before itself.
    return static_cast<long long>(inner1) * steps.innerStep <= static_cast<long long>(inner2) * steps.innerStep;
}

// --- Distance from the enemy -----------------------------------------------------

void AI::ResetDistanceGrid()
{
    m_distance.Size(Width(), Height(), Unreached);
}

int AI::DistanceAt(int x, int y) const
{
    return m_distance.Contains(x, y) ? m_distance(x, y) : Unreached;
}

// Builds on what the grid already holds: apart from the source hexes, a hex that has a distance
// keeps it. A fresh count therefore needs ResetDistanceGrid first, which is what
// RebuildDistanceGrid does.
void AI::FillDistanceGrid()
{
    if (m_distance.Width() != Width() || m_distance.Height() != Height())
        ResetDistanceGrid();
    const int enemy = OtherSide(Side());
    std::vector<HexPos> queue;
    const auto source = [&](int x, int y) {
        // A hex already at 0 is in the queue, so a unit and several reinforcements sharing a hex
        // enter it once. Entry hexes off the map are passed over.
        if (!m_distance.Contains(x, y) || m_distance(x, y) == 0)
            return;
        m_distance(x, y) = 0;
        queue.push_back(HexPos(x, y));
    };
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            if (Move::OccupantSide(x, y) == enemy && enemy != -1 && HexHasActiveUnit(x, y))
                source(x, y);
    // Entry hexes of enemy reinforcements count as sources only while the enemy has no fog. The
    // test for -1 must come first, since IsAIFog would take -1 as a question about both sides.
    if (enemy != -1 && !IsAIFog(enemy))
        for (const ListNode<Reinforcement>* n = Reinforcements().First(); n; n = n->next)
            if (n->value.Side() == enemy)
                source(n->value.entry.x, n->value.entry.y);
    // Breadth first: every hex joins the queue once, when it is first reached.
    for (std::size_t head = 0; head < queue.size(); ++head)
    {
        // A copy, as push_back below may move the queue's storage. Hexes leave the queue in order
        // of distance, so the first value a hex gets is its shortest; without any source the whole
        // grid stays Unreached.
        const HexPos h = queue[head];
        const int d = m_distance(h.x, h.y);
        for (int i = 0; i < 6; ++i)
        {
            int nx, ny;
            if (!Neighbour(DirectionFromIndex(i), h.x, h.y, nx, ny) || m_distance(nx, ny) != Unreached)
                continue;
            m_distance(nx, ny) = d + 1;
            queue.push_back(HexPos(nx, ny));
        }
    }
}

void AI::RebuildDistanceGrid()
{
    ResetDistanceGrid();
    FillDistanceGrid();
}

// --- Support ---------------------------------------------------------------------------

void AI::RescheduleOverdueSupport()
{
    if (AIControl(Side()) == 0)
        return;
    HexPos start(0, 0);
    Selection caller;
    // Only whether a caller exists matters here; the selection found is not used further.
    if (!FindSupportCaller(start, caller))
        return;
    for (ListNode<SupportEntry>* n = Support().First(); n; n = n->next)
    {
        SupportEntry& entry = n->value;
        if (!entry.unit || SideOfNationality(entry.unit->Nationality()) != Side())
            continue;
        // A nonzero callState is compared as a turn: on turn 5, a value of 3 is overdue, while 5
        // or 0 is left alone.
        if (entry.callState != 0 && entry.callState < TurnNumber() && entry.callsLeft > 0)
        {
            entry.callState = RandomTurnInWindow(entry);
            // One entry per call: further overdue ones wait for the next start of a scenario or
            // phase.
            return;
        }
    }
}

// --- Chain steps -----------------------------------------------------------------------

bool AI::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    const bool started = Column::StartScenario(in, ruleFlags);
    if (!started)
        return false;
    // After a failure the grid and the scan stay as they were. After a success the grid is empty
    // until it is filled.
    ResetDistanceGrid();
    StartScan();
    RescheduleOverdueSupport();
    return true;
}

String AI::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes)
{
    String text = Column::BeginPhase(arrivals, releases, withdrawals, hexes);
    // The distance grid is not reset here, so its values from before the phase stand until it is
    // rebuilt.
    StartScan();
    DropPassedWaypoints();
    RescheduleOverdueSupport();
    return text;
}

bool AI::ReadScenarioFile(std::istream& in, bool upgrade)
{
    const bool read = Column::ReadScenarioFile(in, upgrade);
    if (!read)
        return false;
    // The new map may have another size, so old distances and the old scan position no longer
    // apply. Overdue support is not touched when reading a file.
    ResetDistanceGrid();
    StartScan();
    return true;
}

bool AI::ReadBattleFile(std::istream& in)
{
    const bool read = Column::ReadBattleFile(in);
    if (!read)
        return false;
    ResetDistanceGrid();
    StartScan();
    return true;
}

void AI::Reset()
{
    // Must come first, as the two calls below read the width and height it leaves.
    Column::Reset();
    ResetDistanceGrid();
    StartScan();
}
