#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Random.h"
#include "Selection.h"
#include "String.h"
#include "TripFire.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class UnitItem;

// The engine layer of the leader rules: the command test of leaders at the
// start of a phase, the recovery of the moving side's units (charging ends,
// disruption, pinning and demoralisation wear off, condition rests back),
// rallying by a leader, the special charge, the calling of air and artillery
// support by leaders and radio vehicles, and the random scatter of support
// targets.
//
// The refusals of the text operations are the texts the player sees; a
// refused operation changes nothing. The scatter walks draw from the layer's
// own generators, never from the program-wide one.
class Command : public TripFire
{
public:
    using Node = ListNode<Counter>;

    static constexpr int MaxWalkSteps = 1000;

    Command();
    ~Command() override;
    Command(Command&&) noexcept;
    Command& operator=(Command&&) noexcept;

    // The trip-fire layer's read, then no leader list and no message.
    bool Load() override;

    // --- Chain steps -------------------------------------------------------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    using TripFire::Reset;

    // The phase-start work of the leaders of the side to move: the command
    // tests (highest formations first) and, with recover, the recovery of
    // every counter of that side; the hexes where something changed join the
    // list. The scenario layer runs it without recovery at the start of a
    // scenario and with it at the beginning of each phase.
    void PhaseRecovery(List<HexPos>& hexes, bool recover);

    // --- Rally ---------------------------------------------------------------------

    // "Rally Units": "" or the refusal; rallied gets the number of units
    // whose state improved (or changed).
    String RallyText(const Selection& selection, int& rallied);
    bool Rally(const Selection& selection, int& rallied);
    // The first selected leader with enough movement left to act; null when
    // there is none.
    const UnitItem* RallyingLeader(const Selection& selection) const;

    // --- Special charge ----------------------------------------------------------

    // The special charge of a leader of the edition's chosen nationalities:
    // "" or the refusal. The hexes whose units changed join the list, also
    // when the leader fails its test.
    String ChargeText(const Selection& selection, List<HexPos>& hexes);
    bool AttemptCharge(const Selection& selection, List<HexPos>& hexes);

    // --- Support -----------------------------------------------------------------

    // "Air/Artillery Support": "" or the refusal; the first selected leader
    // able to act spends a third of its movement.
    String CallSupportText(const Selection& selection);
    // From the start hex on, hex by hex (columns first, wrapping to the next
    // row and from the last row to the first) until the start comes round
    // again: the first counter able to call support. On success the start
    // becomes its hex and caller names it; else caller is emptied.
    bool FindSupportCaller(HexPos& start, Selection& caller);
    // The hex has a radio and the first selected leader able to act has the
    // item id.
    bool IsSupportCallerLeader(const Selection& selection, int itemId) const;

    // --- Leaders and scatter ---------------------------------------------------------

    // The command radius by the level of the parent formation of the
    // counter's item: 0 71, 1 54, 2 27, 3 9, 4 3, any other or none 1.
    int CommandRadius(const Counter& counter) const;
    // The leader rating of the n-th (from 1) counter of a hex.
    int LeaderRatingAt(HexPos hex, int position) const;
    // The rating by quality: 2 4, 3 3, 4 2, 5 1, 6 and 7 0, any other 5.
    static int LeaderRating(const UnitItem* item);
    // The scatter steps of a mission led by the item: 2 (0 for an aircraft)
    // plus its rating.
    static int LeaderScatter(const UnitItem* item);
    void ScatterByLeader(HexPos& target, const UnitItem* item);
    // Scatters by the caller's rating; 5 steps without a caller hex.
    void ScatterFromCaller(HexPos& target, HexPos caller);
    // Drifts an unobserved target of indirect fire of the selected counters
    // (firing from the selection's hex); true when the target moved.
    bool CheckSupportTarget(HexPos& target, const Selection& firers);
    // n steps, each staying or moving to an on-map neighbour with equal
    // chance. A walk is cut at MaxWalkSteps.
    void RandomWalk(HexPos& hex, int steps);
    // The hex distance / 10, rounded up.
    static int RangeScatter(HexPos from, HexPos to);

    // The last refusal of the layer's operations.
    const String& CommandMessage() const { return m_commandMessage; }

    // Enough movement to act: not in gas without masks, and 2 x allowance / 3
    // at least what it spent.
    bool CanAct(const Node* node, HexPos hex) const;

protected:
    // The generators of the two scatter walks: streams of their own, made
    // with the layer, so that SeedRandom reseeds them and a replay repeats
    // their walks.
    Random& WalkGenerator();
    Random& DriftGenerator();

private:
    struct ListedLeader
    {
        bool operator==(const ListedLeader& other) const = default;

        Node* leader = nullptr;
        int x = -1;
        int y = -1;
    };

    void ClearCommandState();
    bool Refuse(const char* text);
    bool RefuseCharge(const char* format);
    bool IsSupportCaller(const Node* node, HexPos hex) const;
    Node* FirstActingLeader(const Selection& selection) const;
    void BuildLeaderList();
    // One leader's command test; whether its out-of-command mark changed.
    bool CommandTest(const ListedLeader& entry);
    const ListedLeader* FirstLeaderOf(const Item* formation) const;
    bool RecoveryPasses(const Node* node, HexPos hex);
    bool RecoverCounter(Node* node, HexPos hex);
    void ChargeArea(const Node* leader, HexPos hex, bool success, List<HexPos>& hexes);
    bool InGasWithoutMasks(const Counter& counter, HexPos hex) const;

    List<ListedLeader> m_leaders;
    bool m_restFlag = false;
    String m_commandMessage;
    std::unique_ptr<StreamRandom> m_walkGenerator;
    std::unique_ptr<StreamRandom> m_driftGenerator;
};
