/*
 * Carries a battle from one phase to the next and plays the events that more than one caller
 * needs: support fire, mine attacks, trip fire and landings. NextPhase advances the engine and
 * either closes the battle or begins the new phase, whose timed weapons, rolling barrages and
 * random support then fire without orders. Each playback asks the engine for the outcome and
 * reports it to the sink, so nothing here draws anything. Airborne counters must land before the
 * phase advances, because the landing works on the side to move.
 */
#include "PhaseFlow.h"

#include "Control.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Logging.h"
#include "PlaybackSink.h"
#include "RollingBarrage.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <vector>

namespace
{

// A missing unit gives -1, so the loops below pass over it as belonging to neither side.
int SideOfItem(const UnitItem* item)
{
    return item ? SideOfNationality(item->Nationality()) : -1;
}

// Limits a count that comes from data, so that a bad value cannot keep a mission firing almost
// without end. Zero and negative counts pass through unchanged, and the loops that use them then
// do not run.
int BoundedCount(int n, const char* what)
{
    if (n <= PhaseFlow::MaxShotsPerMission)
        return n;
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "PhaseFlow::FireShots",
               "%s of %d cut to %d\n", what, n, PhaseFlow::MaxShotsPerMission);
    return PhaseFlow::MaxShotsPerMission;
}

} // namespace

PhaseFlow::PhaseFlow(Control& engine, PlaybackSink& sink) : m_engine(engine), m_sink(sink) {}

// --- The phase ----------------------------------------------------------------------------

bool PhaseFlow::Next()
{
    // The landing comes first: once the phase has advanced, Side() may name the other side and the
    // counters in the air would be missed.
    FinishAirborne();
    return NextPhase(true);
}

bool PhaseFlow::NextPhase(bool forced)
{
    // After the end of the battle further calls change nothing and report nothing.
    if (m_battleOver)
        return false;
    const bool advanced = m_engine.AdvancePhase();
    // The sink hears of the ended phase even when it was the last one, and before any news of the
    // battle's end or of the next phase.
    m_sink.PhaseEnded(forced);
    if (!advanced)
    {
        EndOfBattle();
        return false;
    }
    BeginPhase();
    return true;
}

void PhaseFlow::BeginPhase()
{
    List<ArrivalNotice> arrivals;
    List<int> releases;
    List<int> withdrawals;
    List<HexPos> hexes;
    const String text = m_engine.BeginPhase(arrivals, releases, withdrawals, hexes);
    m_sink.PhaseBegun(text, arrivals, releases, withdrawals, hexes);
    const int side = m_engine.Side();
    // The report goes only to a side that is played by hand and has no fog flag, and an empty
    // report is not sent.
    if (m_engine.AIControl(side) == 0 && !m_engine.IsAIFog(side))
    {
        const String report = m_engine.StatusReport(false);
        if (report.Length() != 0)
            m_sink.CommandReport(report);
    }
    // These fire for the side whose phase has just begun, after the sink has been told of the new
    // phase.
    FireTimedWeapons();
    FireRollingBarrages();
    CallRandomSupport();
}

void PhaseFlow::EndOfBattle()
{
    m_battleOver = true;
    // With both sides manual, no automatic phase can be played on a finished battle.
    m_engine.SetManual(0);
    m_engine.SetManual(1);
    m_victory = m_engine.VictoryLevel();
    m_sink.BattleOver(m_victory);
}

// Fires each armed weapon of the side to move whose timer has run down, at the hex it stands in.
void PhaseFlow::FireTimedWeapons()
{
    const int side = m_engine.Side();
    for (int x = 0; x < m_engine.Width(); ++x)
        for (int y = 0; y < m_engine.Height(); ++y)
        {
            // The weapons to fire are taken before any fires: a fire at the
            // hex may take counters off its stack.
            std::vector<const ListNode<Counter>*> due;
            for (const ListNode<Counter>* n = m_engine.StackAt(x, y).First(); n; n = n->next)
            {
                const Counter& c = n->value;
                if (SideOfItem(c.GetItem()) == side && c.HasStatus2(Counter::TimerArmed) && c.Timer() < 1)
                    due.push_back(n);
            }
            for (const ListNode<Counter>* weapon : due)
            {
                // Positions are looked up again before each shot, because an earlier one may have
                // shifted the stack. With weapons due at 2 and 4, losing the counter at 2 would
                // move the other to 3. Position 0 means the counter is no longer there.
                const int position = m_engine.PositionIn(HexPos(x, y), weapon);
                if (position == 0)
                    continue;
                ResolveFire(Selection(HexPos(x, y), {position}), HexPos(x, y));
            }
        }
}

void PhaseFlow::FireRollingBarrages()
{
    const int side = m_engine.Side();
    // The engine is itself a Date, so this reference reads the current time of the battle without
    // a copy.
    const Date& now = m_engine;
    bool begun = false;
    for (const ListNode<RollingBarrage>* b = m_engine.Barrages().First(); b; b = b->next)
    {
        const RollingBarrage& barrage = b->value;
        // Both ends of the time window count: a barrage fires in the phase at its start and in the
        // one at its end.
        if (SideOfItem(barrage.unit) != side || !(barrage.start <= now) || !(now <= barrage.end))
            continue;
        // The opening notice is sent once, before the first barrage that really fires, and not at
        // all in a phase without one.
        if (!begun)
        {
            m_sink.BarragesBegin();
            begun = true;
        }
        const int impacts = BoundedCount(barrage.impacts, "Barrage impacts");
        for (int i = 0; i < impacts; ++i)
        {
            // Each impact draws its own point along the barrage and fires the full number of shots
            // there: 3 impacts of 4 shots make 12. The point is passed as exempt from caller
            // scatter, since no one on the map calls it.
            const HexPos point = barrage.PositionAt(now, RandomFraction());
            FireShots(barrage.unit, barrage.shots, 0, 0, point, HexPos(), true);
        }
    }
}

// Spreads the remaining calls of each entry over the remaining turns by chance. An entry is
// visited once, so it gets at most one call per phase.
void PhaseFlow::CallRandomSupport()
{
    const int side = m_engine.Side();
    for (ListNode<SupportEntry>* e = m_engine.Support().First(); e; e = e->next)
    {
        SupportEntry& entry = e->value;
        if (SideOfItem(entry.unit) != side || entry.callState != 0 || entry.callsLeft <= 0)
            continue;
        // Past the announced last turn every remaining call is due.
        const int turnsLeft = std::max(1, m_engine.LastTurn() - m_engine.TurnNumber() + 1);
        // The chance is calls left over turns left. On turn 8 of 10, three turns are left, so 2
        // calls give 2/3, about 67 percent. As many calls as turns give 1 or more, which makes the
        // call due now. The cast keeps the division from dropping to 0.
        if (!(static_cast<double>(entry.callsLeft) / turnsLeft > RandomFraction()))
            continue;
        // The possible miss, load spread plus leader scatter, is added up first, since the choice
        // of a target takes it into account.
        const int radius = m_engine.LoadSpread(entry.unit, 0, 0, HexPos()) + Control::LeaderScatter(entry.unit);
        HexPos target;
        if (!m_engine.ChooseSupportTarget(HexPos(), radius, false, false, target))
            continue;
        FireShots(entry.unit, entry.shots, 0, 0, target, HexPos(), false);
        // Counted only after the mission has fired; an entry that found no target keeps its call
        // for a later phase.
        entry.CountDown();
    }
}

// --- Shared playbacks ------------------------------------------------------------------------

bool PhaseFlow::CheckMineAttack(const Selection& movers)
{
    const HexPos hex = movers.Hex();
    // The bounds test comes first, so the engine is not asked about a hex off the map.
    if (!m_engine.Contains(hex.x, hex.y) || !m_engine.CheckMineAttack(movers))
        return false;
    PlayMineAttack(movers);
    return true;
}

// Plays an attack that is already known to happen; CheckMineAttack comes here after its own test,
// the turn driver when the engine has one pending.
void PhaseFlow::PlayMineAttack(const Selection& movers)
{
    const HexPos hex = movers.Hex();
    const String text = m_engine.MineAttackText(movers);
    // The hot spot is withheld only when both hold: the side to move is under fog and the engine
    // finds no enemy value at the hex.
    const bool hotSpot = !(m_engine.IsAIFog(m_engine.Side()) && m_engine.EnemyValueAt(hex.x, hex.y) == 0);
    m_sink.MineAttack(hex, text, hotSpot);
}

bool PhaseFlow::CheckTripFire(HexPos target)
{
    // A successful search leaves the fire pending in the engine, and PlayTripFire takes it from
    // there.
    if (!m_engine.Contains(target.x, target.y) || !m_engine.FindTripFire(target))
        return false;
    PlayTripFire();
    return true;
}

void PhaseFlow::PlayTripFire()
{
    if (!m_engine.IsPending())
        return;
    const HexPos target = m_engine.TripTarget();
    // The pending fire first, then a search for the next at the same target;
    // the engine ends the search after its cap of fires in one step.
    do
    {
        // Firer and position are read and shown before ExecutePending, which resolves the pending
        // fire.
        const HexPos firer = m_engine.PendingFiringHex();
        m_sink.TripFireAnimation(firer, m_engine.PendingFiringPosition(), target);
        int spread = 0;
        const String text = m_engine.ExecutePending(spread);
        m_sink.TripFireResult(firer, target, spread, text, !m_engine.IsAIFog(m_engine.Side()));
    } while (m_engine.FindTripFire(target));
}

// Plays one support mission. An air strike fires every weapon of the vehicle at the exact target
// in each round and ignores the weapon argument; other support fires the one given weapon.
void PhaseFlow::FireShots(const UnitItem* item, int shots, int weapon, int load, HexPos target, HexPos caller,
                          bool noScatter)
{
    if (!item)
        return;
    const VehicleType* vehicle = item->GetVehicleType();
    const bool airStrike = vehicle && vehicle->HasFlag(VehicleType::Helicopter | VehicleType::DirectFire);
    // This moves the aim of the whole mission once. It is separate from the scatter by leader
    // further down, which noScatter does not switch off.
    if (!airStrike && !noScatter)
        m_engine.ScatterFromCaller(target, caller);
    m_sink.SupportMission(item, target, caller, airStrike);
    bool effect = false;
    // For an air strike the limit counts rounds, not single shots: 4 rounds with 3 weapons make 12
    // calls of FireShot.
    const int count = BoundedCount(shots, "Support shots");
    for (int s = 0; s < count; ++s)
    {
        if (airStrike)
        {
            const int weapons = vehicle->weapons.Count();
            for (int n = 0; n < weapons; ++n)
                effect = FireShot(item, n, load, target, true) || effect;
        }
        else
        {
            // Each shot starts again from the mission's aim, so the leader scatter does not add up
            // from shot to shot.
            HexPos point = target;
            m_engine.ScatterByLeader(point, item);
            // The shot stands to the left of the "or" on purpose: the other way round, the first
            // effect would keep all later shots from being fired.
            effect = FireShot(item, weapon, load, point, false) || effect;
        }
    }
    m_sink.SupportMissionEnded(item, effect);
}

bool PhaseFlow::FireShot(const UnitItem* item, int weapon, int load, HexPos hex, bool airStrike)
{
    const String text = m_engine.SupportFireText(item, weapon, load, hex);
    // Both an empty text and a plain "0" count as a shot without effect.
    const bool effect = text.Length() != 0 && !(text == "0");
    List<HexPos> craters;
    const LoadType* type = m_engine.LoadOf(item, weapon, load);
    if (type && type->lethality != 0 && !airStrike)
    {
        const Direction wind = m_engine.WindDirection();
        HexPos at = hex;
        // Craters run downwind from the impact hex, which counts as the first: an explosion length
        // of 2 marks up to 3 hexes. The line ends at the map's edge or at water, even if there is
        // land beyond.
        for (int i = 0; i <= type->explosionLength && m_engine.Contains(at.x, at.y); ++i)
        {
            const int terrain = m_engine.EffectiveTerrain(at.x, at.y);
            if (terrain == TerrainWater || terrain == TerrainShallow)
                break;
            // A hex that already has craters is not listed again, so the sink gets only the new
            // ones, but the line goes on past it.
            if (!m_engine.HasHexFlags(at.x, at.y, HexCratered))
            {
                m_engine.SetHexFlags(at.x, at.y, HexCratered);
                craters.Append(at);
            }
            at = NeighbourHex(at.x, at.y, wind);
        }
    }
    const int spread = m_engine.LoadSpread(item, weapon, load, hex);
    m_sink.SupportShot(item, hex, text, spread, !m_engine.IsAIFog(OtherSide(m_engine.Side())));
    if (!craters.IsEmpty())
        m_sink.Craters(craters);
    return effect;
}

// Fires a chosen set of weapons at a hex and plays the result, then lets the enemy answer at the
// hex the shot came from.
String PhaseFlow::ResolveFire(const Selection& firers, HexPos target)
{
    const HexPos firer = firers.Hex();
    m_engine.CheckSupportTarget(target, firers);
    const bool shown = m_engine.IsHexSpotted(target.x, target.y, OtherSide(m_engine.Side()));
    m_sink.FireAnimation(firers, target, shown);
    const int spread = m_engine.MaxLoadSpread(firers, target);
    const String text = m_engine.FireText(firers, target);
    m_sink.FireResult(firer, target, spread, text, text.Length() != 0, 0);
    CheckTripFire(firer);
    return text;
}

void PhaseFlow::FinishAirborne()
{
    const int side = m_engine.Side();
    for (int x = 0; x < m_engine.Width(); ++x)
        for (int y = 0; y < m_engine.Height(); ++y)
            if (m_engine.HexSide(x, y) == side)
                LandHex(HexPos(x, y));
}

// Brings down what is still in the air in one hex, unloads what survived, and then exposes it to
// mines and enemy fire.
void PhaseFlow::LandHex(HexPos hex)
{
    List<Counter>& stack = m_engine.StackAt(hex.x, hex.y);
    // The gliders and parachutes in the air, each with what follows it that
    // is not a vehicle.
    Selection landing(hex);
    int p = 1;
    bool following = false;
    for (ListNode<Counter>* n = stack.First(); n; n = n->next, ++p)
    {
        const Counter& c = n->value;
        if (c.IsVehicle())
        {
            const VehicleType* type = c.GetItem() ? c.GetItem()->GetVehicleType() : nullptr;
            // Each vehicle sets this anew, so it holds for the counters behind it up to the next
            // vehicle. In a stack of glider, squad, other vehicle, squad, positions 1 and 2 land,
            // while 3 and 4 do not.
            following = type && type->HasFlag(VehicleType::Glider | VehicleType::Parachute) &&
                        !c.HasStatus(Counter::OnGround);
            if (following)
                landing.Add(p);
            continue;
        }
        if (following)
            landing.Add(p);
    }
    if (landing.IsEmpty())
        return;

    m_sink.LandingBegins(landing);
    m_sink.Pause(500);
    // The marks stay with the counters, while positions may shift when the landing destroys some
    // of them.
    for (ListNode<Counter>* n : landing.Nodes(stack))
        n->value.SetStatus2(LandingMark);
    // Cleared first, so that the flag read after the landing tells of this landing alone.
    m_engine.SetImpactFlag(false);
    bool reported = false;
    Selection toggling = landing;
    const String refusal = m_engine.ToggleGround(toggling, reported);
    if (refusal.Length() != 0)
    {
        // A refused landing must not leave marks behind, or a later one in this hex would take
        // these counters for its own.
        for (ListNode<Counter>* n = stack.First(); n; n = n->next)
            n->value.ClearStatus2(LandingMark);
        m_sink.Landed(hex, refusal, false, false);
        return;
    }

    const bool impact = m_engine.ImpactFlag();
    // What landed and is still there: the marked vehicles that were not
    // destroyed, with what they carry.
    Selection landed(hex);
    p = 1;
    // Only vehicles are picked here; CompleteSelection then adds what they carry. This scan needs
    // the marks, so they are cleared after it.
    for (ListNode<Counter>* n = stack.First(); n; n = n->next, ++p)
        if (n->value.IsVehicle() && n->value.HasStatus2(LandingMark) && !n->value.HasStatus(Counter::Destroyed))
            landed.Add(p);
    for (ListNode<Counter>* n = stack.First(); n; n = n->next)
        n->value.ClearStatus2(LandingMark);
    m_engine.CompleteSelection(landed, true);
    m_sink.Landed(hex, "", impact, landed.IsEmpty());

    // The unloading works on a copy, so that a refusal can fall back to the landed vehicles with
    // their loads. After an impact nothing is unloaded.
    Selection arrived = landed;
    if (!impact && !landed.IsEmpty())
    {
        m_sink.Pause(500);
        HexPos destination;
        const String unloadRefusal = m_engine.Unload(arrived, destination);
        if (unloadRefusal.Length() != 0)
            arrived = landed;
        m_sink.Unloaded(arrived, unloadRefusal);
    }
    // Mines act on what is left after unloading; if nothing survived, there is nothing to check.
    if (!arrived.IsEmpty())
        CheckMineAttack(arrived);
    // Counters that land are a change the enemy may fire at.
    if (reported)
        CheckTripFire(hex);
    m_sink.Pause(1000);
}
