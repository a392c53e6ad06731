#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AIScript.h"
#include "Counter.h"
#include "Direction.h"
#include "DirectionMask.h"
#include "HexGrid.h"
#include "HexPos.h"
#include "List.h"
#include "Map.h"
#include "Objective.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "Reinforcement.h"
#include "ReinforcementGroup.h"
#include "Release.h"
#include "RollingBarrage.h"
#include "String.h"
#include "SupportEntry.h"
#include "Turn.h"
#include "Withdrawal.h"
#include "Zone.h"

class Item;
class UnitItem;

// Hex flag bits: one word per hex, the rule state of the hex.
enum HexFlagBits : std::uint32_t
{
    HexImpassable = 0x1,
    HexObstacles = 0x2,
    HexBoobyTrap = 0x4,
    HexApMine = 0x8,
    HexTankMine = 0x10,
    HexImproved = 0x20,
    HexTrench = 0x40,
    HexBunker = 0x80,
    HexPillbox = 0x100,
    HexDestroyedTerrain = 0x200,
    HexCratered = 0x400,
    HexBarriers = 0x800,
    HexCave = 0x1000,
    HexGrappling = 0x2000,
    HexLit = 0x4000,
    HexTellerMine = 0x8000,
    HexSewer = 0x10000,
    HexTunnel = 0x20000,
    HexFlameMine = 0x40000,
    HexGas = 0x80000,
    HexLitInfrared = 0x100000,
};

// Optional rules of a scenario.
enum RuleFlagBits : std::uint32_t
{
    RuleOptionalFireResults = 0x1,
    RuleOptionalAssaultResults = 0x2,
    RuleHelicopterHovering = 0x4,
    RuleVehicleFireOver = 0x8,
    RuleVariableEnding = 0x10,
    RuleQualityLossModifier = 0x20,
    RuleAlternateFireDensity = 0x40,
};

// The loss tables: four rows by two sides.
enum LossRow
{
    LossVehicles = 0,
    LossMen = 1,
    LossLeaders = 2,
    LossGuns = 3,
    LossRowCount = 4,
};

// An arrival reported to the other players: the reinforcement's 1-based
// position in the list at the time it arrived, and its entry hex.
struct ArrivalNotice
{
    bool operator==(const ArrivalNotice& other) const = default;

    int position = 0;
    int x = -1;
    int y = -1;
};

// The lowest polymorphic layer of the engine object: everything about a
// battle that is not rule-specific. It is the map (base Map) and the date and
// turn (base Turn); it holds the order of battle, the per-hex grids, the
// schedules, the scoring state, the automatic opponent's scripts and the
// per-side allowances, and reads and writes the scenario and battle file.
//
// Layers above derive from it (Units, Count, Undo, the rule layers, ...).
// Each layer that keeps per-hex grids overrides Load: it frees its grids,
// calls its base's Load, then sizes its grids to the new map. Start scenario,
// reset, and reading and writing the file are not virtual: a layer with state
// shadows them, handles its own state and calls its base.
//
// Every layer is movable: a scenario or battle is read into a fresh engine
// object, which the live one takes by move assignment only when the read
// succeeds (ReadIntoFreshEngine below), so a failed read leaves the live
// battle as it was. A layer that declares its own destructor must default its
// move operations, as this one does.
class Units : public Map, public Turn
{
public:
    // The version the writer writes, and the one held after every read.
    static constexpr int CurrentVersion = 16;
    static constexpr int MaxScripts = 1000;
    // The bounds of the scenario values a battle file may hold, as read and
    // as play keeps them. Victory points (objective and scored points, loss
    // points) are summed over hexes, sides and turns and multiplied by the
    // last turn; loss counts are summed over a battle; an allowance is
    // counted down by one a shot and halved for the automatic opponent; the
    // visibility is a distance in hexes on a map of at most Map::MaxSize.
    static constexpr int MaxThreshold = 999999;
    static constexpr int MaxPoints = 99999999;
    static constexpr int MaxLossCount = 999999;
    static constexpr int MaxAllowance = 9999;
    static constexpr int MaxObjectivePoints = 9999;

    using Stack = List<Counter>;
    using StackNode = ListNode<Counter>;

    // A 1 x 1 map, the default turn, the defaults of every member, one
    // script; the order of battle reads the three data files of the game
    // folder.
    Units();
    virtual ~Units();
    Units(Units&&) = default;
    Units& operator=(Units&&) = default;
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    // --- Virtual operations, in the order of the engine object -------------

    // Reads the map and order-of-battle files the scenario names (an empty
    // name keeps what is held) and sizes and resets every grid to the map.
    // False when a file cannot be found or read; the reason is in ReadError.
    virtual bool Load();
    // Whether the side's automatic opponent plays under fog of war.
    virtual bool IsAIFog(int side) const;
    // Whether the hex shows its units to the viewer.
    virtual bool ShowsUnits(int x, int y) const;
    // The automatic-opponent control value of a side (0 manual).
    virtual int AIControl(int side) const;
    // The turn text, ", " and the ground condition's name.
    virtual String StatusText() const;

    // The per-side control lines behind the scripts of a battle file belong
    // to the control layer, which overrides these two. At this layer there
    // are none: reading and writing them does nothing.
    virtual bool ReadBattleTail(std::istream& in);
    virtual bool WriteBattleTail(std::ostream& out) const;

    // --- Chain steps (shadowed by the layers above) -------------------------

    // Reads a new scenario (an upgrading read), then sets the rule flags,
    // empties the exited and eliminated lists, draws the battle length when
    // the variable ending is on and chooses the opponent's script.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    // Every state of a battle back to its default; the map and the order of
    // battle stay, the grids are reset to the map's size.
    void Reset();
    // The phase passes to the other side (the turn and the date advance when
    // it returns to the first side): scoring at a new turn, spent allowances
    // back to 0, hovering and vulnerable cleared. False, changing nothing,
    // when the battle is over.
    bool AdvanceTurn(int minutesPerTurn);

    // The scenario or battle file up to the scripts. A failed read may leave
    // this object half-read: read into a fresh object (ReadIntoFreshEngine).
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool WriteScenarioFile(std::ostream& out) const;
    // The same with the tail lines of a battle file.
    bool ReadBattleFile(std::istream& in);
    bool WriteBattleFile(std::ostream& out) const;

    // Why the last read failed ("" after a successful one).
    const String& ReadError() const { return m_readError; }

    // --- Settings -------------------------------------------------------------

    void SetOptionFlags(std::uint32_t mask) { m_ruleFlags = mask; }
    std::uint32_t RuleFlags() const { return m_ruleFlags; }
    bool LeadersOnTop() const { return m_leadersOnTop; }
    void SetLeadersOnTop(bool on) { m_leadersOnTop = on; }
    // What a fresh engine object takes over from the live one before a read.
    void TakeSettingsFrom(const Units& live) { m_leadersOnTop = live.m_leadersOnTop; }

    // --- Scenario values ------------------------------------------------------

    int Version() const { return m_version; }
    const String& Title() const { return m_title; }
    const String& MapFileName() const { return m_mapFile; }
    const String& OrderFileName() const { return m_orderFile; }
    const String& ParameterFileName() const { return m_parameterFile; }
    int FirstSide() const { return m_firstSide; }
    int ScoringSide() const { return m_scoringSide; }
    int ScoredPoints() const { return m_scoredPoints; }
    int Ground() const { return m_ground; }
    void SetGround(int ground) { m_ground = ground; }
    int Visibility() const { return m_visibility; }
    int SoundSet() const { return m_soundSet; }
    int VictoryThreshold(int i) const { return m_thresholds[static_cast<std::size_t>(i)]; }

    OrderOfBattle& Order() { return m_order; }
    const OrderOfBattle& Order() const { return m_order; }

    // Per-side allowances (side 0 or 1).
    int SmokeAllowance(int side) const { return m_smokeAllowance[SideIndex(side)]; }
    int MineAllowance(int side) const { return m_mineAllowance[SideIndex(side)]; }
    int IlluminationAllowance(int side) const { return m_illuminationAllowance[SideIndex(side)]; }
    int ChemicalAllowance(int side) const { return m_chemicalAllowance[SideIndex(side)]; }
    bool GasMasks(int side) const { return m_gasMasks[SideIndex(side)]; }
    void SetSmokeAllowance(int side, int n) { m_smokeAllowance[SideIndex(side)] = n; }
    void SetMineAllowance(int side, int n) { m_mineAllowance[SideIndex(side)] = n; }
    void SetIlluminationAllowance(int side, int n) { m_illuminationAllowance[SideIndex(side)] = n; }
    void SetChemicalAllowance(int side, int n) { m_chemicalAllowance[SideIndex(side)] = n; }
    int SpecialChargeAllowance() const { return m_specialCharges; }
    void SetSpecialChargeAllowance(int n) { m_specialCharges = n; }

    // --- Per-hex state (the caller checks the hex with Contains) -------------

    Stack& StackAt(int x, int y) { return m_stacks(x, y); }
    const Stack& StackAt(int x, int y) const { return m_stacks(x, y); }
    Objective& ObjectiveAt(int x, int y) { return m_objectives(x, y); }
    const Objective& ObjectiveAt(int x, int y) const { return m_objectives(x, y); }
    // 0 not spotted, 1, 2, for side 0 or 1 (any other side reads 0).
    int Spotted(int side, int x, int y) const;
    void SetSpotted(int side, int x, int y, int value);
    int FortificationOwner(int x, int y) const { return m_fortificationOwner(x, y); }
    void SetFortificationOwner(int x, int y, int side) { m_fortificationOwner(x, y) = side; }
    int Smoke(int x, int y) const { return m_smoke(x, y); }
    void SetSmoke(int x, int y, int side)
    {
        int& stored = m_smoke(x, y);
        if ((stored == -1) != (side == -1))
            NoteHexChange(x, y);
        stored = side;
    }
    Direction FortificationFacing(int x, int y) const { return m_fortificationFacing(x, y); }
    void SetFortificationFacing(int x, int y, Direction d) { m_fortificationFacing(x, y) = d; }
    DirectionMask Works(int x, int y) const { return m_works(x, y); }
    void SetWorks(int x, int y, DirectionMask sides) { m_works(x, y) = sides; }

    void SetHexFlags(int x, int y, std::uint32_t mask)
    {
        std::uint32_t& stored = m_hexFlags(x, y);
        if (~stored & mask & HexDestroyedTerrain)
            NoteHexChange(x, y);
        stored |= mask;
    }
    void ClearHexFlags(int x, int y, std::uint32_t mask)
    {
        std::uint32_t& stored = m_hexFlags(x, y);
        if (stored & mask & HexDestroyedTerrain)
            NoteHexChange(x, y);
        stored &= ~mask;
    }

    // The hexes (grid indices) whose smoke came or went or whose destroyed
    // terrain flag changed since the last ForgetHexChanges, for a layer that
    // keeps per-hex copies of them; a hex may be listed more than once.
    // After a new map, or more changes than the list keeps, every hex counts
    // as changed instead.
    bool AllHexesChanged() const { return m_allHexesChanged; }
    const std::vector<int>& ChangedHexes() const { return m_hexChanges; }
    bool HexChangesPending() const { return m_allHexesChanged || !m_hexChanges.empty(); }
    void ForgetHexChanges()
    {
        m_allHexesChanged = false;
        m_hexChanges.clear();
    }
    bool HasHexFlags(int x, int y, std::uint32_t mask) const { return (m_hexFlags(x, y) & mask) != 0; }
    std::uint32_t HexFlags(int x, int y) const { return m_hexFlags(x, y); }

    // Up turned clockwise (width + height) modulo 6 times: the direction in
    // which fire patterns of several hexes extend.
    Direction WindDirection() const;

    // --- Fog queries for the view and the panel -----------------------------

    bool HexHeldByHumanSide(int x, int y) const;
    // The hex's spotted value for the side opposite its nationality's side;
    // 0 for an empty hex.
    int EnemyValueAt(int x, int y) const;
    bool IsHexRevealed(int x, int y) const;

    // --- Stacks ---------------------------------------------------------------
    // Positions in a stack are 1-based, 0 for none.

    // Gives the counter a free slot and puts it at the bottom of the stack.
    void PlaceCounter(const Counter& counter, int x, int y);
    void AssignSlot(Counter& counter, int x, int y) const;
    void AssignSlots(int x, int y, const std::vector<int>& positions);
    int SlotMask(int x, int y) const;
    // Moves the listed counters of one hex to another (turning them to the
    // move when stepping), places them in the destination's stack order and
    // rewrites the positions with their new ones.
    void MoveCounters(HexPos from, HexPos to, std::vector<int>& positions, bool stepping);
    // Turns a counter stepping in the direction to face it (a vehicle
    // backing up keeps its facing, a train faces along its track) and marks
    // a craft hovering where the step is not ahead of it.
    static void TurnToStep(Counter& counter, Direction direction);
    // Puts each counter of the list, with a free slot, above the
    // destination's first vehicle; gives their new positions.
    void MergeStackInto(const List<Counter>& counters, HexPos to, std::vector<int>& positions);
    void EliminateCounter(int x, int y, StackNode* node);
    void EliminateCounters(int x, int y, const std::vector<int>& positions);
    void DestroyCounter(int x, int y, StackNode* node);
    void ExitCounters(int x, int y, const std::vector<int>& positions);
    // What a counter taken off the map at an exit adds to the exit's points.
    static long long ExitPoints(const Counter& counter);
    void RotateCountersClockwise(int x, int y, const std::vector<int>& positions);
    void RotateCountersCounterclockwise(int x, int y, const std::vector<int>& positions);
    void RemoveWithCargo(int x, int y, StackNode* node);
    // n random steps from (x, y), each staying or moving to a neighbour that
    // is water exactly when the start hex is; gives the distance from the
    // start.
    int RandomDrift(int& x, int& y, int n);
    // The hex and 1-based position of the item's counter; 0 (and -1, -1)
    // when the item is not on the map.
    int FindCounter(const Item* item, int& x, int& y) const;
    StackNode* FirstNonWeaponCounter(int x, int y) const;
    StackNode* FirstVehicleCounter(int x, int y) const;
    int HexNationality(int x, int y) const;
    bool HasGroundUnits(int x, int y) const;
    bool IsCarried(int x, int y, const StackNode* node) const;
    bool IsCarriedByAirborne(int x, int y, const StackNode* node) const;
    // Exchanges the hex's stack, objective owner and objective points with
    // the given ones (undo puts saved hexes back with it).
    void SwapHexContents(int x, int y, List<Counter>& stack, int& owner, int& points);

    // --- Payloads of the remote messages --------------------------------------

    // N, N counters, the two spotted values, objective owner, objective
    // points, hex flags, smoke. The whole payload is read and checked before
    // the hex changes: a malformed one changes nothing. A spotted value is
    // stored only with overwrite, a received 2 or a stored 0.
    bool ReadHexContents(std::istream& in, int x, int y, bool overwrite);
    // The spotted value a hex keeps when contents bring `sent` to a stored one.
    static int SpottedAfterContents(int stored, int sent, bool overwrite);
    bool WriteHexContents(std::ostream& out, int x, int y) const;
    // Loss counts, points and scored points of each side, then the
    // special-charge, smoke, illumination, mine and chemical allowances. Read
    // whole before anything changes.
    bool ReadStateValues(std::istream& in);
    bool WriteStateValues(std::ostream& out) const;

    // --- Schedules --------------------------------------------------------------

    List<Reinforcement>& Reinforcements() { return m_reinforcements; }
    const List<Reinforcement>& Reinforcements() const { return m_reinforcements; }
    List<Release>& Releases() { return m_releases; }
    const List<Release>& Releases() const { return m_releases; }
    List<Withdrawal>& Withdrawals() { return m_withdrawals; }
    const List<Withdrawal>& Withdrawals() const { return m_withdrawals; }
    List<SupportEntry>& Support() { return m_support; }
    const List<SupportEntry>& Support() const { return m_support; }
    List<RollingBarrage>& Barrages() { return m_barrages; }
    const List<RollingBarrage>& Barrages() const { return m_barrages; }
    List<Zone>& Zones() { return m_zones; }
    const List<Zone>& Zones() const { return m_zones; }
    // The arrived, unplaced groups of a side (-1: the side to move).
    List<ReinforcementGroup>& ArrivedList(int side);
    const List<ReinforcementGroup>& ArrivedList(int side) const;

    // Arrivals, dated releases and withdrawals of the side to move, their
    // texts in that order.
    String TurnEvents(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    String CheckArrivals(List<ArrivalNotice>& notices);
    String CheckReleases(List<int>& notices, List<HexPos>& hexes);
    String ReleaseTriggered(List<int>& notices, List<HexPos>& hexes);
    String CheckWithdrawals(List<int>& notices, List<HexPos>& hexes);
    // Moves the reinforcement to its side's arrived groups (when it has a
    // counter), entering at (x, y) unless both are -1, and removes it from
    // the schedule.
    void ArriveReinforcement(ListNode<Reinforcement>* node, int x, int y);
    bool HasArrivedUnits() const;
    bool SideHasSupport() const;
    bool SideHasWithdrawals() const;
    int RandomTurnInWindow(const SupportEntry& entry) const;
    // Adds an illumination zone; an existing zone of the same side and centre
    // is replaced only by a larger radius.
    void AddZone(const Zone& zone);
    bool IsZoneCentre(int x, int y) const;
    bool InZone(int x, int y) const;

    // --- Objectives, losses and victory --------------------------------------

    // Applies a loss to the counter and tallies it; true when it is
    // eliminated. The loss actually taken comes back in loss.
    bool ApplyLoss(Counter& counter, int& loss);
    void TallyWeaponLoss(Counter& counter, int& loss);
    int ObjectivePoints() const;
    int VictoryPoints() const;
    void GetTallies(int counts[10], int points[10]) const;
    int PrisonersHeldBy(int side) const;
    void UpdateObjectiveOwner(int x, int y);
    bool IsObjectiveVisible(const Objective& objective, int x, int y) const;
    // Per order-of-battle id (0 .. the largest id), the vehicles, men,
    // leaders and weapons on the map and in the reinforcement groups, summed
    // up the formation tree.
    void CountForces(std::vector<std::array<int, 4>>& table) const;
    // The victory level 0..4 that the current points give (0 and 1 victories
    // of side 1, 2 a draw, 3 and 4 victories of side 0).
    int VictoryLevel() const;
    int LossCount(int row, int side) const { return m_lossCounts[Row(row)][SideIndex(side)]; }
    int LossPoints(int row, int side) const { return m_lossPoints[Row(row)][SideIndex(side)]; }
    int ScoredLossPoints(int row, int side) const { return m_scoredLossPoints[Row(row)][SideIndex(side)]; }
    // The loss points a destroyed vehicle counts.
    int VehicleLossPoints(const UnitItem& vehicle) const;

    List<Counter>& Exited() { return m_exited; }
    const List<Counter>& Exited() const { return m_exited; }
    List<Counter>& Eliminated() { return m_eliminated; }
    const List<Counter>& Eliminated() const { return m_eliminated; }

    // --- The automatic opponent's scripts ------------------------------------

    int ScriptCount() const { return static_cast<int>(m_scripts.size()); }
    AIScript& Script(int i) { return m_scripts[static_cast<std::size_t>(i)]; }
    const AIScript& Script(int i) const { return m_scripts[static_cast<std::size_t>(i)]; }
    int CurrentScriptIndex() const { return m_currentScript; }
    AIScript& CurrentScript() { return Script(m_currentScript); }
    const AIScript& CurrentScript() const { return Script(m_currentScript); }
    // In the current script: the organisation's waypoint with the lowest
    // step; the waypoint of the same organisation with the next higher or
    // lower step. Null when there is none.
    const Waypoint* FirstWaypoint(const Item* organisation) const;
    const Waypoint* NextWaypoint(const Waypoint* waypoint) const;
    const Waypoint* PreviousWaypoint(const Waypoint* waypoint) const;
    // Removes every waypoint whose next one is due (its step not above the
    // current turn), unless the enemy of its organisation holds its hex.
    void DropPassedWaypoints();

protected:
    static std::size_t SideIndex(int side) { return side == 1 ? 1 : 0; }
    static std::size_t Row(int row) { return static_cast<std::size_t>(row < 0 ? 0 : row > 3 ? 3 : row); }

    // Opens a file named by the scenario in the game folder; on failure the
    // reason is kept as the read error.
    bool OpenScenarioNamedFile(const char* role, const String& name, std::ifstream& file);
    void SetReadError(const std::string& text) { m_readError = text.c_str(); }

    // Sizes every grid of this layer to the map and resets every element.
    void ResetGrids();
    // Smoke or the destroyed terrain flag of the hex changes.
    void NoteHexChange(int x, int y)
    {
        if (m_allHexesChanged)
            return;
        if (m_hexChanges.size() >= MaxListedHexChanges)
        {
            m_allHexesChanged = true;
            m_hexChanges.clear();
            return;
        }
        m_hexChanges.push_back(m_hexFlags.Index(x, y));
    }
    void ResetScripts();

    void TallyLoss(int row, int side, int count, int points);
    // Carries out one release: fixed units of the organisation freed.
    void ApplyRelease(const Item* organisation, List<HexPos>& hexes);
    const Waypoint* NeighbourWaypoint(const AIScript& script, const Waypoint* waypoint, bool higher) const;

    bool ReadHeader(std::istream& in);
    // False, with "<field> <value> is not <low> to <high>" as the read
    // error, when the value lies outside its bounds.
    bool CheckBound(const std::string& field, int value, int low, int high);
    bool ReadRecords(std::istream& in);
    bool ReadScripts(std::istream& in);
    // placed: the teams, leaders and vehicles the file has put on the map so
    // far, with their hexes; each stands in one hex, once (the pieces of a
    // weapon may lie in several counters and hexes).
    bool ReadRecord(std::istream& in, int number, std::map<const UnitItem*, HexPos>& placed);
    void SeparateEqualSlots();
    bool Fail(const std::string& text);
    bool CheckHex(int number, int x, int y);

    int m_version = CurrentVersion;
    String m_title;
    String m_mapFile;
    String m_orderFile;
    String m_parameterFile;
    std::uint32_t m_ruleFlags = 0;
    int m_firstSide = 0;
    int m_scoringSide = -1;
    int m_scoredPoints = 0;
    OrderOfBattle m_order;

    HexGrid<List<Counter>> m_stacks;
    HexGrid<Objective> m_objectives;
    std::array<HexGrid<int>, 2> m_spotted;
    HexGrid<std::uint32_t> m_hexFlags;
    HexGrid<int> m_fortificationOwner;
    HexGrid<int> m_smoke;
    HexGrid<Direction> m_fortificationFacing;
    HexGrid<DirectionMask> m_works;
    static constexpr std::size_t MaxListedHexChanges = 1024;
    std::vector<int> m_hexChanges;
    bool m_allHexesChanged = true;

    int m_ground = 0;
    List<Reinforcement> m_reinforcements;
    List<Release> m_releases;
    std::array<List<ReinforcementGroup>, 2> m_arrived;
    List<SupportEntry> m_support;
    List<RollingBarrage> m_barrages;
    List<Withdrawal> m_withdrawals;
    List<Zone> m_zones;
    int m_visibility = 50;
    std::array<int, 4> m_thresholds{};
    std::array<std::array<int, 2>, 4> m_lossCounts{};
    std::array<std::array<int, 2>, 4> m_lossPoints{};
    std::array<std::array<int, 2>, 4> m_scoredLossPoints{};
    List<Counter> m_exited;
    List<Counter> m_eliminated;
    std::vector<AIScript> m_scripts;
    int m_currentScript = 0;
    int m_soundSet = 0;
    std::array<int, 2> m_smokeAllowance{};
    std::array<int, 2> m_mineAllowance{};
    std::array<int, 2> m_illuminationAllowance{};
    std::array<int, 2> m_chemicalAllowance{};
    std::array<bool, 2> m_gasMasks{};
    int m_specialCharges = 0;
    bool m_leadersOnTop = false;
    String m_readError;
};

// Reads a scenario or battle into a fresh engine object of the live one's
// type and moves it into the live one only when the read succeeds, so that a
// failed read leaves the live battle, and the program-wide capture factor,
// as they were. read(fresh) does the read; on failure its reason is given in
// error.
template <class Engine, class ReadOperation>
bool ReadIntoFreshEngine(Engine& live, ReadOperation read, String* error = nullptr)
{
    const int captureFactor = ProgramCaptureFactor();
    auto fresh = std::make_unique<Engine>();
    fresh->TakeSettingsFrom(live);
    if (!read(*fresh))
    {
        if (error)
            *error = fresh->ReadError();
        fresh.reset();
        SetProgramCaptureFactor(captureFactor);
        return false;
    }
    live = std::move(*fresh);
    if (error)
        *error = "";
    return true;
}
