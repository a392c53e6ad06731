#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "Counter.h"
#include "HexGeometry.h"
#include "HexPos.h"
#include "List.h"
#include "SightRays.h"
#include "String.h"
#include "Undo.h"

// The engine layer above Undo that answers whether one hex can see another:
// the range limits, the scenario's visibility, lighting, and the line of
// sight over ground heights, terrain obstacles, smoke, units and the hexside
// features that block sight.
//
// One test at a time: the test's state (reason text, blocking hex, height
// mode, blocking side, standing-only flag, report flag) lives in the layer,
// so tests are not reentrant.
//
// For speed the layer keeps two small records per hex, laid out like the
// map's grids. The first is what most lines read and nothing else: the
// hex's level and the height below which a line may be blocked there (the
// ground plus the obstacle as the hex's destroyed flag leaves it, the
// smoke's top when the hex holds smoke, and just above the ground when a
// side blocks), kept relative to the lowest level so that both fit in two
// bytes. The second holds what a line that comes that low needs: the
// obstacle, whether the hex holds smoke, and the sides that carry a
// sight-blocking feature. They follow the map, the elevation table, the
// terrain heights of the parameters and the ground condition; Load, every
// read and a change of the ground condition refresh them, and the hexes
// whose smoke or destroyed flag the state layer reports changed are
// refreshed before the next test. Code that edits terrain, levels, hexside
// features or those parameters in place afterwards calls TerrainChanged.
// Units are read as they stand at each test.
class Sight : public Undo
{
public:
    using Node = ListNode<Counter>;

    // Height modes of a test.
    static constexpr int GroundToGround = 0;
    static constexpr int ObserverAirborne = 1;  // the observer flies at the Flying Height
    static constexpr int TargetAirborne = 2;    // the target flies at the Flying Height

    Sight();
    ~Sight() override;
    Sight(Sight&&) noexcept;
    Sight& operator=(Sight&&) noexcept;

    // The undo layer's read, then the test state reset and the per-hex
    // heights rebuilt for the new map on the next test.
    bool Load() override;

    // Chain steps: the test state back to its start (no reason, no blocking
    // hex, ground mode, no blocking side), then the base's step.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    void Reset();
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);

    // --- Tests --------------------------------------------------------------
    // (x1, y1) observes (x2, y2). A hex off the map sees and is seen by
    // nothing (with report: "Failure of general LOS algorithm").

    // The full test: adjacent hexes and the own hex always see each other;
    // beyond the visibility only a lit target is seen ("Range exceeds maximum
    // visibility"); otherwise the line of sight decides. The blocking hex is
    // reset first and left set when the line is blocked.
    bool Visible(int x1, int y1, int x2, int y2, int mode, bool report);
    // Visible without report, then the blocking hex reset.
    bool CanSee(int x1, int y1, int x2, int y2, int mode);
    // CanSee with the units of the observer hex's side blocking the line
    // (only standing ones when asked).
    bool CanSeeFromSide(int x1, int y1, int x2, int y2, int mode, bool standingOnly);
    // Visible for a given observing counter of the observer hex: an
    // infrared-marked target beyond the visibility is seen by a counter
    // whose crew carries infrared detection; units of the observer's side
    // block the line, only standing ones for a vehicle-borne counter under
    // Vehicle Fire Over.
    bool CounterVisible(const Node* counter, int x1, int y1, int x2, int y2, int mode, bool report);
    bool CounterCanSee(const Node* counter, int x1, int y1, int x2, int y2, int mode);
    // The line of sight alone, without range limits. Does not reset the
    // blocking hex first.
    bool LineOfSightCore(int x1, int y1, int x2, int y2, int mode, bool report);
    // LineOfSightCore without report, then the blocking hex reset.
    bool LineOfSight(int x1, int y1, int x2, int y2, int mode);

    // The hex (or hexside owner) that blocked the last failed test; (-1, -1)
    // for none.
    HexPos BlockingHex() const { return m_blockingHex; }
    void ResetBlockingHex() { m_blockingHex = HexPos(); }
    // Why the last reporting test failed.
    const String& ReasonText() const { return m_reason; }

    // Whether a leader or team of the hex's side within 5 hexes, able to
    // act, carrying a motivator that reaches this far, sees the hex.
    bool SeenByFriendlyInRange(int x, int y);

    // The per-hex heights are rebuilt on the next test (after editing the
    // map or the terrain heights in place).
    void TerrainChanged() { m_cacheValid = false; }

    // The number of Visible and CounterVisible tests made (CanSee and the
    // other wrappers included), for benchmarks and tests.
    long long SightTestCount() const { return m_sightTests; }
    void ResetSightTestCount() { m_sightTests = 0; }

private:
    // One hex in two bytes: its terrain under the ground condition (a row of
    // m_obstacles), its level (a row of m_metres) and the side indices that
    // carry a sight-blocking feature.
    struct Cell
    {
        std::uint16_t bits;

        int Terrain() const { return bits & 31; }
        int Level() const { return (bits >> 5) & 15; }
        unsigned Sides() const { return bits >> 9u; }
    };
    // The first packed record: the level, and the top relative to
    // m_heightOffset (a line from below it may be blocked in the hex).
    struct Hot
    {
        static constexpr unsigned LevelMask = 15;
        static constexpr int TopShift = 4;
        static constexpr int MaxTop = 4095;
    };
    // The second: the obstacle as the destroyed flag leaves it, the smoke
    // bit and the sight-blocking sides.
    struct Detail
    {
        static constexpr unsigned ObstacleMask = 511;
        static constexpr unsigned SmokeBit = 1u << 9;
        static constexpr int SidesShift = 10;
        static constexpr int MaxObstacle = 511;
    };
    struct Line;

    void ResetTestState();
    void BuildCache();
    void EnsureCache()
    {
        if (!m_cacheValid || m_cacheGround != Ground() || m_cacheWidth != Width() || m_cacheHeight != Height() ||
            AllHexesChanged())
            BuildCache();
        else if (!ChangedHexes().empty())
            RefreshChangedHexes();
    }
    void RefreshChangedHexes();
    // The packed records of a hex from its cell, smoke and destroyed flag.
    void PackHex(int index);
    // The ground of a hex in metres (valid whether or not packable).
    int GroundAt(int index) const { return m_metres[m_hot[static_cast<std::size_t>(index)] & Hot::LevelMask]; }
    int OccupantSide(int x, int y) const;

    // The core test on two hexes of the map at distance D.
    template <bool Report>
    bool Trace(int x1, int y1, int x2, int y2, int D, const SightRays::Ray* slot);
    // The table's slot for a line, null when beyond its reach; the distance
    // of the two hexes.
    const SightRays::Ray* SlotOf(int x1, int y1, int x2, int y2, int& distance) const
    {
        const SightRays::Ray* slot = m_rays->At(x1 & 1, x2 - x1, y2 - y1);
        distance = slot ? slot->distance : HexDistance(x1, y1, x2, y2);
        return slot;
    }
    template <bool Report>
    bool ColumnWalk(const Line& line);
    template <bool Report>
    bool TabledWalk(const Line& line, const SightRays::Ray& ray);
    template <bool Report, bool Units>
    bool TabledSteps(const Line& line, const SightRays::Ray& ray);
    // Whether a covered line (within a column or along a spine) passes high
    // over every hex its walk reads, so that nothing can block it; false
    // when it may not (the walk decides).
    bool CoverClear(const Line& line, const SightRays::Ray& ray) const;
    template <bool Report>
    bool FloatWalk(const Line& line);
    // The float walk of a tabled line.
    template <bool Report>
    bool FloatWalkOf(const Line& line, const SightRays::Ray& ray);
    template <bool Report>
    bool DiagonalSpineWalk(const Line& line, int variant);
    template <bool Report>
    bool HorizontalSpineWalk(const Line& line, bool right);

    // 0 passes, else the block: 1 terrain, 2 smoke, 3 units.
    // What the per-hex tests read of a hex: its ground in metres, its
    // obstacle as the destroyed flag leaves it, whether it holds smoke and
    // its sight-blocking sides (from the packed records when they fit, else
    // from the cell, flags and smoke themselves).
    struct HexSight
    {
        int ground;
        int obstacle;
        bool smoke;
        unsigned sides;
    };
    HexSight SightAt(int index) const;
    int HexBlock(const Line& line, int x, int y, int distance) const;
    bool SideBlocks(const Line& line, int x, int y, int distance, int side) const;
    bool UnitsBlock(int x, int y, long long ground, long long sight) const;
    template <bool Report>
    bool Block(int x, int y, int kind);
    template <bool Report>
    bool Failure();

    // Test state.
    String m_reason;
    HexPos m_blockingHex;
    int m_heightMode = GroundToGround;
    int m_blockingSide = -1;
    bool m_standingOnly = false;
    bool m_report = false;
    long long m_sightTests = 0;

    // The tabled walks (one table for the whole program).
    const SightRays* m_rays = &SightRays::Table();

    // Per-hex terrain, levels and sides, and what they were built from.
    std::vector<Cell> m_cells;
    // The two packed records of each hex (Hot and Detail below).
    std::vector<std::uint16_t> m_hot;
    std::vector<std::uint16_t> m_detail;
    // Whether every packed height, obstacle and top fits its field; when
    // one would not, only the levels of the first record are kept and every
    // line is walked with the exact per-hex test.
    bool m_packable = true;
    // The metres the packed tops are counted from (the lowest level), and
    // each level's ground over it.
    int m_heightOffset = 0;
    std::array<int, 16> m_groundsOverOffset{};
    bool m_cacheValid = false;
    int m_cacheGround = -1;
    int m_cacheWidth = 0;
    int m_cacheHeight = 0;
    int m_smokeHeight = 0;
    int m_flyingHeight = 0;
    // Per column: whether the float test agrees with the table where a line
    // passes exactly through a corner of the column's hexes.
    std::vector<std::uint8_t> m_floatSafeColumns;
    // The metres of each level (all sixteen values a record's level field
    // can hold, the last two as the highest level).
    std::array<int, 16> m_metres{};
    // The obstacle of each terrain as it stands and on destroyed terrain.
    std::array<std::array<int, 2>, 22> m_obstacles{};
};
