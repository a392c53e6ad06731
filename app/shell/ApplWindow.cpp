/*
 * Runs the game's main window and keeps the engine, the map view, the hex panel, the status bar
 * and the sounds in step. OnCreate builds the children and the bars, the first paint posts a
 * start-up message, and the handler of that message reports problems and then calls StartUp. After
 * a change in the engine, the services here redraw the hexes, the panel and the status text. The
 * view holds the hot spot, and the panel and the coordinates pane follow it. Options are spread
 * over the frame and its children on creation and gathered again on destruction.
 */
#include "ApplWindow.h"

#include "Application.h"
#include "GameFolderCheck.h"
#include "MapStatus.h"

#include "Callback.h"
#include "CompoundItem.h"
#include "Control.h"
#include "CountStack.h"
#include "Counter.h"
#include "GameFiles.h"
#include "window/ResourceTables.h"
#include "GameNames.h"
#include "Help.h"
#include "HexGeometry.h"
#include "Logging.h"
#include "UnitItem.h"

#include "prompt/Prompts.h"
#include "system/Beep.h"
#include "system/Profile.h"
#include "system/Screen.h"
#include "window/StringTable.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const kInstall = "Install";

String InstallFolder(const char* key)
{
    return String(platform::Profile::getString(kInstall, key, "Media").c_str());
}
} // namespace

ApplWindow::ApplWindow()
    : m_soundsFolder(InstallFolder("sounds")), m_backgroundFolder(InstallFolder("background")),
      m_videosFolder(InstallFolder("videos")),
      m_inventory(GameFiles::Game(), m_soundsFolder.c_str(), m_backgroundFolder.c_str(), SpecialChargeWord().c_str()),
      m_engine(std::make_unique<Control>())
{
    // The engine gets its rule options before the view and the panel are built on it. Both take a
    // reference to it, so it must exist first and outlive them.
    m_engine->SetOptionFlags(FrameOptions::LoadRuleMask());
    m_view = std::make_unique<MapView>(*m_engine);
    m_panel = std::make_unique<HexInfo>(*m_engine);
    m_panel->SetChangeCallback(new ClassCallbackk<ApplWindow>(this, &ApplWindow::OnHexInfoChanged));
    // The panel asks for the sheet through this function when it needs it, so it gets the one the
    // view has at that moment and not a copy from construction time.
    m_panel->SetSymbolSheetSource([this] { return m_view->SymbolSheet(); });
    m_sounds = std::make_unique<SoundEffects>(*this, m_inventory, m_player, m_videosFolder.c_str());
}

ApplWindow::~ApplWindow()
{
    // The children go before the objects they draw.
    destroy();
    // The callback points at this window. Taking it off keeps a late change in the panel from
    // calling into a frame that is being torn down.
    m_panel->SetChangeCallback(nullptr);
}

bool ApplWindow::CreateMainWindow(const std::string& title)
{
    // The frame stays hidden while the introduction plays: shown at once it
    // would cover the curtain and the cover. The introduction's end shows
    // it (BringToTop).
    if (!createFrame(title, RestoredRect(platform::screenRect()), false, platform::FrameShow::Maximized))
        return false;
    if (!m_sounds->IntroRunning())
        showFrame(frameShow());
    return true;
}

platform::Rect ApplWindow::RestoredRect(const platform::Rect& screen)
{
    // Three quarters of the screen, centred: 1920 by 1080 gives 1440 by 810 at 240, 135. The lower
    // bound of 1 keeps the rectangle from being empty on a tiny or zero screen.
    const int width = std::max(screen.width() * 3 / 4, 1);
    const int height = std::max(screen.height() * 3 / 4, 1);
    return platform::rectOfSize(screen.left + (screen.width() - width) / 2,
                                screen.top + (screen.height() - height) / 2, width, height);
}

// --- Commands -----------------------------------------------------------------------

bool ApplWindow::OnCommand(unsigned id)
{
    switch (id)
    {
    case 1705:
        // This flips the lasting mode without touching the remembered one, so RestoreMoveFireMode
        // still goes back to the mode before the last SetMoveFireMode.
        m_moveFireMode = m_moveFireMode ? 0 : 1;
        ShowMoveFireCursor();
        if (isCreated())
            updateCommandUI();
        return true;
    case 1706:
        m_preset = true;
        return true;
    case 108:
        OnFileExit();
        return true;
    default:
        break;
    }
    // False leaves an id without a command string to the caller; an id that has one but no case
    // above ends in a status line saying so.
    if (!IsCommand(id))
        return false;
    DefaultCommand(static_cast<int>(id));
    return true;
}

bool ApplWindow::IsCommand(unsigned id)
{
    // A command's string is its prompt and, on a second line, its name.
    return id != 0 && platform::StringTable::loadString(id).find('\n') != std::string::npos;
}

void ApplWindow::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // An id without a command string, or one whose menu item was removed, is greyed; the other ids
    // keep the state they came with.
    if (!IsCommand(id) || m_removedItems.count(static_cast<int>(id)) != 0)
        state.enabled = false;
    // The check mark uses the effective mode, so it also turns over while Ctrl is held.
    if (id == 1705)
        state.checked = GetMoveFireMode() == 0;
}

void ApplWindow::DefaultCommand(int id)
{
    std::string name = platform::StringTable::tooltip(static_cast<unsigned>(id));
    // Menu names may end in dots: "Open..." becomes "Open" before it is put in quotes.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    const std::string text = "\"" + name + "\" is not available yet";
    ShowStatusText(text.c_str());
}

void ApplWindow::SetMenuText(int id, const std::string& text)
{
    setMenuItemText(static_cast<unsigned>(id), text);
}

std::string ApplWindow::MenuText(int id) const
{
    return menuItemText(static_cast<unsigned>(id));
}

void ApplWindow::RemoveMenuItem(int id)
{
    // The id is remembered as well as removed from the menu, because OnUpdateCommand uses this set
    // to disable the command.
    m_removedItems.insert(id);
    removeMenuItem(static_cast<unsigned>(id));
}

bool ApplWindow::IsMenuItemRemoved(int id) const
{
    // This asks the menu itself and not m_removedItems, so an id that was never in the menu also
    // counts as removed.
    return !hasMenuItem(static_cast<unsigned>(id));
}

bool ApplWindow::Has3DViews() const
{
    // A running Application decides this; without one the answer depends on whether the symbol
    // sheet is in the game folder.
    if (const Application* application = Application::Current())
        return application->Is3DAvailable();
    return GameFiles::Game().Exists("Map/3DSymbols100.bmp");
}

// Returns a reference so that callers can also assign the result. With an Application it belongs
// to the campaign and outlasts this window; otherwise it is the window's own field.
int& ApplWindow::BattleResult()
{
    if (Application* application = Application::Current())
        return application->Campaign().battleResult;
    return m_battleResult;
}

void ApplWindow::AdaptMenuTexts()
{
    // The ids run in threes from 1000, one group for each side: side 1 with " (Automatic)" is 1000
    // + 1 * 3 + 1 = 1004.
    static const char* const kControls[3] = {" (Manual)", " (Automatic)", " (Automatic with Fog-of-War)"};
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 3; ++c)
            SetMenuText(1000 + side * 3 + c, std::string(SideName(side).c_str()) + kControls[c]);
    if (!Has3DViews())
        for (int id : {713, 714, 1304, 1305})
            RemoveMenuItem(id);
    // The two charge items need both a word for the charge and a nation that may make one. If
    // either is missing they are removed, as a text without the word would make no sense.
    const String charge = SpecialChargeWord();
    if (charge.Length() > 0 && !SpecialChargeNations().empty())
    {
        char text[128];
        std::snprintf(text, sizeof text, "Attempt %s Charge", charge.c_str());
        SetMenuText(403, text);
        std::snprintf(text, sizeof text, "%s Units", charge.c_str());
        SetMenuText(906, text);
    }
    else
    {
        RemoveMenuItem(403);
        RemoveMenuItem(906);
    }
    RemoveMenuItem(606);
}

// --- Main-window operations -------------------------------------------------------------

void ApplWindow::ResetView()
{
    // The engine is emptied first, since all the steps after it draw or print what the engine then
    // holds.
    m_engine->Clear();
    SetModified(false);
    RefreshAfterChange();
    RedrawChangedHexes();
    HidePopups();
    m_view->RedrawAll();
    setText(m_engine->Title().c_str());
    UpdateStatusText();
    RefreshHotSpot();
}

bool ApplWindow::OnBattleLoaded()
{
    RefreshAfterChange();
    // The ground and the scenario reset reach the view before a hex is chosen below, so that the
    // jump works on the new battle's map.
    m_view->SetGroundCondition(m_engine->Ground(), false);
    m_view->ResetForScenario();
    m_panel->Reset();
    HidePopups();
    setText(m_engine->Title().c_str());
    UpdateStatusText();
    RefreshHotSpot();
    HexPos first;
    // In a campaign battle the view opens on the player's character, but only when the character's
    // side is to move; otherwise it opens on the middle of the formation. The Contains test below
    // skips the jump when no hex on the map was found.
    if (m_campaignBattle && m_engine->Side() == m_campaignSide)
        m_engine->FindUnitHex(first, m_campaignCharacter);
    else
        m_engine->FormationCentre(first, nullptr);
    if (m_engine->Contains(first.x, first.y))
        JumpToHex(first.x, first.y, true);
    // A loaded battle may already list the character among the eliminated, so the check runs here
    // too.
    CheckCampaignCharacter();
    return true;
}

String ApplWindow::GetStatusText()
{
    return m_engine->StatusText();
}

bool ApplWindow::NextPhase(bool /*forced*/)
{
    return true;
}

// --- Services ----------------------------------------------------------------------------

const std::string& ApplWindow::StatusPaneText() const
{
    // The method returns a reference, so the empty text for a frame without a status bar must
    // outlive the call.
    static const std::string none;
    return m_status ? m_status->PaneText(0) : none;
}

void ApplWindow::ShowMessage(const char* text)
{
    // ShowStatusText drops the hold on a message, so the flag has to be set after this call and
    // not before it.
    ShowStatusText(text);
    // The message stays up through the refreshes of the rest of the action
    // (the panel's redraws) until the next action refreshes the status.
    m_messageHeld = text && *text;
    if (m_beep)
        platform::beep();
}

void ApplWindow::ShowStatusText(const char* text)
{
    // Any new status text ends the hold. The flag is looked at in OnHexInfoChanged; a direct call
    // of UpdateStatusText replaces a held message.
    m_messageHeld = false;
    if (m_status)
        m_status->SetPaneText(0, text ? text : "");
}

void ApplWindow::UpdateStatusText()
{
    ShowStatusText(GetStatusText().c_str());
}

void ApplWindow::ShowCommandReport()
{
    const String report = m_engine->StatusReport(false);
    MessageBoxX(report.Length() > 0 ? report.c_str() : "No command report at this time", "Command Report",
                MB_OK);
}

void ApplWindow::SetHotSpot(int x, int y)
{
    // The view comes first: the coordinates pane reads the hot spot back from the view and would
    // otherwise show the old hex.
    m_view->SelectHex(x, y);
    m_panel->ShowHex(x, y);
    ShowHotSpotCoordinates();
}

void ApplWindow::ShowHotSpotCoordinates()
{
    if (!m_status)
        return;
    const HexPos hot = m_view->HotSpot();
    m_status->ShowHexCoordinates(hot.x, hot.y);
}

void ApplWindow::MoveHotSpot(int x, int y)
{
    // Nothing is done for the hex that is already hot, because showing it again in the panel would
    // clear the counters selected there. SetHotSpot has no such test.
    if (m_view->HotSpot() != HexPos(x, y))
        SetHotSpot(x, y);
}

void ApplWindow::SelectCountersAt(int x, int y, const int* positions, int count)
{
    // While targets are highlighted the highlight moves along to the new hex; in the other modes
    // it is left alone.
    if (m_view->CurrentHighlightMode() == ForcesDraw::HighlightTarget)
        m_view->SetTargetHighlight(x, y);
    m_view->SelectHex(x, y);
    m_panel->ShowHexSelecting(x, y, positions, count);
    ShowHotSpotCoordinates();
}

void ApplWindow::ShowHex(int x, int y, bool centre)
{
    SetHotSpot(x, y);
    m_view->ScrollToHex(x, y, centre);
}

void ApplWindow::ShowHexCounters(int x, int y, const int* positions, int count, bool centre)
{
    SelectCountersAt(x, y, positions, count);
    m_view->ScrollToHex(x, y, centre);
}

void ApplWindow::JumpToHex(int x, int y, bool centre)
{
    MoveHotSpot(x, y);
    // The pending paint is done before the scroll, so the hot spot's change is on the screen by
    // the time the map moves.
    if (isCreated())
        UpdateWindow();
    m_view->ScrollToHex(x, y, centre);
}

void ApplWindow::SelectAllAtHotSpot()
{
    m_panel->SelectAll();
}

void ApplWindow::SyncHexInfo()
{
    const HexPos hot = m_view->HotSpot();
    // The panel is told to show the hex only when it shows another one, which keeps its selection
    // when the two already agree.
    if (m_panel->HexX() != hot.x || m_panel->HexY() != hot.y)
        m_panel->ShowHex(hot.x, hot.y);
    // The coordinates pane follows the hot spot as the panel does, also
    // when a click on the map moved it.
    ShowHotSpotCoordinates();
}

void ApplWindow::ShowNoHex()
{
    m_panel->ShowNoHex();
    if (m_status)
        m_status->SetPaneText(1, "");
}

void ApplWindow::RefreshHotSpot()
{
    const HexPos hot = m_view->HotSpot();
    if (m_engine->Contains(hot.x, hot.y))
        m_view->RedrawHex(hot.x, hot.y);
    m_panel->Redraw();
}

void ApplWindow::FocusHex(int x, int y)
{
    // Unlike ShowHex, this also marks the battle as modified, so it belongs after a change and not
    // after mere looking.
    SetModified(true);
    SetHotSpot(x, y);
    m_view->RedrawHexWide(x, y);
}

void ApplWindow::RedrawHex(int x, int y)
{
    m_view->RedrawHex(x, y);
    // The panel shows the hot spot's hex, so a change there must reach it too. Showing the hex
    // again clears the selection; where that must stay, callers use the panel's Redraw, as
    // ShowFireResult does.
    if (m_view->HotSpot() == HexPos(x, y))
        m_panel->ShowHex(x, y);
}

void ApplWindow::RedrawAround(int x, int y)
{
    m_view->RedrawHexWide(x, y);
}

void ApplWindow::RefreshAfterChange()
{
    UpdateStatusText();
    // The blocking hex is read and redrawn before it is reset, as its place is lost afterwards.
    // With no such hex on the map, Contains fails and nothing is drawn.
    const HexPos blocking = m_engine->BlockingHex();
    if (m_engine->Contains(blocking.x, blocking.y))
        m_view->RedrawHex(blocking.x, blocking.y);
    m_engine->ResetBlockingHex();
    m_view->HideHexMessage(false);
}

void ApplWindow::RedrawChangedHexes()
{
    List<HexPos> hexes;
    // The hexes are copied out before the record is cleared. The qualified call clears the Undo
    // part alone; the plain Clear, as in ResetView, is the engine's own and empties the battle.
    m_engine->CollectHexes(hexes);
    m_engine->Undo::Clear();
    for (const ListNode<HexPos>* n = hexes.First(); n; n = n->next)
        if (m_engine->Contains(n->value.x, n->value.y))
            m_view->RedrawHex(n->value.x, n->value.y);
}

void ApplWindow::ShowFireResult(int fx, int fy, int tx, int ty, int r)
{
    Control& engine = *m_engine;
    // One sound at most is played, and an impact goes before a hit. Both flags are then cleared,
    // so that a later result does not play the sound of this one.
    if (engine.ImpactFlag())
        PlayImpactSound();
    else if (engine.HitFlag())
        PlayHitSound();
    engine.SetImpactFlag(false);
    engine.SetHitFlag(false);
    // The panel only repaints, so that the counters selected in it stay
    // selected (showing the hot spot's hex again would clear them).
    m_panel->Redraw();
    // Destroyed terrain in the target hex calls for the whole map to be redrawn, which covers the
    // two smaller redraws below.
    if (engine.Contains(tx, ty) && engine.HasHexFlags(tx, ty, HexDestroyedTerrain))
    {
        m_view->RedrawAll();
        return;
    }
    if (engine.Contains(fx, fy))
        m_view->RedrawHex(fx, fy);
    if (engine.Contains(tx, ty))
        m_view->RedrawHexesInRadius(tx, ty, r);
}

void ApplWindow::ShowShotImpact(int tx, int ty, int r)
{
    Control& engine = *m_engine;
    // A single shot's impact plays no hit sound but still clears the hit flag, and it redraws only
    // around the target, since the firer's hex is not known here.
    if (engine.ImpactFlag())
        PlayImpactSound();
    engine.SetImpactFlag(false);
    engine.SetHitFlag(false);
    m_panel->Redraw();
    if (engine.Contains(tx, ty))
        m_view->RedrawHexesInRadius(tx, ty, r);
}

void ApplWindow::HighlightOrganization(const Item* item)
{
    m_view->SetOrganizationHighlight(item);
    m_panel->HighlightOrganization(item);
}

namespace
{
// The counter of the selection that shades or highlights: the first that
// passes the test.
template <class Test> Counter* FirstSelected(HexInfo& panel, Test test)
{
    List<Counter*> selected;
    panel.GetSelectedCounters(selected);
    for (const ListNode<Counter*>* n = selected.First(); n; n = n->next)
        if (n->value && test(*n->value))
            return n->value;
    return nullptr;
}
} // namespace

void ApplWindow::HighlightSelectedOrganization()
{
    const HexPos hot = m_view->HotSpot();
    // The first selected counter that is not a weapon decides, and the parent of its unit is
    // highlighted, which takes in the units beside it as well.
    Counter* counter = FirstSelected(*m_panel, [](const Counter& c) { return !countstack::IsWeapon(c); });
    if (!counter || !counter->GetItem())
        return;
    const int side = m_engine->EffectiveSide(counter->GetItem(), hot.x, hot.y);
    // For a side the computer plays under fog of war, the highlight is switched off instead, so
    // that it does not give away how that side is organised.
    if (IsSide(side) && m_engine->IsAIFog(side))
        m_view->SetHighlightMode(ForcesDraw::HighlightNone);
    else
        HighlightOrganization(counter->GetItem()->Parent());
}

void ApplWindow::HighlightTargetsOfSelection()
{
    const HexPos hot = m_view->HotSpot();
    // The mode is set even when no weapon is selected, so an older highlight gives way to the one
    // for this hex.
    m_view->SetTargetHighlight(hot.x, hot.y);
    if (m_engine->Contains(hot.x, hot.y))
    {
        List<Counter*> selected;
        m_panel->GetSelectedCounters(selected);
        // The panel hands out counter pointers, but the view wants the nodes of the stack. The two
        // are matched by address, and only crewed weapons are added.
        for (const ListNode<Counter>* n = m_engine->StackAt(hot.x, hot.y).First(); n; n = n->next)
            for (const ListNode<Counter*>* s = selected.First(); s; s = s->next)
                if (s->value == &n->value && countstack::IsWeapon(n->value) && m_engine->IsCrewed(n))
                    m_view->AddHighlightUnit(n);
    }
    m_view->RedrawAll();
}

void ApplWindow::ShadeRangeOfSelection()
{
    const HexPos hot = m_view->HotSpot();
    Counter* weapon = FirstSelected(*m_panel, [](const Counter& c) { return countstack::IsWeapon(c); });
    if (!weapon)
    {
        m_view->RedrawAll();
        return;
    }
    // A weapon without a unit gets -1, which is no side. The IsSide test keeps that value from
    // reaching IsAIFog, and the range is shaded as for a visible side.
    const int side = weapon->GetItem() ? m_engine->EffectiveSide(weapon->GetItem(), hot.x, hot.y) : -1;
    if (IsSide(side) && m_engine->IsAIFog(side))
        m_view->SetShadeMode(Draw::ShadeNone);
    else
        m_view->SetRangeShadeSubject(*weapon, hot.x, hot.y);
}

void ApplWindow::ShadeCommandRadiusOfSelection()
{
    const HexPos hot = m_view->HotSpot();
    // This takes the same path as ShadeRangeOfSelection, with a leader as the subject; the view
    // gets the counter itself and so can tell the two apart.
    Counter* leader = FirstSelected(*m_panel, [](const Counter& c) { return countstack::IsLeader(c); });
    if (!leader)
    {
        m_view->RedrawAll();
        return;
    }
    const int side = leader->GetItem() ? m_engine->EffectiveSide(leader->GetItem(), hot.x, hot.y) : -1;
    if (IsSide(side) && m_engine->IsAIFog(side))
        m_view->SetShadeMode(Draw::ShadeNone);
    else
        m_view->SetRangeShadeSubject(*leader, hot.x, hot.y);
}

void ApplWindow::ShadeReachableHexes()
{
    const HexPos hot = m_view->HotSpot();
    // The old result goes first, so that a missing selection, a hot spot off the map or a fogged
    // side leaves an empty list. FindPath works from this list later.
    m_reachable.Clear();
    const Selection selection = m_panel->GetSelection();
    Counter* first = FirstSelected(*m_panel, [](const Counter&) { return true; });
    if (first && m_engine->Contains(hot.x, hot.y))
    {
        const int side = first->GetItem() ? SideOfNationality(first->GetItem()->Nationality()) : -1;
        if (!(IsSide(side) && m_engine->IsAIFog(side)))
            m_engine->ReachableHexes(hot, selection, m_reachable);
    }
    List<HexPos> hexes;
    for (const ListNode<PathNode>* n = m_reachable.First(); n; n = n->next)
        hexes.Append(HexPos(n->value.x, n->value.y));
    // The view is given the list even when it is empty, which takes the shading of an earlier
    // selection off the map.
    m_view->SetReachableHexes(hexes);
}

// Mind the result: true means that no path was found, false that path holds one. The path is
// traced through m_reachable, so ShadeReachableHexes must have run for the present selection.
bool ApplWindow::FindPath(List<HexPos>& path, int x0, int y0, int x1, int y1) const
{
    path.Clear();
    MinPath::TracePath(path, m_reachable, HexPos(x0, y0), HexPos(x1, y1));
    return path.Count() == 0;
}

int ApplWindow::GetMoveFireMode() const
{
    // Ctrl turns the mode over while it is held: a stored 1 acts as 0 and a stored 0 as 1. The
    // stored mode does not change, so letting go brings it back.
    return m_controlDown ? (m_moveFireMode ? 0 : 1) : m_moveFireMode;
}

void ApplWindow::SetMoveFireMode(int mode)
{
    // One earlier mode is remembered. From 1, a single SetMoveFireMode(0) can be restored to 1;
    // after a second SetMoveFireMode(0) the remembered mode is 0 as well.
    m_previousMoveFireMode = m_moveFireMode;
    m_moveFireMode = mode ? 1 : 0;
    ShowMoveFireCursor();
}

void ApplWindow::RestoreMoveFireMode()
{
    m_moveFireMode = m_previousMoveFireMode;
    ShowMoveFireCursor();
}

void ApplWindow::ShowMoveFireCursor()
{
    // The map shows the fire cursor while a right click would fire.
    m_view->SetCursorIndex(GetMoveFireMode() == 0 ? 1 : 0);
}

bool ApplWindow::CampaignCharacterInHex(int x, int y) const
{
    // The stack is asked for only when the hex is on the map, so callers may pass any position.
    if (!m_engine->Contains(x, y))
        return false;
    for (const ListNode<Counter>* n = m_engine->StackAt(x, y).First(); n; n = n->next)
        if (const UnitItem* item = n->value.GetItem(); item && item->Id() == m_campaignCharacter)
            return true;
    return false;
}

bool ApplWindow::CampaignCharacterNear(int x, int y, int r) const
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // ClampSquare gives the bounds of the square to search. The distance test then cuts its
    // corners down to a hex radius; with r = 0 only the hex itself is left.
    m_engine->ClampSquare(x, y, r, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
            if (HexDistance(x, y, i, j) <= r && CampaignCharacterInHex(i, j))
                return true;
    return false;
}

void ApplWindow::CheckCampaignCharacter()
{
    // A result of -1 means the battle is still undecided. Once another value stands, the check
    // does nothing, so the message below appears once.
    if (!m_campaignBattle || BattleResult() != -1)
        return;
    for (const ListNode<Counter>* n = m_engine->Eliminated().First(); n; n = n->next)
        if (const UnitItem* item = n->value.GetItem(); item && item->Id() == m_campaignCharacter)
        {
            // The result is set before the box opens: a call that comes back here while the box is
            // up then returns at once. The close is posted, not done here, so the running action
            // can finish first.
            BattleResult() = 5;
            MessageBoxX("The campaign character has become a casualty", "Campaign Message", MB_OK);
            if (isCreated())
                postClose();
            return;
        }
}

void ApplWindow::ToggleHexInfoPanel()
{
    m_fullScreen = !m_fullScreen;
    // Before the window exists the flag alone is changed; the layout made on creation takes it
    // into account.
    if (isCreated())
    {
        const platform::Rect client = clientRect();
        LayOut(client.width(), client.height());
    }
}

void ApplWindow::IncrementAll(int* values, int count)
{
    for (int i = 0; i < count; ++i)
        ++values[i];
}

void ApplWindow::DecrementAll(int* values, int count)
{
    for (int i = 0; i < count; ++i)
        --values[i];
}

String ApplWindow::BuildPath(const char* folder, const char* file)
{
    std::string path = folder ? folder : "";
    // A slash is added only where one is needed: "Media" and "Media/" both give "Media/a.wav". A
    // null or empty folder gives the bare file name, without a leading slash.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += file ? file : "";
    return String(path.c_str());
}

void ApplWindow::BringToTop()
{
    // The frame goes in front of the windows the introduction showed.
    showFrame(frameShow());
    if (m_startAfterIntro)
    {
        // The flag is cleared before the call, because OnFirstPaint sets it again if an
        // introduction is still running.
        m_startAfterIntro = false;
        OnFirstPaint();
    }
}

void ApplWindow::AnimateFire(const LoadType& load, HexPos from, HexPos to, int slot, int efficiency, int losMode,
                             bool waitWhenHidden)
{
    m_view->AnimateFire(&load, from.x, from.y, to.x, to.y, slot, efficiency, losMode, waitWhenHidden);
}

void ApplWindow::AnimateImpact(const LoadType& load, HexPos at)
{
    m_view->AnimateImpact(&load, at.x, at.y);
}

void ApplWindow::AnimateExplosion(int x, int y, int position)
{
    m_view->AnimateExplosion(x, y, position);
}

void ApplWindow::AnimateExplosionType3(int x, int y)
{
    m_view->AnimateExplosionType3(x, y);
}

void ApplWindow::OnHexInfoChanged()
{
    // While this switch is off, changes in the panel cause no redraw and leave the status text
    // alone.
    if (!m_panelNotifications)
        return;
    // The panel's selection changed: the hot spot and the status follow.
    const HexPos hot = m_view->HotSpot();
    if (m_engine->Contains(hot.x, hot.y))
        m_view->RedrawHex(hot.x, hot.y);
    // A refusal or a warning shown during the action is not overwritten.
    if (!m_messageHeld)
        UpdateStatusText();
}

// --- Toolbar and layout ------------------------------------------------------------------

int ApplWindow::ToolBarLayoutFor(int screenWidth, bool complete)
{
    // Screens of 1024 and more, or the option for the complete bar, get layout 3; widths from 800
    // to 1023 get 2 and smaller ones 1.
    if (complete || screenWidth >= 1024)
        return 3;
    if (screenWidth < 800)
        return 1;
    return 2;
}

// Breaks the bar into rows at its separators, which are the entries with id 0. A row that would
// grow too wide ends at its last separator, and the next row starts behind it. For instance, with
// buttons 24 wide, separators 8 and a width of 100, the entries button, button, separator, button,
// button reach 104 at the last one; the separator is marked and the fourth entry starts row two.
std::vector<bool> ApplWindow::ToolBarWraps(const std::vector<unsigned>& entries, int width)
{
    auto entryWidth = [](unsigned id) { return id == 0 ? kToolbarSeparatorWidth : kToolbarButtonWidth; };
    std::vector<bool> wrap(entries.size(), false);
    int lastSeparator = -1;
    int rowStart = 0; // the first entry of the current row
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    {
        if (entries[static_cast<std::size_t>(i)] == 0)
            lastSeparator = i;
        int right = 0;
        for (int j = rowStart; j <= i; ++j)
            right += entryWidth(entries[static_cast<std::size_t>(j)]);
        // Half a button is kept free at the right edge. A separator from an earlier row does not
        // count, so a row without one of its own stays whole however wide it is.
        if (right + kToolbarButtonWidth / 2 >= width && lastSeparator >= rowStart && lastSeparator < i)
        {
            wrap[static_cast<std::size_t>(lastSeparator)] = true;
            rowStart = lastSeparator + 1;
        }
    }
    return wrap;
}

void ApplWindow::WrapToolBar(int width)
{
    setToolbarWraps(ToolBarWraps(toolbarEntries(), width));
}

void ApplWindow::RebuildToolBar()
{
    // The layout depends on the width of the screen, the wraps on that of the window. The wraps
    // are therefore renewed by LayOut, and only once there is a window to measure.
    setToolbarLayout(ToolBarLayoutFor(platform::screenSize().cx, m_completeToolBar));
    if (isCreated())
    {
        const platform::Rect client = clientRect();
        LayOut(client.width(), client.height());
    }
}

ApplWindow::Layout ApplWindow::ComputeLayout(int cx, int cy, bool fullScreen)
{
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    Layout layout;
    // The panel has a fixed height and the map takes the rest, down to zero in a very low window.
    // In full screen the map takes everything and the panel's rectangle lies just below the
    // visible area.
    const int mapHeight = std::max(0, cy - (fullScreen ? 0 : kPanelHeight));
    layout.map = platform::rectOfSize(0, 0, cx, mapHeight);
    layout.panelShown = !fullScreen;
    layout.panel = platform::rectOfSize(0, mapHeight, cx, kPanelHeight);
    return layout;
}

void ApplWindow::LayOut(int cx, int cy)
{
    // OnCreate makes the status bar after the map window and the options, so size messages that
    // come earlier are passed over. OnCreate calls this itself at its end.
    if (!m_status)
        return;
    WrapToolBar(cx);
    m_layout = ComputeLayout(cx, cy, m_fullScreen);
    m_view->moveWindow(m_layout.map);
    m_panel->show(m_layout.panelShown);
    m_panel->moveWindow(m_layout.panel);
}

// --- Settings ---------------------------------------------------------------------------------

void ApplWindow::LoadOptions()
{
    const FrameOptions o = FrameOptions::Load();
    m_introduction = o.intro;
    m_promptForScenario = o.prompt;
    m_beep = o.beep;
    m_view->SetBlinkHotSpot(o.blink);
    m_view->SetSmoothScroll(o.smooth);
    m_view->SetHexOutlines(o.outlines);
    m_combatSounds = o.sound;
    m_backgroundSounds = o.background;
    m_endOfBattleSong = o.song;
    m_autoSave = o.save;
    m_lastView = o.last;
    m_initialView = o.initial;
    // Off is the scroller's own start state.
    if (o.autoScroll)
        m_view->SetAutoScroll(true);
    m_completeToolBar = o.complete;
    m_view->SetAlternativeHighlighting(o.highlight);
    m_pbemEncryption = o.encrypt;
    m_askBeforeAdvancing = o.ask;
    m_askBeforeUnloading = o.unload;
    m_view->SetCompanyMarkings(o.company);
    m_view->SetMapContours(o.contours);
    m_view->SetNatoSymbols(o.nato);
    m_view->SetAltLabelStyle(o.altlabels);
    m_panel->SetSelectSingleUse(o.single);
    m_engine->SetLeadersOnTop(o.leaders);
    // The view and the panel both get this setting, so that a counter looks the same in each.
    m_view->SetAlternateGraphics(o.altgraphics);
    m_panel->SetAlternateGraphics(o.altgraphics);
    // This option works one way: it clears the delays when set, and when it is not set the view
    // keeps the delays it has.
    if (o.fast)
        m_view->ClearAnimationDelays();
    m_view->SetWeaponsMode(o.weapons);
    m_wheelZoom = o.wheel;
    // The view starts in the chosen mode when its art is there.
    const int mode = (m_initialView >= 2 && !Has3DViews()) ? 0 : m_initialView;
    if (mode != m_view->ViewMode())
        m_view->SetViewMode(mode, false);
}

FrameOptions ApplWindow::CurrentOptions() const
{
    // This is the counterpart of LoadOptions. A new option must be added to both, or saving would
    // put the default in place of the player's setting.
    FrameOptions o;
    o.intro = m_introduction;
    o.prompt = m_promptForScenario;
    o.beep = m_beep;
    o.blink = m_view->BlinkHotSpot();
    o.smooth = m_view->SmoothScroll();
    o.outlines = m_view->ShowOutlines();
    o.sound = m_combatSounds;
    o.background = m_backgroundSounds;
    o.song = m_endOfBattleSong;
    o.save = m_autoSave;
    o.last = m_lastView;
    // When the last view is to be kept, the mode shown now is saved as the initial one; otherwise
    // the chosen initial view is saved unchanged.
    o.initial = m_lastView ? m_view->ViewMode() : m_initialView;
    o.autoScroll = m_view->IsAutoScroll();
    o.complete = m_completeToolBar;
    o.highlight = m_view->AlternativeHighlighting();
    o.encrypt = m_pbemEncryption;
    o.ask = m_askBeforeAdvancing;
    o.unload = m_askBeforeUnloading;
    o.company = m_view->CompanyMarkings();
    o.contours = m_view->ShowContours();
    o.nato = m_view->NatoSymbols();
    o.altlabels = m_view->AltLabelStyle();
    o.single = m_panel->SelectSingleUse();
    o.leaders = m_engine->LeadersOnTop();
    o.altgraphics = m_view->AlternateGraphics();
    // No field holds this option: a step delay of zero in the view stands for it.
    o.fast = m_view->FireStepDelaySetting() == 0;
    o.weapons = m_view->WeaponsMode();
    o.wheel = m_wheelZoom;
    return o;
}

void ApplWindow::SaveOptions()
{
    CurrentOptions().Save();
    platform::Profile::flush();
}

void ApplWindow::SetStartValues(const StartValues& start)
{
    // These values must be set before the window is created if they are to keep the introduction
    // from playing, since OnCreate reads the campaign and preset flags.
    m_campaignBattle = start.campaign;
    m_campaignSide = start.campaignSide;
    m_campaignCharacter = start.campaignCharacter;
    m_preset = start.preset;
    m_presetSide = start.presetSide;
}

// --- Window messages ---------------------------------------------------------------------------

int ApplWindow::OnCreate()
{
    if (XCWindow::OnCreate() == -1)
        return -1;
    if (!m_view->Create(this, {0, 0, 0, 0}))
        return -1;
    // The options come before the bars and the introduction: the toolbar's layout depends on the
    // complete-bar option, and the introduction on its own option.
    LoadOptions();
    // A missing or malformed resource file is logged and leaves its bar
    // empty; the frame still opens. Without a menu bar the player could not
    // reach a command: a menu file that is there but refused is said in a
    // box (a missing one is in the game folder's own report).
    if (std::string why; !loadMenu("MainMenu", &why) &&
                         GameFiles::Game().Exists(platform::ResourceTables::menuFile("MainMenu")))
    {
        const std::string text = "The main menu cannot be shown:\n" + why +
                                 ".\n\nThe window opens without a menu bar; reinstall the program's resource files.";
        MessageBoxX(text.c_str(), "Resource Error", MB_OK | MB_ICONEXCLAMATION);
    }
    // From here on LayOut does its work and OnDestroy saves the options, as both look at whether
    // this object exists.
    m_status = std::make_unique<MapStatus>(*this);
    m_status->SetSymbolSheet(m_view->SymbolSheet());
    loadToolbarLayouts("Toolbar");
    RebuildToolBar();
    if (!m_panel->Create(this, {0, 0, 0, 0}))
        return -1;
    AdaptMenuTexts();
    CreateDialogs();
    // A campaign battle or a preset start goes straight to the game, whatever the option says.
    if (m_introduction && !m_campaignBattle && !m_preset)
        PlayIntro();
    // The player's own window receives its service thread's notices.
    m_player.create(this, {0, 0, 0, 0}, platform::WS_CHILD);
    if (const Application* application = Application::Current();
        application && application->OpensGettingStarted())
        OpenHelp(this, "started.pdf", nullptr);
    // The final layout waits until the menu texts, the toolbar and the panel are in place, as it
    // positions the children within the client area that is left.
    const platform::Rect client = clientRect();
    LayOut(client.width(), client.height());
    return 0;
}

void ApplWindow::OnDestroy()
{
    // Without a status bar, creation stopped early, perhaps before LoadOptions. Saving then could
    // write start values over the player's settings.
    if (m_status)
        SaveOptions();
    DestroyDialogs();
    XCWindow::OnDestroy();
}

void ApplWindow::OnPaint(platform::DeviceContext& dc)
{
    // The frame's own painting comes first, since the start-up is meant to follow a finished
    // paint. OnFramePainted leads to the same place, and m_started makes the second arrival
    // harmless.
    XCWindow::OnPaint(dc);
    OnFirstPaint();
}

void ApplWindow::OnFramePainted()
{
    OnFirstPaint();
}

void ApplWindow::OnFirstPaint()
{
    if (m_started)
        return;
    // The start-up waits for the introduction's end (BringToTop).
    if (m_sounds->IntroRunning())
    {
        m_startAfterIntro = true;
        return;
    }
    // Once only: taking the curtain down repaints what it covered, and
    // with it the frame, which comes back here.
    m_started = true;
    // The introduction's curtain stays up until the frame has painted.
    m_sounds->TakeIntroCurtain().reset();
    // Start-up may open dialogs: it runs from the message loop, never
    // inside a paint.
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, "ApplWindow::OnFirstPaint",
               "first frame painted");
    post(kStartUpMessage, 0, 0);
}

void ApplWindow::ReportNoSoundDevice()
{
    // Said once, before the start-up asks anything; the game then runs
    // without sound.
    if (!m_player.HasDevice())
        MessageBoxX("Failure to create Direct Sound object", "Sound", MB_OK);
}

void ApplWindow::ReportMissingGameFiles()
{
    // Said once, before the start-up asks anything: the map art and the
    // resources are checked as a whole, not sheet by sheet as they load.
    const GameFiles& files = GameFiles::Game();
    // The report is the text for the player's box; the log gets one line for each missing file
    // from Find.
    const std::string report = GameFolderCheck::Report(files);
    if (report.empty())
        return;
    for (const GameFolderCheck::Missing& m : GameFolderCheck::Find(files))
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                   "ApplWindow::ReportMissingGameFiles", "%s is missing from %s", m.name.c_str(),
                   files.Root().string().c_str());
    platform::messageBox(report, GameFolderCheck::kCaption, MB_OK | MB_ICONEXCLAMATION, this);
}

void ApplWindow::OnMessage(unsigned id, platform::WParam w, platform::LParam l)
{
    if (id == kStartUpMessage)
    {
        // The two reports come before StartUp, so the player has read them before it opens any
        // dialog of its own.
        ReportMissingGameFiles();
        ReportNoSoundDevice();
        StartUp();
        return;
    }
    if (id == kRestoredMessage)
    {
        // The frame may have been minimised again before this posted message arrived. Nothing is
        // drawn then, as OnSize posts a new one at the next restore.
        if (!m_minimised)
        {
            m_view->RedrawAll();
            m_panel->Invalidate();
            m_panel->UpdateWindow();
        }
        return;
    }
    if (id == SoundEffects::kIntroStepMessage)
    {
        m_sounds->ContinueIntro();
        return;
    }
    if (id == platform::MM_MCINOTIFY)
    {
        m_sounds->OnSoundNotice(w, l);
        return;
    }
    XCWindow::OnMessage(id, w, l);
}

void ApplWindow::OnTimer(int id)
{
    // The sounds see each timer first; one they do not know goes on to the base class.
    if (!m_sounds->OnTimer(id))
        XCWindow::OnTimer(id);
}

void ApplWindow::OnSize(unsigned type, int cx, int cy)
{
    if (type == platform::SIZE_MINIMIZED)
    {
        // A minimised frame is not laid out, so the map and the panel keep their last sizes. The
        // background sound stops until the frame is shown again.
        m_minimised = true;
        StopBackground();
        return;
    }
    LayOut(cx, cy);
    if (m_minimised)
    {
        m_minimised = false;
        // The map and the panel drew nothing while minimised: both are
        // painted whole when the frame shows again.
        post(kRestoredMessage, 0, 0);
        PlayNextBackground();
    }
}

void ApplWindow::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    switch (key)
    {
    case platform::VK_SHIFT:
        // A held key sends this message again and again; the flag lets the locations be switched
        // on once and not at every repeat.
        if (!m_shiftDown)
            m_view->SetShowLocations(true);
        m_shiftDown = true;
        break;
    case platform::VK_CONTROL:
        m_controlDown = true;
        // The effective mode depends on the flag just set, so the cursor has to be chosen again
        // after it; OnKeyUp does the same on release.
        ShowMoveFireCursor();
        break;
    case platform::VK_MENU:
        m_altDown = true;
        // Alt is noted here but still handed on, so that the base class can do its own work with
        // the key. Shift, Ctrl and the arrows end here.
        XCWindow::OnKeyDown(key, repeatCount, flags);
        break;
    case platform::VK_LEFT:
        m_view->ScrollLeft();
        break;
    case platform::VK_RIGHT:
        m_view->ScrollRight();
        break;
    case platform::VK_UP:
        m_view->ScrollUp();
        break;
    case platform::VK_DOWN:
        m_view->ScrollDown();
        break;
    default:
        XCWindow::OnKeyDown(key, repeatCount, flags);
        break;
    }
}

void ApplWindow::OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags)
{
    if (key == platform::VK_SHIFT)
    {
        // The flag is cleared so that the next press counts as a first one and shows the locations
        // again.
        m_shiftDown = false;
        m_view->SetShowLocations(false);
    }
    else if (key == platform::VK_CONTROL)
    {
        m_controlDown = false;
        ShowMoveFireCursor();
    }
    else if (key == platform::VK_MENU)
    {
        m_altDown = false;
        XCWindow::OnKeyUp(key, repeatCount, flags);
    }
    else
        XCWindow::OnKeyUp(key, repeatCount, flags);
}
