#pragma once

#include "AIFire.h"
#include "Counter.h"
#include "Direction.h"
#include "HexPos.h"
#include "List.h"
#include "Random.h"
#include "Selection.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Item;
class UnitItem;
class Waypoint;

// What one move of the opponent did, for the playback: the hexes the move
// passed through (first to last), the counters that moved as positions in
// the last of those hexes, and what kind of move it was.
struct AIMoveResult
{
    List<HexPos> path;
    Selection counters;
    // A special charge was tried (chargeResult tells whether it went in).
    bool charge = false;
    bool chargeResult = false;
    // An arrived group was placed on enemy units and displaced them.
    bool groupAssault = false;
    // The 1-based position the placed group held in the arrived list of the
    // side to move when it was placed whole and left the list; 0 when no
    // group left it.
    int arrivedRemoved = 0;
    bool tunnel = false;
    // The nationality of a leader that rallied its units; -1 for none.
    int rallyNationality = -1;
    // Hexes a charge or a placement changed.
    List<HexPos> changedHexes;

    void Clear();
    HexPos FirstHex() const { return path.IsEmpty() ? HexPos() : path.First()->value; }
    HexPos LastHex() const { return path.IsEmpty() ? HexPos() : path.Last()->value; }
};

// The opponent's movement: one move per call of NextMove. A special charge
// once per phase, then the arrived groups of the side to move, then eight
// passes over the map, pass p scanning in scan order p, in which every
// counter of the side gets the behaviour that fits it: scripted moves to its
// formation's waypoint, air transport, landing and unloading, helicopter
// scouting, charges, flight and crawling of broken units, leaders joining or
// rallying their teams, armour turned to the enemy, going to ground, empty
// objectives taken and exits left. Every move goes through the movement
// rules hex by hex, exactly as a player's move, and stops where mines or
// opportunity fire are triggered; the scan then resumes at that hex.
//
// Counters that made their move this phase carry the moved mark
// (MovedMark); a transport that has unloaded carries the done mark for the
// rest of the battle and only withdraws.
class AIMove : public AIFire
{
public:
    using Node = ListNode<Counter>;

    static constexpr std::uint32_t MovedMark = Counter::OpponentMarkA;
    static constexpr std::uint32_t TransportDoneMark = Counter::OpponentMarkB;
    static constexpr int PassCount = 8;
    // How far a destination that fails its test may move, and how far a
    // helicopter looks along its facing and keeps away from the enemy.
    static constexpr int AdjustRadius = 5;
    static constexpr int HelicopterSightLine = 24;
    static constexpr int HelicopterStandOff = 12;
    // A rally that costs the leader nothing could be repeated by every call
    // of the phase: each leader makes at most this many of them.
    static constexpr int FreeActsPerPhase = 3;

    AIMove();
    ~AIMove() override;
    AIMove(AIMove&&) noexcept;
    AIMove& operator=(AIMove&&) noexcept;

    // The next move of the side to move; false when no counter of it has a
    // move left this phase (after the eighth pass: the moved marks are
    // cleared and a new scan is started).
    bool NextMove(AIMoveResult& result);
    // The scripted move of the counter at the 1-based position of the hex
    // towards its formation's waypoint.
    bool ScriptMove(HexPos hex, int position, AIMoveResult& result);

    int PassIndex() const { return m_pass; }
    HexPos ResumeHex() const { return m_resume; }
    bool ChargeAllowed() const { return m_chargeAllowed; }

    // --- Chain steps -----------------------------------------------------------------

    // No pass, no resume and the charge allowed again; then the fire layer's
    // step.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    // The fire layer's phase start, then a fresh movement phase: pass 0, no
    // resume, no moved marks left from an interrupted phase, the charge
    // allowed.
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    void Reset();
    void Clear() { Reset(); }

    // --- Predicates the layers above share -------------------------------------------

    // The enemy distance of a hex (Unreached off the map).
    int EnemyDistance(HexPos hex) const { return DistanceAt(hex.x, hex.y); }
    // A hex the side to move keeps: it holds a captured unit, or it is a
    // held objective with exactly one team and no charging unit, near the
    // enemy and away from road bridges.
    bool IsHoldHex(HexPos hex) const;
    // The hex is an exit objective of the side to move.
    bool IsExitOfSideToMove(HexPos hex) const;
    // An own fortification: a cave whose fortifications belong to the side
    // to move.
    bool IsOwnFortification(HexPos hex) const;
    // A path for the selected counters from their hex towards the target:
    // the full search, else the limited one. False when neither gives a
    // path of two hexes or more.
    bool SeekPath(HexPos start, HexPos target, const Selection& movers, List<HexPos>& path);
    // The 1-based position of the node in the hex's stack (0 when it is not
    // there).
    int PositionIn(HexPos hex, const Node* node) const;

protected:
    // The tests a destination can be adjusted by.
    enum class DestinationTest
    {
        Destination,   // no impassable flag, no water for land units, room for the mover
        Scripted,      // the destination test and the destination's enemy distance
        Landing,       // no impassable flag, no other flyer in the air there
        DropZone,      // the landing test on open, dry, uncrowded ground
    };

    // The per-counter decision of the current pass; true when a move was made.
    bool DecideCounter(HexPos hex, int position, AIMoveResult& result);
    bool TryCharge(HexPos hex, int position, AIMoveResult& result);
    bool PlaceArrivals(AIMoveResult& result);

    // --- Moving along a path -----------------------------------------------------

    // Finds a path to the destination and walks it.
    bool MoveAlongPath(HexPos hex, HexPos destination, Selection& movers, AIMoveResult& result);
    // Walks a found path hex by hex, standing units up and putting masks on
    // as needed, until a step is refused, mines or opportunity fire are
    // triggered or a hold hex is reached; the part of the path not walked is
    // dropped. Then the final hex is spotted and unloading follows if due.
    bool WalkPath(List<HexPos>& path, Selection& movers, AIMoveResult& result);
    // Steps along a path hex by hex until a step is refused or mines or
    // opportunity fire are triggered; true when a step was made.
    bool FollowPath(const List<HexPos>& path, Selection& movers, AIMoveResult& result);
    // One step of a walk; stop tells that mines or opportunity fire were
    // triggered at the entered hex.
    bool StepTo(HexPos next, Selection& movers, bool& stop);
    // A whole move of one step from hex to next: the path of the two hexes,
    // the movers, the entered hex spotted. False when the step is refused.
    bool StepOnce(HexPos hex, HexPos next, Selection& movers, AIMoveResult& result);
    // Some counter of the hex has made its move and spent movement.
    bool HoldsMovedCounterWithSpent(HexPos hex) const;
    // The movers that can wear gas masks and lack them put them on; true
    // when one did.
    bool PutOnGasMasks(const Selection& movers);
    // Resume at the last path hex when opportunity fire is pending, else
    // mark the counters at the last path hex moved.
    void FinishMove(AIMoveResult& result);
    // Sets the cursor to the hex, saving the old cursor as the resume hex
    // unless one is saved already.
    void ResumeAt(HexPos hex);
    // Stands the listed counters that are on the ground up; true when any did.
    bool StandUp(Selection& movers);
    void MarkMoved(const Selection& movers);

    // --- Destinations ----------------------------------------------------------------

    HexPos AdjustDestination(const Counter& counter, HexPos from, HexPos destination, DestinationTest test);
    bool PassesTest(const Counter& counter, HexPos from, HexPos destination, HexPos hex, DestinationTest test) const;
    // The neighbour a step away from the enemy leads to; (-1, -1) for none.
    HexPos StepAwayFromEnemy(HexPos hex);
    // Turns the selection one step towards the direction; false when it
    // faces it already or the turn is refused.
    bool TurnTowards(Selection& movers, Direction facing, Direction towards);

    // --- Behaviours (one file of their own) ----------------------------------------

    bool TransportWithdraws(HexPos hex, int position, AIMoveResult& result);
    bool ChargesForward(HexPos hex, int position, AIMoveResult& result);
    bool ExitMap(HexPos hex, int position, AIMoveResult& result);
    // mayTurn: a boat that must first face land turns (that turn is the
    // move); after a walk the walk was the move, and it unloads only when it
    // faces land already.
    bool UnloadIfDue(HexPos hex, int position, AIMoveResult& result, bool mayTurn = true);
    bool IsUnloadDue(HexPos hex, const Node* vehicle) const;
    bool AirTransportMove(HexPos hex, int position, AIMoveResult& result);
    bool HelicopterMove(HexPos hex, int position, AIMoveResult& result);
    bool CrawlsToCover(HexPos hex, int position, AIMoveResult& result);
    bool Flees(HexPos hex, int position, AIMoveResult& result);
    bool JoinsOrRallies(HexPos hex, int position, AIMoveResult& result);
    bool FacesArmourToEnemy(HexPos hex, int position, AIMoveResult& result);
    bool GoesToGround(Selection& movers);
    bool StepsOntoObjective(HexPos hex, int position, AIMoveResult& result);

    // Helicopter parts.
    bool SpottedEnemyInFacingLine(HexPos hex, Direction facing, int reach) const;
    bool ObservationHex(HexPos hex, HexPos& destination, Direction& facing);
    bool Scout(HexPos hex, Selection& movers, AIMoveResult& result);
    bool Approach(HexPos hex, Selection& movers, AIMoveResult& result);
    bool KeepDistance(HexPos hex, Selection& movers, AIMoveResult& result);

    // The counter at the position with the counters of the hex whose parent
    // formation is the given formation or one above it (leadersOnly: the
    // leaders among them; unmovedOnly: those not marked moved) and, with
    // captives, the counters of a side other than the hex's occupant.
    Selection Followers(HexPos hex, int position, const Item* formation, bool leadersOnly, bool unmovedOnly,
                        bool captives) const;
    // The vehicle and what it carries.
    Selection VehicleWithCargo(HexPos hex, int position);
    Node* NodeAt(HexPos hex, int position) const;
    static bool HasMark(const Counter& counter, std::uint32_t mark) { return (counter.StatusWord() & mark) != 0; }
    bool MayActFree(const Node* node) const;
    void CountFreeAct(const Node* node);

private:
    void ResetMoveState();
    void ClearMovedMarks();

    HexPos m_resume;
    int m_pass = 0;
    bool m_chargeAllowed = true;
    bool m_chargeResult = false;
    bool m_tunnelMove = false;
    int m_rallyNationality = -1;
    // An arrived group off the map is reported once per phase.
    bool m_offMapLogged = false;
    // The counters that acted in place for free this phase, once per act.
    std::vector<const Node*> m_freeActs;
    // The chooser of the step away from the enemy and its generator, kept
    // for the life of the layer.
    std::unique_ptr<StreamRandom> m_stepAwayRandom;
    std::unique_ptr<RandomChoice> m_stepAwayChooser;
};
