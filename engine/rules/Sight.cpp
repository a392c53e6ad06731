#include "Sight.h"

#include <algorithm>

#include "Direction.h"
#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Map.h"
#include "Parameters.h"
#include "SightRays.h"
#include "UnitItem.h"
#include "Units.h"

namespace
{

constexpr int Up = 0;
constexpr int UpR = 1;
constexpr int DnR = 2;
constexpr int Dn = 3;
constexpr int DnL = 4;
constexpr int UpL = 5;

constexpr int BlockTerrain = 1;
constexpr int BlockSmoke = 2;
constexpr int BlockUnits = 3;

// The hexside features that block sight.
constexpr int SightBlockingFeatures[] = {FeatureHigh, FeatureHedgeRow, FeatureDune, FeatureDike};

const char* BlockText(int kind)
{
    switch (kind)
    {
    case BlockSmoke:
        return "Line-Of-Sight is blocked by smoke";
    case BlockUnits:
        return "Line-Of-Sight is blocked by units";
    default:
        return "Line-Of-Sight is blocked by terrain";
    }
}

int OppositeIndex(int side)
{
    return (side + 3) % 6;
}

}  // namespace

// The geometry of one test: the two ends, their distance D and the target's
// height difference H over the observer; an intermediate hex at distance d
// with height difference h lies under the line when d H < h D.
struct Sight::Line
{
    int x1, y1, x2, y2;
    long long D;
    long long H;
    int base;  // the observer's height the differences are taken from
    Direction dir;
};

Sight::Sight() = default;
Sight::~Sight() = default;
Sight::Sight(Sight&&) noexcept = default;
Sight& Sight::operator=(Sight&&) noexcept = default;

bool Sight::Load()
{
    const bool result = Undo::Load();
    ResetTestState();
    m_cacheValid = false;
    m_cells.clear();
    return result;
}

void Sight::ResetTestState()
{
    m_reason = "";
    m_blockingHex = HexPos();
    m_heightMode = GroundToGround;
    m_blockingSide = -1;
    m_standingOnly = false;
    m_report = false;
}

bool Sight::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetTestState();
    m_cacheValid = false;
    return Undo::StartScenario(in, ruleFlags);
}

void Sight::Reset()
{
    ResetTestState();
    m_cacheValid = false;
    Undo::Reset();
}

bool Sight::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetTestState();
    m_cacheValid = false;
    return Undo::ReadScenarioFile(in, upgrade);
}

bool Sight::ReadBattleFile(std::istream& in)
{
    ResetTestState();
    m_cacheValid = false;
    return Undo::ReadBattleFile(in);
}

void Sight::BuildCache()
{
    const int width = Width();
    const int height = Height();
    const int ground = Ground();
    for (int terrain = 0; terrain < TerrainTypeCount; ++terrain)
    {
        const int obstacle = Parameter(Parameters::TerrainElevations + terrain);
        // An obstacle of 1 only counts on destroyed terrain (where it is
        // what is left of a higher one).
        m_obstacles[static_cast<std::size_t>(terrain)] = {obstacle == 1 ? 0 : obstacle, obstacle / 2};
    }
    m_smokeHeight = Parameter(Parameters::SmokeHeight);
    m_flyingHeight = Parameter(Parameters::FlyingHeight);
    for (int level = 0; level < static_cast<int>(m_metres.size()); ++level)
        m_metres[static_cast<std::size_t>(level)] = MetresPerLevel(std::min(level, Map::LevelCount - 1));
    m_cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{0});
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            // Levels beyond the table count as its last, as the map does.
            const int level = std::clamp(ElevationLevel(x, y), 0, Map::LevelCount - 1);
            int terrain = EffectiveTerrain(x, y, ground);
            if (terrain < 0 || terrain >= TerrainTypeCount)
                terrain = TerrainImpassible;
            unsigned sides = 0;
            for (int feature : SightBlockingFeatures)
                sides |= static_cast<unsigned>(HexsideMask(x, y, feature).Value());
            m_cells[static_cast<std::size_t>(HexIndex(x, y))].bits =
                static_cast<std::uint16_t>(static_cast<unsigned>(terrain) | static_cast<unsigned>(level) << 5 |
                                           (sides & 63u) << 9);
        }
    // The records fit when every obstacle fits its field and the highest
    // top any hex can reach (the highest level plus its obstacle, the smoke
    // or the side mark) lies within the top's field above the lowest level.
    const auto [lowest, highest] = std::minmax_element(m_metres.begin(), m_metres.end());
    bool obstaclesFit = true;
    int reach = std::max(m_smokeHeight, 1);
    for (const auto& o : m_obstacles)
        for (int v : o)
        {
            obstaclesFit = obstaclesFit && v >= 0 && v <= Detail::MaxObstacle;
            reach = std::max(reach, v);
        }
    m_heightOffset = *lowest;
    m_packable = obstaclesFit && static_cast<long long>(*highest) - *lowest + reach <= Hot::MaxTop;
    for (std::size_t level = 0; level < m_metres.size(); ++level)
        m_groundsOverOffset[level] = m_packable ? m_metres[level] - m_heightOffset : 0;
    m_hot.resize(m_cells.size());
    m_detail.resize(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        PackHex(static_cast<int>(i));
    ForgetHexChanges();
    m_floatSafeColumns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        m_floatSafeColumns[static_cast<std::size_t>(x)] = SightRays::IsFloatSafeColumn(x) ? 1 : 0;
    m_cacheGround = ground;
    m_cacheWidth = width;
    m_cacheHeight = height;
    m_cacheValid = true;
}

void Sight::PackHex(int index)
{
    const std::size_t i = static_cast<std::size_t>(index);
    const Cell cell = m_cells[i];
    const unsigned level = static_cast<unsigned>(cell.Level());
    if (!m_packable)
    {
        m_hot[i] = static_cast<std::uint16_t>(level);
        m_detail[i] = 0;
        return;
    }
    const int ground = m_metres[level];
    const int obstacle = m_obstacles[static_cast<std::size_t>(cell.Terrain())]
                                    [(m_hexFlags[index] & HexDestroyedTerrain) ? 1 : 0];
    const bool smoke = m_smoke[index] != -1;
    const unsigned sides = cell.Sides();
    int top = ground + obstacle;
    if (smoke)
        top = std::max(top, ground + m_smokeHeight);
    // A side blocks a line at or below the ground.
    if (sides != 0)
        top = std::max(top, ground + 1);
    m_hot[i] = static_cast<std::uint16_t>(static_cast<unsigned>(top - m_heightOffset) << Hot::TopShift | level);
    m_detail[i] = static_cast<std::uint16_t>(static_cast<unsigned>(obstacle) | (smoke ? Detail::SmokeBit : 0u) |
                                             sides << Detail::SidesShift);
}

void Sight::RefreshChangedHexes()
{
    for (int index : ChangedHexes())
        if (index >= 0 && static_cast<std::size_t>(index) < m_hot.size())
            PackHex(index);
    ForgetHexChanges();
}

Sight::HexSight Sight::SightAt(int index) const
{
    const std::size_t i = static_cast<std::size_t>(index);
    if (m_packable)
    {
        const unsigned detail = m_detail[i];
        return HexSight{GroundAt(index), static_cast<int>(detail & Detail::ObstacleMask),
                        (detail & Detail::SmokeBit) != 0, detail >> Detail::SidesShift};
    }
    const Cell cell = m_cells[i];
    return HexSight{m_metres[static_cast<std::size_t>(cell.Level())],
                    m_obstacles[static_cast<std::size_t>(cell.Terrain())]
                               [(m_hexFlags[index] & HexDestroyedTerrain) ? 1 : 0],
                    m_smoke[index] != -1, cell.Sides()};
}

int Sight::OccupantSide(int x, int y) const
{
    if (!Contains(x, y))
        return -1;
    return SideOfNationality(HexNationality(x, y));
}

// --- The tests ------------------------------------------------------------------

bool Sight::Visible(int x1, int y1, int x2, int y2, int mode, bool report)
{
    ++m_sightTests;
    m_blockingHex = HexPos();
    if (!Contains(x1, y1) || !Contains(x2, y2))
    {
        if (report)
            m_reason = "Failure of general LOS algorithm";
        return false;
    }
    int d = 0;
    const SightRays::Ray* slot = SlotOf(x1, y1, x2, y2, d);
    if (d <= 1)
        return true;
    if (d > Visibility() && !InZone(x2, y2))
    {
        if (report)
            m_reason = "Range exceeds maximum visibility";
        return false;
    }
    m_heightMode = mode;
    m_report = report;
    EnsureCache();
    return report ? Trace<true>(x1, y1, x2, y2, d, slot) : Trace<false>(x1, y1, x2, y2, d, slot);
}

bool Sight::CanSee(int x1, int y1, int x2, int y2, int mode)
{
    const bool result = Visible(x1, y1, x2, y2, mode, false);
    ResetBlockingHex();
    return result;
}

bool Sight::CanSeeFromSide(int x1, int y1, int x2, int y2, int mode, bool standingOnly)
{
    m_blockingSide = OccupantSide(x1, y1);
    m_standingOnly = standingOnly;
    const bool result = CanSee(x1, y1, x2, y2, mode);
    m_blockingSide = -1;
    m_standingOnly = false;
    return result;
}

bool Sight::CounterVisible(const Node* counter, int x1, int y1, int x2, int y2, int mode, bool report)
{
    ++m_sightTests;
    m_blockingHex = HexPos();
    if (!Contains(x1, y1) || !Contains(x2, y2))
    {
        if (report)
            m_reason = "Failure of general LOS algorithm";
        return false;
    }
    const int d = HexDistance(x1, y1, x2, y2);
    if (d <= 1)
        return true;
    if (d > Visibility() && !InZone(x2, y2) &&
        !(HasHexFlags(x2, y2, HexLitInfrared) && counter && CrewHasDetection(counter)))
    {
        if (report)
            m_reason = "Range exceeds maximum visibility";
        return false;
    }
    m_blockingSide = OccupantSide(x1, y1);
    m_standingOnly = counter && VehicleFireOverApplies(counter);
    const bool result = LineOfSightCore(x1, y1, x2, y2, mode, report);
    m_blockingSide = -1;
    m_standingOnly = false;
    return result;
}

bool Sight::CounterCanSee(const Node* counter, int x1, int y1, int x2, int y2, int mode)
{
    const bool result = CounterVisible(counter, x1, y1, x2, y2, mode, false);
    ResetBlockingHex();
    return result;
}

bool Sight::LineOfSightCore(int x1, int y1, int x2, int y2, int mode, bool report)
{
    m_heightMode = mode;
    m_report = report;
    if (!Contains(x1, y1) || !Contains(x2, y2))
    {
        if (report)
            m_reason = "Failure of general LOS algorithm";
        return false;
    }
    EnsureCache();
    int d = 0;
    const SightRays::Ray* slot = SlotOf(x1, y1, x2, y2, d);
    return report ? Trace<true>(x1, y1, x2, y2, d, slot) : Trace<false>(x1, y1, x2, y2, d, slot);
}

bool Sight::LineOfSight(int x1, int y1, int x2, int y2, int mode)
{
    const bool result = LineOfSightCore(x1, y1, x2, y2, mode, false);
    ResetBlockingHex();
    return result;
}

bool Sight::SeenByFriendlyInRange(int x, int y)
{
    if (!Contains(x, y) || StackAt(x, y).IsEmpty())
        return false;
    const int side = OccupantSide(x, y);
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    ClampSquare(x, y, 5, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
        {
            if (OccupantSide(i, j) != side)
                continue;
            const int distance = HexDistance(x, y, i, j);
            bool motivated = false;
            for (const Node* n = StackAt(i, j).First(); n && !motivated; n = n->next)
            {
                const Counter& c = n->value;
                if (!c.GetItem() || (c.GetItem()->Kind() != KindTeam && c.GetItem()->Kind() != KindLeader))
                    continue;
                if (c.HasStatus(Counter::OnGround | Counter::Pinned | Counter::Demoralized))
                    continue;
                motivated = MotivatorValue(n) >= distance;
            }
            if (motivated && CanSee(x, y, i, j, GroundToGround))
                return true;
        }
    return false;
}

// --- The line ---------------------------------------------------------------------

template <bool Report>
bool Sight::Block(int x, int y, int kind)
{
    m_blockingHex = HexPos(x, y);
    if (Report)
    {
        m_reason = BlockText(kind);
        m_reason += FormatLocation(x, y);
    }
    return false;
}

template <bool Report>
bool Sight::Failure()
{
    if (Report)
        m_reason = "Failure of general LOS algorithm";
    return false;
}

bool Sight::UnitsBlock(int x, int y, long long ground, long long sight) const
{
    // Only at or below the ground of the hex, never from fortified hexes.
    if (ground < sight || HasHexFlags(x, y, HexBunker | HexPillbox))
        return false;
    if (StackAt(x, y).IsEmpty() || OccupantSide(x, y) != m_blockingSide)
        return false;
    if (!HasGroundUnit(x, y))
        return false;
    return !m_standingOnly || HexHasStandingUnit(x, y);
}

int Sight::HexBlock(const Line& line, int x, int y, int distance) const
{
    const HexSight hex = SightAt(HexIndex(x, y));
    const long long sight = distance * line.H;
    const long long ground = static_cast<long long>(hex.ground - line.base) * line.D;
    if (sight < ground + hex.obstacle * line.D)
        return BlockTerrain;
    if (hex.smoke && sight < ground + m_smokeHeight * line.D)
        return BlockSmoke;
    if (m_blockingSide != -1 && UnitsBlock(x, y, ground, sight))
        return BlockUnits;
    return 0;
}

bool Sight::SideBlocks(const Line& line, int x, int y, int distance, int side) const
{
    const HexSight hex = SightAt(HexIndex(x, y));
    if ((hex.sides & (1u << side)) == 0)
        return false;
    return static_cast<long long>(hex.ground - line.base) * line.D >= distance * line.H;
}

template <bool Report>
bool Sight::Trace(int x1, int y1, int x2, int y2, int D, const SightRays::Ray* slot)
{
    Line line;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.D = D;
    // The levels come from the records the walk reads too.
    line.base = GroundAt(HexIndex(x1, y1));
    if (m_heightMode == ObserverAirborne)
        line.base += m_flyingHeight;
    line.H = GroundAt(HexIndex(x2, y2)) - line.base;
    if (m_heightMode == TargetAirborne)
        line.H += m_flyingHeight;

    // Lines through hex interiors within the table's reach take their walk
    // from it; a line within a column or along a spine that passes high over
    // every hex its walk would read is clear.
    if (slot && Width() < 1182)
    {
        if (slot->flags & SightRays::Tabled)
            return TabledWalk<Report>(line, *slot);
        if ((slot->flags & SightRays::Cover) && CoverClear(line, *slot))
            return true;
    }

    // The own hex: nothing lies between (a column walk would never meet it).
    if (x1 == x2 && y1 == y2)
        return true;
    if (x1 == x2)
        return ColumnWalk<Report>(line);
    Direction first;
    Direction second;
    DirectionsToward(x1, y1, x2, y2, first, second);
    line.dir = first;
    if (first == second)
        return FloatWalk<Report>(line);
    switch (first.Value())
    {
    case Direction::Dn:  // Dn, DnL
        return DiagonalSpineWalk<Report>(line, 0);
    case Direction::DnR:  // DnR, Dn
        return DiagonalSpineWalk<Report>(line, 1);
    case Direction::UpL:  // UpL, Up
        return DiagonalSpineWalk<Report>(line, 2);
    case Direction::Up:  // Up, UpR
        return DiagonalSpineWalk<Report>(line, 3);
    case Direction::DnL:  // DnL, UpL
        return HorizontalSpineWalk<Report>(line, false);
    default:  // UpR, DnR
        return HorizontalSpineWalk<Report>(line, true);
    }
}

template <bool Report>
bool Sight::ColumnWalk(const Line& line)
{
    const int x = line.x1;
    const int step = line.y2 > line.y1 ? 1 : -1;
    // Towards the target first the side facing it, then the side facing the
    // observer; the sides next to either end are not tested.
    const int forward = step > 0 ? Dn : Up;
    const int back = step > 0 ? Up : Dn;
    for (int y = line.y1 + step; y != line.y2; y += step)
    {
        const int distance = step > 0 ? y - line.y1 : line.y1 - y;
        if (const int kind = HexBlock(line, x, y, distance))
            return Block<Report>(x, y, kind);
        if (y + step != line.y2 && SideBlocks(line, x, y, distance, forward))
            return Block<Report>(x, y, BlockTerrain);
        if (y - step != line.y1 && SideBlocks(line, x, y, distance, back))
            return Block<Report>(x, y, BlockTerrain);
    }
    return true;
}

namespace
{

// The exit side the float line test picks for hex (x, y): the first of the
// sector direction and its clockwise and counter-clockwise neighbours that
// the line meets; 7 when it meets none.
int FloatExitIndex(Direction dir, int x, int y, double m, double k)
{
    if (LineCrossesHexside(dir, x, y, m, k))
        return DirectionIndex(dir);
    if (LineCrossesHexside(dir.Clockwise(), x, y, m, k))
        return DirectionIndex(dir.Clockwise());
    if (LineCrossesHexside(dir.CounterClockwise(), x, y, m, k))
        return DirectionIndex(dir.CounterClockwise());
    return 7;
}

}  // namespace

namespace
{

// What the scan of a tabled walk reads: the walk's steps, the first record
// of the observer's hex (the steps' records lie at dx * rows + dy from it),
// the float safety of the observer's column (the steps' columns lie at dx
// from it), the line (at distance d it stands at (d H + baseD) / D over the
// records' origin) and the grounds of the levels over that origin.
struct ClearScan
{
    const SightRays::Step* steps;
    const std::uint16_t* hot;
    const std::uint8_t* safeColumns;
    const int* grounds;
    int rows;
    int count;
    long long H;
    long long D;
    long long baseD;
};

// The first step from i on whose hex the line may be blocked in (the line
// is below the hex's top, or, with units to ask about, at or below its
// ground) or whose way out the float test must confirm; count when
// there is none. Kept apart from the rest of the walk so that the loop runs
// in registers.
template <bool Units, int TopShift, unsigned LevelMask>
[[gnu::noinline]] int FirstCloseStep(const ClearScan& scan, int i)
{
    const SightRays::Step* const steps = scan.steps;
    const std::uint16_t* const hot = scan.hot;
    const int rows = scan.rows;
    const int count = scan.count;
    const long long H = scan.H;
    const long long D = scan.D;
    const long long baseD = scan.baseD;
    for (; i < count; ++i)
    {
        const SightRays::Step s = steps[i];
        const unsigned record = hot[s.dx * rows + s.dy];
        const long long sight = s.distance * H + baseD;
        bool close = sight < static_cast<long long>(record >> TopShift) * D;
        if (Units)
            close = close || sight <= scan.grounds[record & LevelMask] * D;
        if (close || (SightRays::IsFragile(s) && !(SightRays::IsExactCorner(s) && scan.safeColumns[s.dx])))
            return i;
    }
    return count;
}

}  // namespace

template <bool Report>
bool Sight::TabledWalk(const Line& line, const SightRays::Ray& ray)
{
    const int x1 = line.x1;
    const int y1 = line.y1;
    // Near the map's edge (where the walk may leave it) and where the
    // records do not hold the heights the exact walk decides.
    if (!m_packable || x1 + ray.minDx < 0 || x1 + ray.maxDx >= Width() || y1 + ray.minDy < 0 ||
        y1 + ray.maxDy >= Height())
        return FloatWalkOf<Report>(line, ray);
    return m_blockingSide != -1 ? TabledSteps<Report, true>(line, ray) : TabledSteps<Report, false>(line, ray);
}

bool Sight::CoverClear(const Line& line, const SightRays::Ray& ray) const
{
    const int x1 = line.x1;
    const int y1 = line.y1;
    if (!m_packable || x1 + ray.minDx < 0 || x1 + ray.maxDx >= Width() || y1 + ray.minDy < 0 ||
        y1 + ray.maxDy >= Height())
        return false;
    const ClearScan scan{m_rays->Steps(ray),
                         m_hot.data() + HexIndex(x1, y1),
                         m_floatSafeColumns.data() + x1,
                         m_groundsOverOffset.data(),
                         Height(),
                         ray.count,
                         line.H,
                         line.D,
                         static_cast<long long>(line.base - m_heightOffset) * line.D};
    return (m_blockingSide != -1 ? FirstCloseStep<true, Hot::TopShift, Hot::LevelMask>(scan, 0)
                                 : FirstCloseStep<false, Hot::TopShift, Hot::LevelMask>(scan, 0)) == ray.count;
}

template <bool Report>
bool Sight::FloatWalkOf(const Line& line, const SightRays::Ray& ray)
{
    Line walk = line;
    walk.dir = DirectionFromIndex(ray.direction);
    return FloatWalk<Report>(walk);
}

template <bool Report, bool Units>
bool Sight::TabledSteps(const Line& line, const SightRays::Ray& ray)
{
    const int x1 = line.x1;
    const int y1 = line.y1;
    const int rows = Height();
    const std::uint16_t* const hot = m_hot.data();
    const int origin = x1 * rows + y1;
    const long long D = line.D;
    const long long H = line.H;
    // Heights are counted from the records' origin, the line's included: at
    // a hex at distance d the line stands at (d H + baseD) / D.
    const long long baseD = static_cast<long long>(line.base - m_heightOffset) * D;
    const SightRays::Step* const steps = m_rays->Steps(ray);
    const int count = ray.count;
    const ClearScan scan{steps,     hot + origin, m_floatSafeColumns.data() + x1, m_groundsOverOffset.data(),
                         rows,      count,        H,
                         D,         baseD};
    const auto groundD = [&](unsigned record) {
        return static_cast<long long>(m_groundsOverOffset[record & Hot::LevelMask]) * D;
    };

    // Choices near hex corners are the float test's: each is confirmed when
    // the walk reaches it (unless the line passes through the corner in a
    // column where the float test cannot differ), and the line is walked with
    // the float test from the start when one differs (nothing was found
    // blocked before it).
    double m = 0;
    double k = 0;
    bool haveLine = false;
    const auto floatExit = [&](int x, int y) {
        if (!haveLine)
        {
            LineThroughHexes(x1, y1, line.x2, line.y2, m, k);
            haveLine = true;
        }
        return FloatExitIndex(DirectionFromIndex(ray.direction), x, y, m, k);
    };
    if ((ray.flags & SightRays::ObserverFragile) && floatExit(x1, y1) != ray.observerExit)
        return FloatWalkOf<Report>(line, ray);

    int i = 0;
    for (;;)
    {
        // Most hexes lie wholly below the line and most choices need no
        // confirming: the scan passes them with one look at the first
        // record each, their sides included.
        i = FirstCloseStep<Units, Hot::TopShift, Hot::LevelMask>(scan, i);
        if (i == count)
            break;
        // Step i, looked at closely.
        const SightRays::Step s = steps[i];
        const int x = x1 + s.dx;
        const int y = y1 + s.dy;
        const int index = origin + s.dx * rows + s.dy;
        const unsigned record = hot[index];
        const long long sight = s.distance * H + baseD;
        bool exitBlocks = false;
        if (sight < static_cast<long long>(record >> Hot::TopShift) * D || (Units && sight <= groundD(record)))
        {
            const unsigned detail = m_detail[static_cast<std::size_t>(index)];
            const unsigned sides = detail >> Detail::SidesShift;
            const long long ground = groundD(record);
            // Sides are tested only where the line is not above the hex's ground.
            const bool low = sides != 0 && ground >= sight;
            if (low && i > 0 && (sides & (1u << SightRays::EntryIndex(s))))
                return Block<Report>(x, y, BlockTerrain);
            if (sight < ground + static_cast<long long>(detail & Detail::ObstacleMask) * D)
                return Block<Report>(x, y, BlockTerrain);
            if ((detail & Detail::SmokeBit) && sight < ground + m_smokeHeight * D)
                return Block<Report>(x, y, BlockSmoke);
            if (Units && UnitsBlock(x, y, ground, sight))
                return Block<Report>(x, y, BlockUnits);
            exitBlocks = low && i + 1 < count && (sides & (1u << SightRays::ExitIndex(s))) != 0;
        }
        // The hex passed; its way out must be the float test's.
        if (SightRays::IsFragile(s) && !(SightRays::IsExactCorner(s) && m_floatSafeColumns[static_cast<std::size_t>(x)]) &&
            floatExit(x, y) != SightRays::ExitIndex(s))
            return FloatWalkOf<Report>(line, ray);
        if (exitBlocks)
            return Block<Report>(x, y, BlockTerrain);
        ++i;
    }
    if (ray.flags & SightRays::EndsInFailure)
        return Failure<Report>();
    return true;
}

template <bool Report>
bool Sight::FloatWalk(const Line& line)
{
    double m = 0;
    double k = 0;
    LineThroughHexes(line.x1, line.y1, line.x2, line.y2, m, k);
    int x = line.x1;
    int y = line.y1;
    // Every step moves forward along the sector direction, so the walk
    // cannot take more steps than this.
    const long long limit = 4 * line.D + 8;
    for (long long guard = 0; guard < limit; ++guard)
    {
        if (x == line.x2 && y == line.y2)
            return true;
        const bool observer = x == line.x1 && y == line.y1;
        const int distance = observer ? 0 : HexDistance(line.x1, line.y1, x, y);
        if (!observer)
            if (const int kind = HexBlock(line, x, y, distance))
                return Block<Report>(x, y, kind);
        const int exit = FloatExitIndex(line.dir, x, y, m, k);
        if (exit == 7)
            return Failure<Report>();
        const HexPos next = NeighbourHex(x, y, DirectionFromIndex(exit));
        if (!Contains(next.x, next.y))
            return Failure<Report>();
        if (!observer && !(next.x == line.x2 && next.y == line.y2))
        {
            if (SideBlocks(line, x, y, distance, exit))
                return Block<Report>(x, y, BlockTerrain);
            const int nextDistance = HexDistance(line.x1, line.y1, next.x, next.y);
            if (SideBlocks(line, next.x, next.y, nextDistance, OppositeIndex(exit)))
                return Block<Report>(next.x, next.y, BlockTerrain);
        }
        x = next.x;
        y = next.y;
    }
    return Failure<Report>();
}

namespace
{

// A corner where the line touches a spine hex: the two sides of the spine
// hex that meet there, and the sides of the two flanking hexes (first,
// second) that meet there too.
struct Corner
{
    int spineA, spineB;
    int flankFirst, flankSecond;
};

// One of the four walks along a diagonal spine: the corner where the line
// leaves a spine hex S and the corner where it enters the next one.
struct DiagonalWalk
{
    bool down;
    Corner exit;
    Corner entry;
};

// Down-left, then its mirror images: down-right, up-left, up-right. The
// flanks are the neighbour of S towards the line's side (first) and the
// hex on the other side of the next spine hex (second).
constexpr DiagonalWalk DiagonalWalks[4] = {
    {true, {DnL, Dn, Up, UpR}, {UpR, Up, DnL, Dn}},
    {true, {DnR, Dn, Up, UpL}, {UpL, Up, DnR, Dn}},
    {false, {UpL, Up, Dn, DnR}, {DnR, Dn, UpL, Up}},
    {false, {UpR, Up, Dn, DnL}, {DnL, Dn, UpR, Up}},
};

// The walks along a row, left and right: the flanks are the upper (first)
// and the lower (second) hex of the column between two spine hexes.
constexpr Corner RowWalkExit[2] = {{UpL, DnL, DnR, UpR}, {UpR, DnR, DnL, UpL}};
constexpr Corner RowWalkEntry[2] = {{UpR, DnR, DnL, UpL}, {UpL, DnL, DnR, UpR}};

}  // namespace

template <bool Report>
bool Sight::DiagonalSpineWalk(const Line& line, int variant)
{
    const DiagonalWalk& walk = DiagonalWalks[variant];
    const int step = line.x2 > line.x1 ? 1 : -1;
    const int segments = step > 0 ? line.x2 - line.x1 : line.x1 - line.x2;
    auto spineRow = [&](int x) {
        return walk.down ? line.y1 + HexSectorRowsBelow(line.x1, x) : line.y1 - HexSectorRowsAbove(line.x1, x);
    };
    auto onMap = [&](int x, int y) { return Contains(x, y); };
    auto flankSide = [&](int x, int y, int side) {
        return onMap(x, y) && SideBlocks(line, x, y, HexDistance(line.x1, line.y1, x, y), side);
    };
    for (int k = 0; k < segments; ++k)
    {
        const int sx = line.x1 + k * step;
        const int sy = spineRow(sx);
        const int nx = sx + step;
        const int ny = spineRow(nx);
        // The flanking hexes along the edge the line runs on.
        const int f1x = sx;
        const int f1y = walk.down ? sy + 1 : sy - 1;
        const int f2x = nx;
        const int f2y = walk.down ? ny - 1 : ny + 1;
        if (k > 0)
        {
            const int distance = HexDistance(line.x1, line.y1, sx, sy);
            if (const int kind = HexBlock(line, sx, sy, distance))
                return Block<Report>(sx, sy, kind);
            if (SideBlocks(line, sx, sy, distance, walk.exit.spineA) &&
                SideBlocks(line, sx, sy, distance, walk.exit.spineB))
                return Block<Report>(sx, sy, BlockTerrain);
            if (flankSide(f1x, f1y, walk.exit.flankFirst) && flankSide(f2x, f2y, walk.exit.flankSecond))
                return Block<Report>(f2x, f2y, BlockTerrain);
        }
        const int first = onMap(f1x, f1y) ? HexBlock(line, f1x, f1y, HexDistance(line.x1, line.y1, f1x, f1y)) : 0;
        if (first)
            if (const int kind = onMap(f2x, f2y) ? HexBlock(line, f2x, f2y, HexDistance(line.x1, line.y1, f2x, f2y)) : 0)
                return Block<Report>(f2x, f2y, kind);
        if (k + 1 < segments)
        {
            const int distance = HexDistance(line.x1, line.y1, nx, ny);
            if (SideBlocks(line, nx, ny, distance, walk.entry.spineA) &&
                SideBlocks(line, nx, ny, distance, walk.entry.spineB))
                return Block<Report>(nx, ny, BlockTerrain);
            if (flankSide(f1x, f1y, walk.entry.flankFirst) && flankSide(f2x, f2y, walk.entry.flankSecond))
                return Block<Report>(f2x, f2y, BlockTerrain);
        }
    }
    return true;
}

template <bool Report>
bool Sight::HorizontalSpineWalk(const Line& line, bool right)
{
    const int step = right ? 1 : -1;
    const int segments = (right ? line.x2 - line.x1 : line.x1 - line.x2) / 2;
    const Corner& exitCorner = RowWalkExit[right ? 1 : 0];
    const Corner& entryCorner = RowWalkEntry[right ? 1 : 0];
    const int y = line.y1;
    auto flankSide = [&](int x, int fy, int side) {
        return Contains(x, fy) && SideBlocks(line, x, fy, HexDistance(line.x1, line.y1, x, fy), side);
    };
    for (int k = 0; k < segments; ++k)
    {
        const int sx = line.x1 + 2 * k * step;
        const int fx = sx + step;
        const int nx = sx + 2 * step;
        // The column between holds the line on the edge between its upper
        // and its lower hex.
        const int upper = (fx & 1) ? y : y - 1;
        const int lower = upper + 1;
        if (k > 0)
        {
            const int distance = HexDistance(line.x1, line.y1, sx, y);
            if (const int kind = HexBlock(line, sx, y, distance))
                return Block<Report>(sx, y, kind);
            if (SideBlocks(line, sx, y, distance, exitCorner.spineA) &&
                SideBlocks(line, sx, y, distance, exitCorner.spineB))
                return Block<Report>(sx, y, BlockTerrain);
            if (flankSide(fx, upper, exitCorner.flankFirst) && flankSide(fx, lower, exitCorner.flankSecond))
                return Block<Report>(fx, lower, BlockTerrain);
        }
        const int first = Contains(fx, upper) ? HexBlock(line, fx, upper, HexDistance(line.x1, line.y1, fx, upper)) : 0;
        if (first)
            if (const int kind = Contains(fx, lower) ? HexBlock(line, fx, lower, HexDistance(line.x1, line.y1, fx, lower)) : 0)
                return Block<Report>(fx, lower, kind);
        if (k + 1 < segments)
        {
            const int distance = HexDistance(line.x1, line.y1, nx, y);
            if (SideBlocks(line, nx, y, distance, entryCorner.spineA) &&
                SideBlocks(line, nx, y, distance, entryCorner.spineB))
                return Block<Report>(nx, y, BlockTerrain);
            if (flankSide(fx, upper, entryCorner.flankFirst) && flankSide(fx, lower, entryCorner.flankSecond))
                return Block<Report>(fx, lower, BlockTerrain);
        }
    }
    return true;
}
