/*
 * Lets the player hand a side to the computer opponent, plays that side's phase one step at a
 * time, and shows what the battle flow reports as redraws, sounds and messages to the other
 * machines. A command or a timer reaches StepAI, which runs one driver step; during that step the
 * flow calls back into the playback methods near the end. An action arms the step timer for the
 * next step, and a finished phase goes on to NextPhase. The playbacks started here hold a
 * BusyScope, and while its count is above zero step requests, two timers and session notices are
 * kept back. EndBusy posts them once the outermost scope closes.
 */
#include "AIMenu.h"

#include "Application.h"
#include "WaitCursor.h"

#include "AiTurnDriver.h"
#include "Control.h"
#include "GameNames.h"
#include "Logging.h"
#include "PhaseFlow.h"
#include "UnitItem.h"
#include "VehicleType.h"

#include "system/Clock.h"
#include "window/InputClock.h"
#include "window/MessagePump.h"

#include <algorithm>

namespace
{

// The ids of the A/I menu's side items: side, control (0 manual, 1
// automatic, 2 automatic with fog).
constexpr int kFirstSideItem = 1000;
// Six items, three for each side: 1000 to 1002 belong to side 0 and 1003 to 1005 to side 1.
constexpr int kLastSideItem = 1005;

// An empty text and the text "0" both count as no effect, so neither can raise the campaign score.
bool IsEffect(const String& text)
{
    return text.Length() != 0 && !(text == "0");
}

// A Selection counts stack positions from 1 while ShowHexCounters takes them from 0, so positions
// 1 and 3 become 0 and 2. The calls that take the selection's own data keep counting from 1.
std::vector<int> ZeroBased(const Selection& selection)
{
    std::vector<int> positions;
    for (int p : selection)
        positions.push_back(p - 1);
    return positions;
}

} // namespace

// Scopes may nest, as when a playback starts another; a count rather than a flag keeps the menu
// busy until the outermost one has ended.
AIMenu::BusyScope::BusyScope(AIMenu& menu) : m_menu(menu)
{
    ++m_menu.m_busy;
}

AIMenu::BusyScope::~BusyScope()
{
    // Only the step from 1 to 0 hands over what was kept back. An inner scope closing leaves the
    // outer playback undisturbed.
    if (--m_menu.m_busy == 0)
        m_menu.EndBusy();
}

AIMenu::AIMenu()
{
    MakeDriver();
}

AIMenu::~AIMenu() = default;

void AIMenu::MakeDriver()
{
    // The driver is built on the flow, so it is released before the flow is replaced; the other
    // order could leave it referring to a destroyed flow for a moment.
    m_driver.reset();
    m_flow = std::make_unique<PhaseFlow>(Engine(), static_cast<PlaybackSink&>(*this));
    m_driver = std::make_unique<AiTurnDriver>(*m_flow);
    // The phase ends through the window's own advance.
    m_driver->SetEndsPhase(false);
}

int AIMenu::Stage() const
{
    return m_driver->Stage();
}

// Returns a reference that callers increment in place. With an application object the points go
// into the results that are handed to the campaign launcher at exit; without one they collect in
// the menu's own member, so counting works either way.
int& AIMenu::CampaignScore()
{
    if (Application* application = Application::Current())
        return application->Campaign().score;
    return m_campaignScore;
}

// --- Commands ----------------------------------------------------------------------------

bool AIMenu::CanChangeAI(int side)
{
    // Outside plain mode a player may change only the local side. A campaign battle then narrows
    // this further: only the campaign side may be changed, and only when a side was preset.
    if (!IsPlainMode() && side != LocalSide())
        return false;
    if (m_campaignBattle)
        return m_preset && side == m_campaignSide;
    return true;
}

// The control is 0 for manual, 1 for automatic and 2 for automatic with fog. Both refusals come
// before the engine is touched, so a refused change leaves the battle unmodified.
void AIMenu::SetControl(int side, int control)
{
    if (IsReplaying())
    {
        ShowMessage("A/I invalid while in PBEM replay mode");
        return;
    }
    if (!CanChangeAI(side))
    {
        ShowMessage("No A/I changes when special modes are being used");
        return;
    }
    Control& engine = Engine();
    if (control == 0)
        engine.SetManual(side);
    else
    {
        engine.SetAIControl(side, control == 2);
        // Without a preset side at most one side stays automatic: giving side 0 to the computer
        // returns side 1 to manual if it was automatic. With a preset side the other side's
        // control is left alone.
        const int other = OtherSide(side);
        if (!m_preset && engine.AIControl(other) != 0)
            engine.SetManual(other);
    }
    SetModified(true);
    View().RedrawAll();
    RefreshHotSpot();
    // This starts play only when the side to move is automatic; ContinueAI returns at once if the
    // change concerned the side that is waiting.
    if (control != 0)
        ContinueAI();
}

// Each of the three delays is held between 0 and kMaxInterval on its own, so repeated doubling
// stops at the limit and a negative value becomes 0.
void AIMenu::SetInterval(int interval, int fireStepDelay, int blastFrameDelay)
{
    m_interval = std::clamp(interval, 0, kMaxInterval);
    View().SetFireStepDelay(std::clamp(fireStepDelay, 0, kMaxInterval));
    View().SetBlastFrameDelay(std::clamp(blastFrameDelay, 0, kMaxInterval));
}

// Halving is whole-number division, so 5 becomes 2, then 1, then 0. Doubling cannot leave 0 again;
// the normal speed command 1703 is what restores a delay.
void AIMenu::ScaleInterval(bool doubling)
{
    const MapView& view = View();
    if (doubling)
        SetInterval(m_interval * 2, view.FireStepDelaySetting() * 2, view.BlastFrameDelaySetting() * 2);
    else
        SetInterval(m_interval / 2, view.FireStepDelaySetting() / 2, view.BlastFrameDelaySetting() / 2);
}

bool AIMenu::OnCommand(unsigned id)
{
    const int n = static_cast<int>(id);
    if (n >= kFirstSideItem && n <= kLastSideItem)
    {
        // The command is reported as handled but does nothing during a playback, so the control of
        // a side cannot change in the middle of a step.
        if (IsBusy())
            return true;
        // Item 1004 gives an offset of 4: side 4 / 3 = 1 and control 4 % 3 = 1, which is side 1 on
        // automatic.
        SetControl((n - kFirstSideItem) / 3, (n - kFirstSideItem) % 3);
        return true;
    }
    switch (id)
    {
    case 1007:
        // Works as a toggle through the speed commands: from no delay back to the normal one, and
        // from any other delay to none.
        return OnCommand(m_interval == 0 ? 1703 : 1701);
    case 1008:
        if (IsBusy())
            return true;
        if (IsReplaying())
        {
            ShowMessage("A/I invalid while in PBEM replay mode");
            return true;
        }
        if (IsHostOrCaller() && !IsLocalCommander())
        {
            ShowMessage("Units are not under your command");
            return true;
        }
        RefreshAfterChange();
        // This command may be used for a side on manual control, where the driver has to be
        // activated first. ContinueAI would return without a step for such a side, so StepAI is
        // called directly below.
        if (Engine().AIControl(Engine().Side()) == 0)
            m_driver->Activate();
        if (Engine().HasParachuteArrivals())
            PlayAirborneSound();
        StepAI();
        return true;
    case 1701:
        SetInterval(0, 0, 0);
        return true;
    case 1702:
        ScaleInterval(false);
        return true;
    case 1703:
        SetInterval(kNormalInterval, MapView::kFireStepDelay, MapView::kBlastFrameDelay);
        return true;
    case 1704:
        ScaleInterval(true);
        return true;
    default:
        return ModemMenu::OnCommand(id);
    }
}

void AIMenu::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // The base class sets its states first, so that the check marks worked out here have the last
    // word for the A/I items.
    ModemMenu::OnUpdateCommand(id, state);
    const int n = static_cast<int>(id);
    if (n >= kFirstSideItem && n <= kLastSideItem)
    {
        const int side = (n - kFirstSideItem) / 3;
        // The engine reports 1 for both automatic kinds; the fog setting tells them apart. A side
        // set with control 2 therefore checks the third item and not the second.
        const int control = Engine().AIControl(side);
        const bool fog = Engine().IsAIFog(side);
        switch ((n - kFirstSideItem) % 3)
        {
        case 0:
            state.checked = control == 0;
            break;
        case 1:
            state.checked = control == 1 && !fog;
            break;
        default:
            state.checked = control == 1 && fog;
            break;
        }
    }
    else if (id == 1007)
        state.checked = m_interval == 0;
}

// --- Messages ----------------------------------------------------------------------------

void AIMenu::OnTimer(int id)
{
    if (id == kStepTimer || id == 5)
    {
        if (IsBusy())
        {
            // A timer id is kept once however often it fires during the playback, so one long
            // playback does not bring a burst of steps afterwards.
            if (std::find(m_deferredTimers.begin(), m_deferredTimers.end(), id) == m_deferredTimers.end())
                m_deferredTimers.push_back(id);
            // The kept entry now stands for the step. Timer 5 is not stopped here; outside a
            // playback it is handled by the base class.
            if (id == kStepTimer)
                killTimer(kStepTimer);
            return;
        }
        if (id == kStepTimer)
        {
            // The step timer is used for one shot: it is stopped before the step, and StepAI arms
            // it again only when the step ended in an action.
            killTimer(kStepTimer);
            StepAI();
            return;
        }
    }
    ModemMenu::OnTimer(id);
}

void AIMenu::OnMessage(unsigned id, platform::WParam w, platform::LParam l)
{
    if (id == kDeferredTimer)
    {
        // The main window's own handler, as if the timer fired now.
        OnTimer(static_cast<int>(w));
        return;
    }
    // Only session notices wait for the playback to end. Other messages go on to the base class at
    // once, even while the menu is busy.
    if (IsSessionNotice(id) && IsBusy())
    {
        m_deferredMessages.push_back({id, w, l});
        return;
    }
    ModemMenu::OnMessage(id, w, l);
}

void AIMenu::EndBusy()
{
    // Clicks on the map made during the playback arrive only now, and the
    // playback may have scrolled the view under them: they are refused, as
    // the commands were while it ran.
    View().RefuseClicksMadeBefore(platform::inputClockNow());
    // What waited is handed over through the message queue, in the order it
    // came, after the action that held it back.
    std::vector<KeptMessage> messages;
    // Swapping empties the members before anything is posted, so whatever is kept back by a later
    // playback starts a fresh list and nothing is posted twice.
    messages.swap(m_deferredMessages);
    std::vector<int> timers;
    timers.swap(m_deferredTimers);
    for (const KeptMessage& m : messages)
        post(m.id, m.w, m.l);
    for (int id : timers)
        post(kDeferredTimer, static_cast<platform::WParam>(id), 0);
}

void AIMenu::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    ModemMenu::OnKeyDown(key, repeatCount, flags);
    // There is no busy check here: Escape reaches the driver even when the key arrives while a
    // playback is taking messages.
    if (key == platform::VK_ESCAPE)
        StopAI();
}

bool AIMenu::OnBattleLoaded()
{
    killTimer(kStepTimer);
    // A new battle starts at stage 0. The flow and the driver stay: a battle
    // may be loaded while a playback that uses them is still on the stack.
    // The flow never ends a phase or the battle itself here, so it keeps
    // nothing of the last battle.
    m_driver->Reset();
    // A fire step delay of 0 in the view goes with playback without delays, as command 1701 sets
    // both together, so the interval between steps follows it.
    if (View().FireStepDelaySetting() == 0)
        m_interval = 0;
    return ModemMenu::OnBattleLoaded();
}

bool AIMenu::NextPhase(bool forced)
{
    // The driver goes back to its first stage before the phase advances, whoever asked for the
    // advance, so no stage of the old phase is carried into the new one.
    m_driver->Reset();
    return ModemMenu::NextPhase(forced);
}

// --- The opponent's phase ----------------------------------------------------------------

void AIMenu::ContinueAI()
{
    // Does nothing when the side to move is manual, so it can be called after any change of
    // control.
    Control& engine = Engine();
    if (engine.AIControl(engine.Side()) == 0)
        return;
    if (engine.HasParachuteArrivals())
        PlayAirborneSound();
    StepAI();
}

void AIMenu::StepAI()
{
    if (IsBusy())
    {
        // A step asked for inside a playback runs after it.
        if (std::find(m_deferredTimers.begin(), m_deferredTimers.end(), kStepTimer) == m_deferredTimers.end())
            m_deferredTimers.push_back(kStepTimer);
        return;
    }
    // In network play only the machine that commands the side to move plays
    // the opponent; the others follow its messages.
    if (IsHostOrCaller() && !IsLocalCommander())
        return;
    AiTurnDriver::StepResult result;
    {
        // The block closes the busy state and the wait cursor before the result is acted on. As
        // StepAI returned above if anything was already running, this scope is the outermost, and
        // NextPhase below runs outside the playback.
        const BusyScope busy(*this);
        RedrawChangedHexes();
        HidePopups();
        WaitCursor wait;
        result = m_driver->Step();
    }
    // Hidden units that a refused move of the step found, before the phase
    // may end.
    SendFoundHexes();
    switch (result)
    {
    case AiTurnDriver::StepResult::Action:
        // The next action comes through the timer even at an interval of 0, not from a loop here,
        // so control returns to the message queue between actions.
        setTimer(kStepTimer, m_interval);
        break;
    case AiTurnDriver::StepResult::PhaseDone:
        // The airborne counters landed inside the step; the other machines
        // are told of the phase's end.
        NextPhase(true);
        break;
    default:
        break;
    }
}

void AIMenu::StopAI()
{
    killTimer(kStepTimer);
    m_driver->Stop();
}

// Finishes the airborne work through the flow alone, without the driver; the scope keeps timers
// and session notices waiting meanwhile.
void AIMenu::FinishAISide()
{
    const BusyScope busy(*this);
    m_flow->FinishAirborne();
}

// --- Shared playbacks --------------------------------------------------------------------

bool AIMenu::CheckMineAttack(const Selection& counters)
{
    const BusyScope busy(*this);
    return m_flow->CheckMineAttack(counters);
}

// Collects the counters in the hex that belong to the side to move and checks the mines for them.
// A hex off the map, or one without such counters, gives false and starts no playback.
bool AIMenu::CheckMineAttack(int x, int y)
{
    Control& engine = Engine();
    if (!engine.Contains(x, y))
        return false;
    Selection movers(HexPos(x, y));
    // The position advances for skipped counters too, because it must match the place in the
    // stack: an enemy counter followed by two of the mover's gives positions 2 and 3.
    int p = 1;
    for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next, ++p)
        if (n->value.GetItem() && SideOfNationality(n->value.GetItem()->Nationality()) == engine.Side())
            movers.Add(p);
    if (movers.IsEmpty())
        return false;
    return CheckMineAttack(movers);
}

void AIMenu::PlayMineAttack(const Selection& counters)
{
    const BusyScope busy(*this);
    m_flow->PlayMineAttack(counters);
}

bool AIMenu::CheckTripFire(HexPos hex)
{
    const BusyScope busy(*this);
    return m_flow->CheckTripFire(hex);
}

void AIMenu::PlayTripFire()
{
    const BusyScope busy(*this);
    m_flow->PlayTripFire();
    // Comes after the whole trip fire, since TripFireResult, which handles the single shots, makes
    // no check of the campaign character itself.
    CheckCampaignCharacter();
}

void AIMenu::FireShots(const UnitItem* item, int shots, int weapon, int load, HexPos target, HexPos caller,
                       bool noScatter)
{
    const BusyScope busy(*this);
    // The flow's callbacks SupportMission and SupportShot are not given the weapon and the load,
    // so they read them from these two members. They are valid only during the call below and go
    // back to 0 after it.
    m_missionWeapon = weapon;
    m_missionLoad = load;
    m_flow->FireShots(item, shots, weapon, load, target, caller, noScatter);
    m_missionWeapon = 0;
    m_missionLoad = 0;
}

bool AIMenu::FireShot(const UnitItem* item, int weapon, int load, HexPos hex)
{
    const BusyScope busy(*this);
    // A shot without an item, or from an item without a vehicle type, is not treated as an air
    // strike.
    const VehicleType* vehicle = item ? item->GetVehicleType() : nullptr;
    const bool airStrike = vehicle && vehicle->HasFlag(VehicleType::Helicopter | VehicleType::DirectFire);
    return m_flow->FireShot(item, weapon, load, hex, airStrike);
}

// --- Helpers -------------------------------------------------------------------------------

bool AIMenu::IsFastPlayback()
{
    // An interval of 0 is not enough: when a side on manual control is to move, the playback still
    // takes its pauses.
    return m_interval == 0 && Engine().AIControl(Engine().Side()) != 0;
}

void AIMenu::PumpMessages()
{
    // Avoids pumping from inside a pump that is already running, which would nest one message loop
    // in another.
    if (!platform::isPumpingMessages())
        platform::pumpMessages();
}

// --- The playback on the map ---------------------------------------------------------------

void AIMenu::FireAnimation(const Selection& firing, HexPos target, bool targetShown)
{
    const HexPos firer = firing.Hex();
    RedrawHex(firer.x, firer.y);
    if (targetShown)
        ShowHex(target.x, target.y, false);
    AnimateFire(firer, target, firing.Data(), firing.Count());
    SendFireAnimation(firing.Data(), firing.Count(), firer.x, firer.y, target.x, target.y);
    // The panel's selection is put aside here and given back by FireResult, so the two calls
    // belong together, in this order. Trip fire uses the same member for its own pair.
    Panel().GetSelectedCounters(m_savedSelection);
}

void AIMenu::FireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText,
                        int campaignReach)
{
    // A hidden result passes an empty text to the view, but the score below and the message to the
    // other machines still use the real one.
    View().ShowHexMessage(showText ? text : String(), target.x, target.y, false);
    if (text.Length() != 0 && !(text == "0") && CampaignCharacterNear(target.x, target.y, campaignReach))
        ++CampaignScore();
    Panel().SelectCounters(m_savedSelection);
    m_savedSelection.Clear();
    SendFireResult(firer.x, firer.y, target.x, target.y, spread, text);
    ShowFireResult(firer.x, firer.y, target.x, target.y, spread);
    RefreshHotSpot();
    CheckCampaignCharacter();
    SetModified(true);
}

void AIMenu::MovePlayed(const AIMoveResult& move, const List<HexPos>& redraw)
{
    Control& engine = Engine();
    View().HideHexMessage(false);
    if (!move.changedHexes.IsEmpty())
    {
        View().RedrawHexList(move.changedHexes);
        SendChangedHexes(move.changedHexes);
    }
    // The x of -1 marks that no hex has been passed yet. A path of A, B and C is sent as the pairs
    // A-A, A-B and B-C, each followed by the record of the pair's second hex.
    HexPos previous(-1, -1);
    for (const ListNode<HexPos>* n = move.path.First(); n; n = n->next)
    {
        const HexPos hex = n->value;
        if (previous.x < 0)
            SendTwoHexes(hex.x, hex.y, hex.x, hex.y);
        else
            SendTwoHexes(previous.x, previous.y, hex.x, hex.y);
        SendHexRecord(hex.x, hex.y);
        previous = hex;
    }
    // A group placed whole has left the arrived list here; the others take
    // it off theirs, or it would stay there to be placed a second time.
    if (move.arrivedRemoved > 0)
        SendEntryRemoval(move.arrivedRemoved);
    for (const ListNode<HexPos>* n = redraw.First(); n; n = n->next)
    {
        RedrawHex(n->value.x, n->value.y);
        RedrawAround(n->value.x, n->value.y);
    }
    if (!move.path.IsEmpty())
    {
        const HexPos last = move.LastHex();
        // Decides what is shown on this machine. The charge and assault messages go to the others
        // whether or not the hex is shown here.
        const bool lastShown = engine.IsHexShownDuringAITurn(last.x, last.y);
        // Only the first case that fits is played: a charge, then a group assault, then plain
        // movement. Plain movement depends on there being hexes to redraw, not on whether the last
        // hex is shown.
        if (move.charge)
        {
            if (lastShown)
                ShowCharge(last);
            SendCharge(last.x, last.y);
        }
        else if (move.groupAssault)
        {
            if (lastShown)
            {
                ShowHex(last.x, last.y, false);
                ShowAssault(last);
            }
            SendAssault(last.x, last.y, "");
        }
        else if (!redraw.IsEmpty())
        {
            PlayMovementSoundAt(last, move.counters.Data(), move.counters.Count(), false, move.tunnel);
            SendMovementSound(last.x, last.y, move.counters.Data(), move.counters.Count(), 0, move.tunnel ? 1 : 0);
        }
        if (lastShown)
        {
            ShowHex(last.x, last.y, false);
            if (move.rallyNationality >= 0)
            {
                PlayRallySound(move.rallyNationality);
                SendRally(last.x, last.y, move.rallyNationality);
            }
        }
    }
    CheckCampaignCharacter();
    SetModified(true);
}

void AIMenu::CounterMoved(HexPos from, HexPos to, const Selection& counter, bool shown)
{
    // The changed state is taken over before the counters are shown, because they already stand in
    // the new hex by now.
    RefreshAfterChange();
    SetModified(true);
    if (shown)
    {
        PlayMovementSoundAt(to, counter.Data(), counter.Count(), false, false);
        const std::vector<int> positions = ZeroBased(counter);
        ShowHexCounters(to.x, to.y, positions.data(), static_cast<int>(positions.size()), false);
    }
    RedrawHex(from.x, from.y);
    RedrawAround(from.x, from.y);
    RedrawHex(to.x, to.y);
    RedrawAround(to.x, to.y);
    SendTwoHexes(from.x, from.y, to.x, to.y);
    SendMovementSound(to.x, to.y, counter.Data(), counter.Count(), 0, 0);
}

void AIMenu::UnitsChanged(HexPos hex)
{
    SetModified(true);
    RedrawHex(hex.x, hex.y);
    SendHexCommand(hex.x, hex.y);
}

void AIMenu::MineAttack(HexPos hex, const String& text, bool hotSpot)
{
    ShowMineExplosion(hex, MapView::kCentre);
    // The text tells where the mines went off: not over a hex the player may
    // not see.
    if (hotSpot)
        View().ShowHexMessage(text, hex.x, hex.y, false);
    // The explosion is played here and sent to the others in either case; the flag holds back only
    // the text and the move of the hot spot.
    SendHexAnimation(hex.x, hex.y);
    if (hotSpot)
        MoveHotSpot(hex.x, hex.y);
    RedrawChangedHexes();
    SetModified(true);
}

void AIMenu::TripFireAnimation(HexPos firer, int position, HexPos target)
{
    Control& engine = Engine();
    // The pause lets the player follow fire during the computer's phase or at the driver's stage
    // 6. At stage 6 with a manual side and an interval of 0 the call is still made, with a length
    // of 0.
    if ((engine.AIControl(engine.Side()) != 0 || m_driver->Stage() == 6) && !IsFastPlayback())
        platform::pause(m_interval);
    Panel().GetSelectedCounters(m_savedSelection);
    RedrawHex(firer.x, firer.y);
    // A single counter fires, so the address of its position serves as a list of length one.
    AnimateFire(firer, target, &position, 1);
    SendFireAnimation(&position, 1, firer.x, firer.y, target.x, target.y);
}

void AIMenu::TripFireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText)
{
    Control& engine = Engine();
    // Trip fire counts only when the campaign character is in the target hex itself; FireResult
    // also counts a reach around it.
    if (IsEffect(text) && CampaignCharacterInHex(target.x, target.y))
        ++CampaignScore();
    // Shading goes off once no active unit is left in the target hex: a
    // wreck or a lone weapon there does not keep it.
    if (View().CurrentShadeMode() != 0 && engine.Contains(target.x, target.y) &&
        !engine.HexHasActiveUnit(target.x, target.y))
        View().SetShadeMode(0);
    Panel().SelectCounters(m_savedSelection);
    m_savedSelection.Clear();
    View().ShowHexMessage(showText ? text : String(), target.x, target.y, false);
    // The other machines get the spread but an empty text, unlike in FireResult.
    SendFireResult(firer.x, firer.y, target.x, target.y, spread, "");
    ShowFireResult(firer.x, firer.y, target.x, target.y, spread);
    RedrawChangedHexes();
    // Lets waiting messages through between shots. Trip fire is played inside a BusyScope, so step
    // timers and session notices that arrive now are kept for EndBusy.
    PumpMessages();
}

void AIMenu::SupportMission(const UnitItem* item, HexPos target, HexPos /*caller*/, bool /*airStrike*/)
{
    // The target may lie off the map; then the view is not moved, but the effects and the message
    // still follow.
    if (Engine().Contains(target.x, target.y))
        ShowHex(target.x, target.y, false);
    // The last argument is true for the mission as a whole and false for its single shots in
    // SupportShot.
    PlayShotEffects(item, m_missionWeapon, m_missionLoad, target, true);
    SendUnitFire(item, m_missionWeapon, m_missionLoad, target.x, target.y, true);
}

void AIMenu::SupportShot(const UnitItem* item, HexPos hex, const String& text, int spread, bool showText)
{
    Control& engine = Engine();
    PlayShotEffects(item, m_missionWeapon, m_missionLoad, hex, false);
    SendUnitFire(item, m_missionWeapon, m_missionLoad, hex.x, hex.y, false);
    if (engine.Contains(hex.x, hex.y))
        View().ShowHexMessage(showText ? text : String(), hex.x, hex.y, false);
    SendAreaFireResult(hex.x, hex.y, spread, text);
    ShowShotImpact(hex.x, hex.y, spread);
    // A shot counts only in a phase that is not the campaign side's own, and only when the
    // character is within the shot's spread of the hex.
    if (!(text == "0") && text.Length() != 0 && engine.Side() != m_campaignSide &&
        CampaignCharacterNear(hex.x, hex.y, spread))
        ++CampaignScore();
    PumpMessages();
}

void AIMenu::SupportMissionEnded(const UnitItem* /*item*/, bool effect)
{
    // Adds at most one point for a mission, on top of those from its single shots. BarragesBegin
    // clears the flag, so support from earlier barrages does not count in the next ones.
    if (m_campaignSupport && effect)
        ++CampaignScore();
    CheckCampaignCharacter();
}

void AIMenu::Craters(const List<HexPos>& /*hexes*/)
{
    // Redraws the whole map instead of going through the list of hexes.
    View().RedrawAll();
}

void AIMenu::BarragesBegin()
{
    m_campaignSupport = false;
}

void AIMenu::AssaultPlayed(HexPos target, const String& text)
{
    ShowHex(target.x, target.y, false);
    ShowAssault(target);
    RedrawAround(target.x, target.y);
    View().ShowHexMessage(text, target.x, target.y, false);
    FocusHex(target.x, target.y);
    SendAssault(target.x, target.y, text);
    CheckCampaignCharacter();
    SetModified(true);
}

void AIMenu::LandingBegins(const Selection& landing)
{
    const HexPos hex = landing.Hex();
    // The landing counters are pointed out only in a hex the player may see during the computer's
    // turn.
    if (Engine().IsHexShownDuringAITurn(hex.x, hex.y))
    {
        const std::vector<int> positions = ZeroBased(landing);
        ShowHexCounters(hex.x, hex.y, positions.data(), static_cast<int>(positions.size()), false);
    }
}

void AIMenu::Landed(HexPos hex, const String& refusal, bool impact, bool nothingLeft)
{
    const bool shown = Engine().IsHexShownDuringAITurn(hex.x, hex.y);
    // A refused landing ends here: the battle is not marked as changed and nothing is sent. The
    // reason appears only for a hex that is shown, so that it does not give away a hidden one.
    if (refusal.Length() != 0)
    {
        if (shown)
            ShowMessage(refusal.c_str());
        return;
    }
    SetModified(true);
    // An impact goes before a crash: when both are reported, only the impact is heard.
    if (impact)
        PlayImpactSound();
    else if (nothingLeft)
        PlayCrashSound();
    RedrawHex(hex.x, hex.y);
    SendHexCommand(hex.x, hex.y);
}

void AIMenu::Unloaded(const Selection& counters, const String& refusal)
{
    const HexPos hex = counters.Hex();
    const bool shown = Engine().IsHexShownDuringAITurn(hex.x, hex.y);
    // Unlike in Landed, a refusal does not end the method: the sound, the redraw and the messages
    // to the others still follow.
    if (refusal.Length() != 0 && shown)
        ShowMessage(refusal.c_str());
    if (shown)
    {
        PlayMovementSoundAt(hex, counters.Data(), counters.Count(), false, false);
        const std::vector<int> positions = ZeroBased(counters);
        ShowHexCounters(hex.x, hex.y, positions.data(), static_cast<int>(positions.size()), false);
    }
    SendMovementSound(hex.x, hex.y, counters.Data(), counters.Count(), 0, 0);
    RedrawHex(hex.x, hex.y);
    SendHexCommand(hex.x, hex.y);
}

void AIMenu::Pause(int milliseconds)
{
    if (IsFastPlayback())
        return;
    // Outstanding redraws are painted before the wait, so the player sees the current state during
    // the pause; without a created window there is nothing to paint.
    if (isCreated())
        UpdateWindow();
    platform::pause(milliseconds);
}

void AIMenu::Error(const String& text)
{
    ShowMessage(text.c_str());
}
