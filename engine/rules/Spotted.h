#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "HexGrid.h"
#include "HexPos.h"
#include "List.h"
#include "Sight.h"
#include "Zone.h"

// The engine layer above Sight that decides which hexes each side has
// spotted and which counters stay hidden. The spotted grids themselves
// belong to the units layer (0 not spotted, 1 spotted, 2 spotted from a hex
// whose units are themselves visible); this layer keeps a snapshot of both
// for the phase-start update and a mark per hex for single-hex changes
// since the last update.
class Spotted : public Sight
{
public:
    // The hex flags a side can spot on an empty hex: obstacles, booby
    // traps, mines, works, bunkers, pillboxes, barriers and caves.
    static constexpr std::uint32_t SpottableFeatures = 0x499FE;

    Spotted();
    ~Spotted() override;
    Spotted(Spotted&&) noexcept;
    Spotted& operator=(Spotted&&) noexcept;

    // The sight layer's read, then the snapshots and marks sized to the new
    // map and cleared.
    bool Load() override;

    // Chain steps: snapshots and marks cleared, then the base's step.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    void Reset();
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);

    // What side s would know of the hex now: 2 when an active hex of s
    // that holds a visible unit sees it, 1 when only others do, else 0.
    int SpotValue(int x, int y, int side);
    // The enemy of the given side (-1: of the hex's occupant) spots the hex
    // when its grid holds 0 there; a value is never lowered.
    void SpotHex(int x, int y, int side);
    // SpotHex with the area's side (-1: the occupant of its centre) for every
    // hex within its radius of its centre.
    void SpotAround(const Zone& area);
    // The side (-1: the side opposing the hex's occupant) has spotted the
    // hex, or would spot it now. Changes nothing.
    bool IsHexSpotted(int x, int y, int side);

    // Both spotted grids rebuilt from scratch.
    void RecomputeSpotting();
    // Snapshot, rebuild, and the hexes whose value or mark changed added to
    // the list; then the hidden flags brought up to date, adding the hexes
    // where a counter was hidden or revealed.
    void UpdateSpotting(List<HexPos>& hexes);
    // Every counter on the map that may hide is hidden.
    void HideAllUnits();
    // Whether the counter cannot stay hidden in its hex.
    bool IsExposed(const ListNode<Counter>* counter, int x, int y) const;
    // Hides every counter of the hex that may hide / reveals every hidden
    // one that is exposed; true when any changed.
    bool HideUnits(int x, int y);
    bool RevealUnits(int x, int y);

    // The units layer's spotted value of a side for a hex. Above this layer
    // the name Spotted means the class, so the layers above read the grids
    // through this.
    int SpottedValue(int side, int x, int y) const { return Units::Spotted(side, x, y); }

    // The snapshot value of a side and the changed mark of a hex (0 off the
    // map).
    int SnapshotValue(int side, int x, int y) const;
    bool IsMarkedChanged(int x, int y) const;

private:
    // An occupied hex during a rebuild.
    struct Occupied
    {
        int x;
        int y;
        int side;
        bool active;
        bool airborne;
        int visible;  // for an active hex: whether it holds a visible unit; -1 not yet asked
    };

    void SizeGrids();
    void CollectOccupied();
    bool VisibleUnitAt(Occupied& o);
    bool MemoCanSee(int from, int to, int mode);
    void FeatureStep(int x, int y);
    void OccupiedStep(int index);

    std::array<HexGrid<int>, 2> m_snapshot;
    HexGrid<unsigned char> m_changed;

    // Working data of a rebuild: the occupied hexes in hex order, where each
    // column's entries begin, and the answers of the sight tests between
    // occupied hexes so far (two bits per mode: asked, seen).
    std::vector<Occupied> m_occupied;
    std::vector<int> m_columnStart;
    std::vector<std::uint8_t> m_memo;
    int m_memoSize = 0;
};
