/*
 * Adds to the planning layers below it the choice of who plays each side, and keeps the data that
 * automatic play needs in step with that choice. Most chain steps set or clear the control values,
 * hand over to AIPlan, and then rebuild the distance grid if the side to move is automatic. The
 * order matters, since the grid and the default waypoints both depend on the control values.
 * Default waypoints are made by walking the order of battle down to level 5 and giving each
 * formation there its nearest objective.
 */
#include "Control.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "Item.h"
#include "Objective.h"
#include "Waypoint.h"

#include <istream>
#include <ostream>

Control::Control()
{
    BothManual();
}

Control::~Control() = default;
Control::Control(Control&&) noexcept = default;
Control& Control::operator=(Control&&) noexcept = default;

void Control::BothManual()
{
    for (int side = 0; side < SideCount; ++side)
    {
        SetControlValue(side, 0);
        SetFogFlag(side, false);
    }
}

// The grid is refreshed for the side to move alone. The other side gets its own when its phase
// begins, so a manual phase does without the work.
void Control::RebuildIfAutomatic()
{
    if (AIControl(Side()) != 0)
        RebuildDistanceGrid();
}

// --- Chain steps -------------------------------------------------------------------------

bool Control::StartScenario(std::istream& in, std::uint32_t ruleFlags, const std::array<int, 2>& control,
                            const std::array<bool, 2>& fog)
{
    // The choices are stored before the scenario is read, and nothing here takes them back if the
    // read fails.
    for (int side = 0; side < SideCount; ++side)
    {
        SetControlValue(side, control[static_cast<std::size_t>(side)]);
        SetFogFlag(side, fog[static_cast<std::size_t>(side)]);
    }
    const bool started = AIPlan::StartScenario(in, ruleFlags);
    if (!started)
        return false;
    RebuildIfAutomatic();
    // This waits until the scenario is loaded, because it looks through the script, the map's
    // objectives and the order of battle. The call does nothing for a manual side.
    AddDefaultWaypoints(0);
    AddDefaultWaypoints(1);
    return true;
}

bool Control::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    return StartScenario(in, ruleFlags, {0, 0}, {false, false});
}

String Control::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                           List<HexPos>& hexes)
{
    const String text = AIPlan::BeginPhase(arrivals, releases, withdrawals, hexes);
    // By now the base step has done its work for the new phase, so the grid is built from the
    // positions after it.
    RebuildIfAutomatic();
    return text;
}

void Control::Reset()
{
    AIPlan::Reset();
    BothManual();
}

bool Control::ReadScenarioFile(std::istream& in, bool upgrade)
{
    BothManual();
    return AIPlan::ReadScenarioFile(in, upgrade);
}

bool Control::ReadBattleFile(std::istream& in)
{
    // The reset has to come before the read, since the read stores the file's control lines
    // through ReadBattleTail and a later reset would wipe them out.
    BothManual();
    if (!AIPlan::ReadBattleFile(in))
        return false;
    RebuildIfAutomatic();
    return true;
}

bool Control::ReadBattleTail(std::istream& in)
{
    for (int side = 0; side < SideCount; ++side)
    {
        int control = 0;
        int fog = 0;
        // Both numbers of a side must be read before either is stored, so a line cut in half
        // leaves that side as it was.
        if (!(in >> control >> fog))
        {
            SetReadError("the control line of " + std::string(SideName(side).c_str()) + " is missing or malformed");
            return false;
        }
        SetControlValue(side, control);
        SetFogFlag(side, fog != 0);
    }
    return true;
}

bool Control::WriteBattleTail(std::ostream& out) const
{
    // Fog is written as 1 or 0 whatever number it was read from, so a line read as "1 5" is
    // written back as "1 1".
    for (int side = 0; side < SideCount; ++side)
        out << AIControl(side) << ' ' << (IsAIFog(side) ? 1 : 0) << '\n';
    return static_cast<bool>(out);
}

// --- Control of the sides ---------------------------------------------------------------------

void Control::SetAIControl(int side, bool fog)
{
    if (!IsSide(side))
        return;
    SetControlValue(side, 1);
    SetFogFlag(side, fog);
    // A side that is not to move needs no grid yet; BeginPhase builds it when its turn comes.
    if (side == Side())
        RebuildDistanceGrid();
    // The control value must be set by now, or this call would return at once. Repeating it adds
    // nothing once the side has a waypoint.
    AddDefaultWaypoints(side);
}

void Control::SetAIFog(int side, bool fog)
{
    SetFogFlag(side, fog);
}

void Control::SetManual(int side)
{
    SetControlValue(side, 0);
    SetFogFlag(side, false);
}

String Control::StatusText() const
{
    String text = AIPlan::StatusText();
    if (AIControl(Side()) != 0)
        text += " A/I Control";
    return text;
}

void Control::AddDefaultWaypoints(int side)
{
    if (!IsSide(side) || AIControl(side) == 0)
        return;
    // One waypoint for any formation of the side is enough to leave its script alone, so orders
    // already given are not mixed with default ones.
    for (const ListNode<Waypoint>* w = CurrentScript().waypoints.First(); w; w = w->next)
        if (w->value.organisation && SideOfNationality(w->value.organisation->Nationality()) == side)
            return;
    // Likewise a single objective owned by the side, anywhere on the map, means that no default
    // waypoints are made.
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            const Objective& objective = ObjectiveAt(x, y);
            if (objective.type != Objective::None && SideOfNationality(objective.owner) == side)
                return;
        }
    for (const ListNode<Item*>* f = Order().Formations().First(); f; f = f->next)
        if (f->value && SideOfNationality(f->value->Nationality()) == side)
            AddFormationWaypoints(f->value);
}

// Recurses from the top of a formation and stops at level 5, so nothing below that level gets a
// waypoint of its own. Units met on the way down are skipped.
void Control::AddFormationWaypoints(const Item* item)
{
    if (!item || item->IsUnit())
        return;
    if (item->Level() == 5)
    {
        const HexPos hex = NearestObjective(item);
        // Without an objective to head for, or a position to measure from, the formation simply
        // stays without a waypoint.
        if (!hex.IsSet())
            return;
        Waypoint waypoint;
        waypoint.organisation = const_cast<Item*>(item);
        waypoint.step = 1;
        waypoint.hex = hex;
        waypoint.flags = 0;
        CurrentScript().waypoints.Append(waypoint);
        return;
    }
    // Formations nest only as deep as the order of battle allows.
    for (const ListNode<Item*>* child = static_cast<const CompoundItem*>(item)->Children().First(); child;
         child = child->next)
        AddFormationWaypoints(child->value);
}
