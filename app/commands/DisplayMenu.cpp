/*
 * Turns View menu commands and the mouse wheel into changes of the map view, and finds units or
 * stacks to show on it. OnCommand matches single ids first, then id ranges whose offset becomes a
 * mode number, and hands the remainder to AssaultMenu. OnUpdateCommand reads the resulting state
 * back from the view, so the check marks follow what the view accepted rather than what was asked
 * for. The organisation dialog lives between CreateDialogs and DestroyDialogs and reports each
 * choice through a callback, while the find and jump dialogs exist only for one call.
 */
#include "DisplayMenu.h"

#include "FindDialog.h"
#include "OrgDialog.h"

#include "Callback.h"
#include "CompoundItem.h"
#include "Control.h"
#include "GameNames.h"
#include "Item.h"
#include "JumpDialog.h"
#include "Logging.h"
#include "WaitCursor.h"

namespace
{
// The view modes of the View menu's items 711 to 714.
constexpr unsigned kFirstViewItem = 711;
constexpr int kViewModeCount = 4;
constexpr unsigned kFirstShadeItem = 801;
constexpr unsigned kLastShadeItem = 805;
constexpr unsigned kFirstHighlightItem = 901;
constexpr unsigned kLastHighlightItem = 907;
constexpr int kWeaponsModeCount = 3;
} // namespace

DisplayMenu::DisplayMenu() = default;

DisplayMenu::~DisplayMenu() = default;

// --- Commands -------------------------------------------------------------------------

bool DisplayMenu::OnCommand(unsigned id)
{
    // Ids 903 and 907 also lie inside the highlight range tested further down; catching them here
    // sends them straight to their toggles.
    switch (id)
    {
    case 701:
        View().SetShowUnits(!View().ShowUnits());
        return true;
    case 702:
        // Steps through modes 0, 1 and 2 and wraps: from 2, (2 + 1) % 3 gives 0 again.
        View().SetWeaponsMode((View().WeaponsMode() + 1) % kWeaponsModeCount);
        return true;
    case 703:
        View().SetShowObjectives(!View().ShowObjectives());
        return true;
    case 704:
        ToggleHexInfoPanel();
        return true;
    case 705:
        View().SetMapContours(!View().ShowContours());
        return true;
    case 706:
        OnShowOrganization();
        return true;
    case 707:
        OnFindUnit();
        return true;
    case 708:
        OnJumpDialog();
        return true;
    case 709:
        View().SetCompanyMarkings(!View().CompanyMarkings());
        return true;
    case 710:
        View().SetSpecialMarkersOnTop(!View().SpecialMarkersOnTop());
        return true;
    case 903:
        OnHighlightOrganization();
        return true;
    case 907:
        OnHighlightCommanded();
        return true;
    case 1500:
        OnZoomIn();
        return true;
    case 1501:
        OnZoomOut();
        return true;
    case 1503:
        OnNextStack();
        return true;
    default:
        break;
    }
    if (id >= kFirstViewItem && id < kFirstViewItem + kViewModeCount)
    {
        SetViewMode(static_cast<int>(id - kFirstViewItem));
        return true;
    }
    if (id >= kFirstShadeItem && id <= kLastShadeItem)
    {
        // Shade modes are counted from Draw's own base, not from kFirstShadeItem; OnUpdateCommand
        // has to subtract the same base or the check mark would land on another item.
        OnShade(static_cast<int>(id) - Draw::kShadeCommandBase);
        return true;
    }
    if (id >= kFirstHighlightItem && id <= kLastHighlightItem)
    {
        OnHighlight(static_cast<int>(id - kFirstHighlightItem));
        return true;
    }
    return AssaultMenu::OnCommand(id);
}

void DisplayMenu::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // The base layer goes first, so for the ids handled below the state set here is the one that
    // stays.
    AssaultMenu::OnUpdateCommand(id, state);
    switch (id)
    {
    case 701:
        // This mark is inverted against the other toggles: it is set while the units are hidden.
        state.checked = !View().ShowUnits();
        return;
    case 702:
        state.checked = View().WeaponsMode() != 0;
        return;
    case 703:
        state.checked = View().ShowObjectives();
        return;
    case 704:
        state.checked = IsFullScreen();
        return;
    case 705:
        state.checked = View().ShowContours();
        return;
    case 709:
        state.checked = View().CompanyMarkings();
        return;
    case 710:
        state.checked = View().SpecialMarkersOnTop();
        return;
    default:
        break;
    }
    if (id >= kFirstViewItem && id < kFirstViewItem + kViewModeCount)
        state.checked = View().ViewMode() == static_cast<int>(id - kFirstViewItem);
    else if (id >= kFirstShadeItem && id <= kLastShadeItem)
        state.checked = View().CurrentShadeMode() == static_cast<int>(id) - Draw::kShadeCommandBase;
    else if (id >= kFirstHighlightItem && id <= kLastHighlightItem)
        state.checked = View().CurrentHighlightMode() == static_cast<int>(id - kFirstHighlightItem);
}

void DisplayMenu::CreateDialogs()
{
    AssaultMenu::CreateDialogs();
    m_orgDialog = std::make_unique<OrgDialog>(
        this, Engine(),
        std::make_unique<ClassCallbackk<DisplayMenu>>(this, &DisplayMenu::OnOrganisationChosen));
}

void DisplayMenu::DestroyDialogs()
{
    // Undoes CreateDialogs in reverse, so this layer's dialog goes before the base layer's.
    m_orgDialog.reset();
    AssaultMenu::DestroyDialogs();
}

// --- View modes and zoom ------------------------------------------------------------

int DisplayMenu::ZoomInMode(int mode)
{
    // Mode numbers do not follow the zoom order, so each step is looked up instead of counted;
    // mode 2 is the innermost and falls through to the default unchanged.
    switch (mode)
    {
    case 1:
        return 0;
    case 0:
        return 3;
    case 3:
        return 2;
    default:
        return mode;
    }
}

int DisplayMenu::ZoomOutMode(int mode)
{
    switch (mode)
    {
    case 2:
        return 3;
    case 3:
        return 0;
    case 0:
        return 1;
    default:
        return mode;
    }
}

void DisplayMenu::SetViewMode(int mode)
{
    // Painting still pending is finished before the mode changes.
    if (isCreated())
        UpdateWindow();
    if (mode < 0 || mode >= kViewModeCount)
        return;
    // Modes 2 and 3 are the 3D ones. Without them, zooming in from mode 0 asks for 3, returns here
    // and leaves the view at 0.
    if (mode >= 2 && !Has3DViews())
        return;
    View().SetViewMode(mode, IsAltDown());
}

void DisplayMenu::OnZoomIn()
{
    SetViewMode(ZoomInMode(View().ViewMode()));
}

void DisplayMenu::OnZoomOut()
{
    SetViewMode(ZoomOutMode(View().ViewMode()));
}

// --- Shading and highlighting -------------------------------------------------------

void DisplayMenu::OnShade(int mode)
{
    // The mode is read back after setting it, so the hexes to shade are worked out only for the
    // mode the view really holds.
    View().SetShadeMode(mode);
    switch (View().CurrentShadeMode())
    {
    case Draw::ShadeInRange:
        ShadeRangeOfSelection();
        break;
    case Draw::ShadeCommandRadius:
        ShadeCommandRadiusOfSelection();
        break;
    case Draw::ShadeReachable:
        ShadeReachableHexes();
        break;
    default:
        break;
    }
}

void DisplayMenu::OnHighlight(int mode)
{
    // These two modes work as toggles and depend on the selection or on command state, so they go
    // to their own handlers instead of being set directly.
    if (mode == ForcesDraw::HighlightOrganization)
    {
        OnHighlightOrganization();
        return;
    }
    if (mode == ForcesDraw::HighlightCommanded)
    {
        OnHighlightCommanded();
        return;
    }
    View().SetHighlightMode(mode);
    if (mode == ForcesDraw::HighlightTarget && View().CurrentHighlightMode() == ForcesDraw::HighlightTarget)
        HighlightTargetsOfSelection();
}

void DisplayMenu::OnHighlightOrganization()
{
    const Item* highlighted = View().HighlightedOrganization();
    if (!highlighted)
    {
        HighlightSelectedOrganization();
        return;
    }
    // Alt climbs to the formation above; without it the highlight goes.
    HighlightOrganization(IsAltDown() ? highlighted->Parent() : nullptr);
}

void DisplayMenu::OnHighlightCommanded()
{
    if (View().CurrentHighlightMode() == ForcesDraw::HighlightCommanded)
        View().SetHighlightMode(ForcesDraw::HighlightNone);
    else
        HighlightCommandedUnits();
}

// --- Organisation, Find and the jump map --------------------------------------------

void DisplayMenu::OnShowOrganization()
{
    if (!m_orgDialog)
        return;
    // Choices made while the dialog is open are already highlighted by OnOrganisationChosen; any
    // result but OK therefore has to clear the highlight again.
    if (m_orgDialog->doModal() == IDOK)
        HighlightOrganization(m_orgDialog->CurrentItem());
    else
        HighlightOrganization(nullptr);
}

void DisplayMenu::OnOrganisationChosen()
{
    // The pointer is still empty while CreateDialogs constructs the dialog, and reset() empties it
    // before deleting, so a callback at either moment is ignored.
    if (m_orgDialog)
        HighlightOrganization(m_orgDialog->CurrentItem());
}

void DisplayMenu::OnFindUnit()
{
    // Done before the dialog opens, so the old highlight is gone even when the search is
    // cancelled.
    View().SetHighlightMode(ForcesDraw::HighlightNone);
    FindDialog dialog(this, Engine());
    if (dialog.doModal() != IDOK)
        return;
    const Item* item = dialog.Result();
    if (!item)
    {
        HighlightOrganization(nullptr);
        MessageBoxX("Unable to find string in order-of-battle", "Find Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int side = SideOfNationality(item->Nationality());
    // Fog is tested before formations and units part ways, so neither kind is revealed; IsSide
    // keeps a nationality without a valid side from reaching the engine's query.
    if (IsSide(side) && Engine().IsAIFog(side))
    {
        HighlightOrganization(nullptr);
        MessageBoxX("Cannot attempt to find units under Extreme FOW", "Find FOW", MB_OK);
        return;
    }
    if (!item->IsUnit())
    {
        HighlightOrganization(item);
        return;
    }
    // Both start off the map, so a search that leaves them alone fails the Contains test below.
    int x = -1;
    int y = -1;
    const int position = Engine().FindCounter(item, x, y);
    if (position <= 0 || !Engine().Contains(x, y))
    {
        MessageBoxX("Unable to find selected unit on map", "Find Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Tested before selecting or scrolling, which would give away the hex of a hidden unit.
    if (!Engine().ShowsUnits(x, y))
    {
        MessageBoxX("Unit is not visible at this time", "Find FOW", MB_OK);
        return;
    }
    // The panel must show the hex before a counter in it is selected. FindCounter counts from 1
    // and the panel from 0, so position 3 selects index 2.
    View().SelectHex(x, y);
    View().ScrollToHex(x, y, false);
    Panel().ShowHex(x, y);
    Panel().SelectCounter(position - 1);
    ShowHotSpotCoordinates();
}

void DisplayMenu::OnJumpDialog()
{
    JumpDialog dialog("JumpDialog", this, &View());
    if (dialog.doModal() != IDOK)
        return;
    if (isCreated())
        UpdateWindow();
    View().JumpToPoint(dialog.ChosenPoint());
    SyncHexInfo();
}

// --- Next Stack -----------------------------------------------------------------------

void DisplayMenu::OnNextStack()
{
    if (!IsLocalControl())
    {
        ShowMessage("Cannot advance to next stack under Remote Control");
        return;
    }
    Control& engine = Engine();
    if (engine.IsAIFog(engine.Side()))
    {
        ShowMessage("Next Stack may not be used when FOW is in effect");
        return;
    }
    RefreshAfterChange();
    RedrawChangedHexes();
    // Kept because the search moves the engine's cursor; the hex it left is redrawn afterwards.
    const HexPos before = engine.UnitCursor();
    const bool withCounters = IsAltDown();
    HexPos hex;
    int position = -1;
    {
        // The wait cursor lives only in this block, so it has ended before the closing message box
        // can open.
        WaitCursor wait;
        const int mode = GetMoveFireMode();
        // Each call asks the engine for the next candidate. The loop ends at the first commanded
        // one, or when the engine returns a hex off the map because none is left. With Alt held
        // the candidates are single counters, otherwise whole hexes.
        for (;;)
        {
            bool found = false;
            engine.NextUnitHex(hex, mode, withCounters ? &position : nullptr, found);
            if (!engine.Contains(hex.x, hex.y))
                break;
            if (withCounters)
            {
                // The command check counts stack positions from 1.
                const int counted = position + 1;
                if (AreUnitsCommanded(&counted, 1, hex.x, hex.y))
                    break;
            }
            else if (IsHexCommanded(hex.x, hex.y))
                break;
        }
    }
    if (engine.Contains(before.x, before.y) && engine.UnitCursor() != before)
        RedrawAround(before.x, before.y);
    if (!engine.Contains(hex.x, hex.y))
    {
        MessageBoxX("All units have been considered", "Next Stack Dialog", MB_OK);
        return;
    }
    // position is filled in only when Alt was held; without it the value is still -1 and must not
    // be used.
    if (withCounters)
        ShowHexCounters(hex.x, hex.y, &position, 1, false);
    else
        JumpToHex(hex.x, hex.y, false);
}

// --- Window messages -------------------------------------------------------------------

int DisplayMenu::OnCreate()
{
    // The starting view is applied only once the base layer's creation has succeeded; -1 is passed
    // on to report the failure.
    if (AssaultMenu::OnCreate() == -1)
        return -1;
    SetViewMode(m_initialView);
    return 0;
}

void DisplayMenu::OnMouseWheel(unsigned flags, int delta, platform::Point screenPoint)
{
    if (!m_wheelZoom)
    {
        AssaultMenu::OnMouseWheel(flags, delta, screenPoint);
        return;
    }
    // Only the sign of delta counts: 240 zooms one step just as 120 does, and 0 does nothing. The
    // step is issued as a command, the same ids OnCommand handles.
    if (delta > 0)
        command(1500);
    else if (delta < 0)
        command(1501);
}
