// The unit commands in the window on the demo battle: the refusals under
// remote control and in a replay, the toggles' checks, the weapon load and
// timer dialogs, the support dialog's lines and button, the targeting
// dialog's arming and the move/fire mode it gives back, and the map's right
// click and drag.

#include "PlayWindowFixture.h"

#include "LoadDialog.h"
#include "MapStatus.h"
#include "SupportDialog.h"
#include "TargetingDialog.h"
#include "WeaponTimerDialog.h"

#include "Counter.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Random.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "window/InputClock.h"
#include "window/InputSimulator.h"
#include "window/WindowTypes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using platform::MouseAction;

class UnitsMenuTest : public PlayWindowFixture
{
protected:
    void OpenManual()
    {
        Open({0, 0});
        // Fire and moves play without waiting.
        window->command(1701);
    }

    Control& Engine() { return window->Engine(); }

    int SideAt(HexPos hex)
    {
        Control& e = Engine();
        if (!e.Contains(hex.x, hex.y) || e.StackAt(hex.x, hex.y).IsEmpty())
            return -1;
        return SideOfNationality(e.HexNationality(hex.x, hex.y));
    }

    // The hexes holding active units of the side, in map order.
    std::vector<HexPos> HexesOf(int side)
    {
        std::vector<HexPos> hexes;
        Control& e = Engine();
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
                if (SideAt({x, y}) == side && e.HexHasActiveUnit(x, y))
                    hexes.push_back({x, y});
        return hexes;
    }

    // The panel shows the hex with the counters (1-based) selected.
    void Select(HexPos hex, const std::vector<int>& positions)
    {
        window->SetHotSpot(hex.x, hex.y);
        std::vector<int> zeroBased;
        for (int p : positions)
            zeroBased.push_back(p - 1);
        window->Panel().SetSelection(zeroBased.data(), static_cast<int>(zeroBased.size()));
    }
    void SelectAll(HexPos hex)
    {
        std::vector<int> all;
        for (int p = 1; p <= Engine().StackAt(hex.x, hex.y).Count(); ++p)
            all.push_back(p);
        Select(hex, all);
    }

    // A hex of the side to move whose whole stack can step to an empty
    // neighbour, and that neighbour.
    bool FindStep(HexPos& from, HexPos& to)
    {
        Control& e = Engine();
        for (HexPos hex : HexesOf(e.Side()))
        {
            const Selection all = Selection::All(hex, e.StackAt(hex.x, hex.y).Count());
            for (int d = 0; d < 6; ++d)
            {
                const HexPos n = NeighbourHex(hex.x, hex.y, DirectionFromIndex(d));
                if (e.Contains(n.x, n.y) && e.StackAt(n.x, n.y).IsEmpty() && e.CanMoveUnits(n, all))
                {
                    from = hex;
                    to = n;
                    return true;
                }
            }
        }
        return false;
    }

    // The first counter of the side to move whose weapon has the name; its
    // hex and 1-based position.
    bool FindWeapon(const char* name, HexPos& hex, int& position)
    {
        Control& e = Engine();
        for (HexPos h : HexesOf(e.Side()))
        {
            int p = 1;
            for (const ListNode<Counter>* n = e.StackAt(h.x, h.y).First(); n; n = n->next, ++p)
            {
                const UnitItem* item = n->value.GetItem();
                if (n->value.IsWeapon() && item && item->GetWeaponType() && item->GetWeaponType()->name == name)
                {
                    hex = h;
                    position = p;
                    return true;
                }
            }
        }
        return false;
    }

    // A hex of the side to move whose stack can step (see FindStep), with
    // its reachable hexes shaded, and the first empty hex of them whose
    // traced path takes two steps, with the hex of the path's first step; a
    // fatal failure where there is none.
    void FindAPathOfTwoSteps(HexPos& from, HexPos& middle, HexPos& last)
    {
        HexPos to;
        ASSERT_TRUE(FindStep(from, to));
        SelectAll(from);
        window->ShadeReachableHexes();
        window->View().SetShadeMode(MapView::ShadeReachable);
        for (const ListNode<PathNode>* n = window->ReachableHexList().First(); n; n = n->next)
        {
            List<HexPos> path;
            const HexPos t(n->value.x, n->value.y);
            MinPath::TracePath(path, window->ReachableHexList(), from, t);
            if (path.Count() == 3 && Engine().StackAt(t.x, t.y).IsEmpty())
            {
                middle = path.FindNth(2)->value;
                last = t;
                return;
            }
        }
        FAIL() << "no hex two steps away is reachable";
    }

    // A copy of the first counter of the mover's enemy's first hex set down
    // in the hex, in plain view; false when that side has no unit on the map.
    bool PutEnemyInView(HexPos hex, int mover)
    {
        Control& e = Engine();
        const std::vector<HexPos> enemy = HexesOf(OtherSide(mover));
        if (enemy.empty())
            return false;
        Counter copy = e.StackAt(enemy.front().x, enemy.front().y).First()->value;
        copy.ClearStatus(Counter::Hidden);
        e.StackAt(hex.x, hex.y).Append(copy);
        return true;
    }
    Counter& CounterAt(HexPos hex, int position)
    {
        return Engine().StackAt(hex.x, hex.y).FindNth(position)->value;
    }

    // The 1-based position of the item's counter in the hex; 0 when absent.
    int PositionOf(HexPos hex, const UnitItem* item)
    {
        int p = 1;
        for (const ListNode<Counter>* n = Engine().StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
            if (n->value.GetItem() == item)
                return p;
        return 0;
    }
    // The first weapon of the hex with the name; 0 when there is none.
    int WeaponPosition(HexPos hex, const char* name)
    {
        int p = 1;
        for (const ListNode<Counter>* n = Engine().StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
        {
            const UnitItem* item = n->value.GetItem();
            if (n->value.IsWeapon() && item && item->GetWeaponType() && item->GetWeaponType()->name == name)
                return p;
        }
        return 0;
    }
    bool IsCarried(HexPos hex, const UnitItem* item)
    {
        const int p = PositionOf(hex, item);
        return p > 0 && Engine().IsCarried(hex.x, hex.y, Engine().StackAt(hex.x, hex.y).FindNth(p));
    }
    // The men of the side's teams and leaders on the map.
    int MenOf(int side)
    {
        int men = 0;
        Control& e = Engine();
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
                if (SideAt({x, y}) == side)
                    for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n; n = n->next)
                        if (n->value.GetItem() && n->value.GetItem()->HasMen())
                            men += n->value.Strength();
        return men;
    }

    // The map view's client point of a hex's centre, the hex brought into view.
    platform::Point PointOf(HexPos hex)
    {
        MapView& view = window->View();
        view.ScrollToHex(hex.x, hex.y, true);
        platform::processEvents();
        return {view.HexPixelX(hex.x, hex.y) - view.ScrollOriginX(), view.HexPixelY(hex.x, hex.y) - view.ScrollOriginY()};
    }
    void RightClick(HexPos hex, unsigned flags = 0)
    {
        const platform::Point p = PointOf(hex);
        platform::simulateMouse(window->View(), MouseAction::Press, p, platform::MK_RBUTTON, flags);
        platform::simulateMouse(window->View(), MouseAction::Release, p, platform::MK_RBUTTON, flags);
        platform::processEvents();
    }
    void Drag(HexPos from, HexPos to)
    {
        const platform::Point a = PointOf(from);
        MapView& view = window->View();
        platform::simulateMouse(view, MouseAction::Press, a, platform::MK_LBUTTON);
        const platform::Point b = {view.HexPixelX(to.x, to.y) - view.ScrollOriginX(),
                                   view.HexPixelY(to.x, to.y) - view.ScrollOriginY()};
        platform::simulateMouse(view, MouseAction::Move, b, platform::MK_LBUTTON);
        platform::simulateMouse(view, MouseAction::Release, b, platform::MK_LBUTTON);
        platform::processEvents();
    }
    void Key(unsigned key, bool down) { platform::simulateKey(*window, key, down); }

    std::string Status() { return window->StatusPaneText(); }
};

// --- Refusals ------------------------------------------------------------------------------

struct RemoteCase
{
    unsigned id;
    const char* text;
};

const RemoteCase kRemoteCases[] = {
    {301, "May not unload units under Remote Control"},
    {302, "May not load units under Remote Control"},
    {303, "Invalid command while under Remote Control"},
    {304, "Invalid command while under Remote Control"},
    {305, "Invalid command while under Remote Control"},
    {306, "May not select load under Remote Control"},
    {307, "May not Hold Fire under Remote Control"},
    {308, "May not make smoke under Remote Control"},
    {309, "May not toggle gas masks under Remote Control"},
    {310, "May not toggle timer under Remote Control"},
    {311, "May not remove units under Remote Control"},
    {312, "Invalid command while under Remote Control"},
    {401, "Invalid command while under Remote Control"},
    {402, "Invalid command while under Remote Control"},
    {403, "Invalid command while under Remote Control"},
};

TEST_F(UnitsMenuTest, EveryCommandIsRefusedAfterTheEmailHandOverAndInAReplay)
{
    OpenManual();
    const std::vector<HexPos> own = HexesOf(Engine().Side());
    ASSERT_FALSE(own.empty());
    const std::filesystem::path recording = m_logs / "recording.btx";
    std::ofstream(recording) << "x\n";
    for (const bool replay : {false, true})
    {
        SCOPED_TRACE(replay ? "replay" : "e-mail turn handed over");
        if (replay)
        {
            window->SetMode(ModemMenu::Normal);
            window->SetCompleted(false);
            ASSERT_TRUE(window->OpenReplayForTest(recording.string()));
        }
        else
        {
            window->SetMode(ModemMenu::Pbem);
            window->SetLocalSideForTest(Engine().Side());
            window->SetCompleted(true);
        }
        ASSERT_FALSE(window->IsLocalControl());
        for (const RemoteCase& c : kRemoteCases)
        {
            SCOPED_TRACE(c.id);
            SelectAll(own.front());
            window->SetModified(false);
            const std::string before = BattleText(Engine());
            window->ShowStatusText("");
            // An edition without the special charge has no item for it.
            if (window->IsRemovedByEdition(static_cast<int>(c.id)))
                window->OnCommand(c.id);
            else
                EXPECT_TRUE(window->command(c.id));
            EXPECT_EQ(Status(), c.text);
            EXPECT_EQ(BattleText(Engine()), before);
            EXPECT_FALSE(window->IsModified());
        }
        // A step and a drag are refused the same way.
        window->StepToHex(own.front().x, own.front().y + 1);
        EXPECT_EQ(Status(), "Cannot move units while under Remote Control");
        window->DragMoveTo(own.front().x, own.front().y + 1);
        EXPECT_EQ(Status(), "Cannot move units while under Remote Control");
        if (replay)
            window->CloseReplayForTest();
    }
}

struct ToggleCase
{
    unsigned id;
    const char* empty;
    const char* otherSide;
};

TEST_F(UnitsMenuTest, TheTogglesRefuseAnEmptySelectionAndTheOtherSidesUnits)
{
    OpenManual();
    const ToggleCase cases[] = {
        {306, "No units have been selected to select load", "May not select load of other side"},
        {307, "No units have been selected to Hold Fire", "May not Hold Fire of other side"},
        {308, "No units have been selected to make smoke", "May not make smoke with units of other side"},
        {309, "No units have been selected to toggle gas masks",
         "May not toggle gas masks with units of other side"},
        {310, "No units have been selected to toggle timer", "May not toggle timer of other side"},
    };
    const std::vector<HexPos> own = HexesOf(Engine().Side());
    const std::vector<HexPos> enemy = HexesOf(OtherSide(Engine().Side()));
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(enemy.empty());
    for (const ToggleCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        const std::string before = BattleText(Engine());
        Select(own.front(), {});
        window->command(c.id);
        EXPECT_EQ(Status(), c.empty);
        SelectAll(enemy.front());
        window->command(c.id);
        EXPECT_EQ(Status(), c.otherSide);
        EXPECT_EQ(BattleText(Engine()), before);
        EXPECT_FALSE(window->IsModified());
    }
}

TEST_F(UnitsMenuTest, NoCommandRunsWhileAPlaybackIsBusy)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    SelectAll(from);
    const std::string before = BattleText(Engine());
    window->WhileBusy(
        [&]
        {
            EXPECT_FALSE(window->commandState(303).enabled);
            window->OnCommand(303);
            window->StepToHex(to.x, to.y);
            // Nor do the map's drag, fire and assault.
            window->DragMoveTo(to.x, to.y);
            window->View().SetTarget(to.x, to.y);
            window->FireAtHex();
            window->Assault();
        });
    EXPECT_EQ(BattleText(Engine()), before);
    EXPECT_TRUE(window->commandState(303).enabled);
}

// --- Toggles and their dialogs ------------------------------------------------------------

TEST_F(UnitsMenuTest, HoldFireTogglesASelectedWeaponBothWays)
{
    OpenManual();
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light Mortar", hex, position));
    Select(hex, {position});
    ASSERT_TRUE(window->command(307));
    EXPECT_TRUE(CounterAt(hex, position).HasStatus(Counter::HoldFire));
    EXPECT_TRUE(window->IsModified());
    // The selection stays for the next command.
    EXPECT_TRUE(window->Panel().IsSelected(position - 1));
    window->command(307);
    EXPECT_FALSE(CounterAt(hex, position).HasStatus(Counter::HoldFire));
}

TEST_F(UnitsMenuTest, TheWeaponLoadMarksTheBattleModifiedEvenWhenCancelled)
{
    OpenManual();
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light Mortar", hex, position));
    const int load = CounterAt(hex, position).LoadIndex();
    Select(hex, {position});
    prompts->expectDialog(LoadDialog::kTemplate, platform::DialogScript().cancel());
    window->command(306);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(CounterAt(hex, position).LoadIndex(), load);
    EXPECT_TRUE(window->IsModified());

    // The list shows every load, the current one selected; OK takes the one
    // chosen.
    std::vector<std::string> lines;
    prompts->expectDialog(LoadDialog::kTemplate,
                          platform::DialogScript()
                              .run(
                                  [&](platform::Dialog& d)
                                  {
                                      platform::ListBox list;
                                      list.attach(d, LoadDialog::kList);
                                      for (int i = 0; i < list.getCount(); ++i)
                                          lines.push_back(list.getText(i));
                                      EXPECT_EQ(list.getCurSel(), load);
                                  })
                              .select(LoadDialog::kList, 1)
                              .ok());
    window->command(306);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Mortar Bomb 60 HE", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("Mortar Bomb 60 Smoke"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" (Smoke)"), std::string::npos) << lines[1];
    EXPECT_EQ(CounterAt(hex, position).LoadIndex(), 1);

    // No line selected on OK keeps the load.
    prompts->expectDialog(LoadDialog::kTemplate, platform::DialogScript()
                                                     .run(
                                                         [](platform::Dialog& d)
                                                         {
                                                             platform::ListBox list;
                                                             list.attach(d, LoadDialog::kList);
                                                             list.setCurSel(-1);
                                                         })
                                                     .ok());
    window->command(306);
    EXPECT_EQ(CounterAt(hex, position).LoadIndex(), 1);
}

TEST_F(UnitsMenuTest, ALoadLineNamesItsKindAndMarksWhatTheSideCannotFire)
{
    LoadType smoke;
    smoke.name = "Shell";
    smoke.flags = LoadType::Smoke | LoadType::IndirectFire;
    EXPECT_EQ(LoadDialog::EntryText(smoke, 1, 1, 1, false, false), "Shell (Smoke) (Indirect Fire)");
    EXPECT_EQ(LoadDialog::EntryText(smoke, 0, 1, 1, false, false), "X Shell (Smoke) (Indirect Fire)");
    LoadType flare;
    flare.name = "Flare";
    flare.flags = LoadType::Smoke | LoadType::Illumination | LoadType::Chemical | LoadType::VehicleTargetsOnly;
    EXPECT_EQ(LoadDialog::EntryText(flare, 1, 1, 1, false, false), "Flare (Smoke/Illum) (Chemical) (Vehicle Only)");
    EXPECT_EQ(LoadDialog::EntryText(flare, 1, 0, 1, false, false),
              "X Flare (Smoke/Illum) (Chemical) (Vehicle Only)");
    // Targeting: no indirect fire is marked unless the mission flies.
    EXPECT_EQ(LoadDialog::EntryText(flare, 1, 1, 1, true, false), "X Flare (Smoke/Illum) (Chemical)");
    EXPECT_EQ(LoadDialog::EntryText(flare, 1, 1, 1, true, true), "Flare (Smoke/Illum) (Chemical)");
}

TEST_F(UnitsMenuTest, TheTimerDialogStartsAtOneAndReadsBadInputAsZero)
{
    Open({0, 0});
    struct Case
    {
        const char* typed;
        int turns;
    };
    const Case cases[] = {{nullptr, 1}, {"3", 3}, {"-4", 0}, {"abc", 0}, {"  7 turns", 7}, {"", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed ? c.typed : "(as shown)");
        std::string shown;
        platform::DialogScript script;
        script.run(
            [&](platform::Dialog& d)
            {
                platform::Edit edit;
                edit.attach(d, WeaponTimerDialog::kTurnsId);
                shown = edit.text();
            });
        if (c.typed)
            script.type(WeaponTimerDialog::kTurnsId, c.typed);
        prompts->expectDialog(WeaponTimerDialog::kTemplate, script.ok());
        WeaponTimerDialog dialog(window.get());
        EXPECT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(shown, "1");
        EXPECT_EQ(dialog.Turns(), c.turns);
    }
}

// --- Support ------------------------------------------------------------------------------

TEST_F(UnitsMenuTest, TheSupportLinesStatusAndButtonFollowTheEntrysTurn)
{
    Open({0, 0});
    Control& e = Engine();
    const int turn = e.TurnNumber();
    struct Case
    {
        const char* what;
        int callState;
        int callsLeft;
        const char* status;
        SupportDialog::Action action;
        bool enabled;
    };
    const Case cases[] = {
        {"called for a later turn", turn + 2, 1, "CALLED", SupportDialog::Action::Cancel, true},
        {"due now", turn, 2, "AVAILABLE", SupportDialog::Action::Target, true},
        {"due now, none left", turn, 0, "", SupportDialog::Action::Call, false},
        {"random", 0, 3, "RANDOM", SupportDialog::Action::Call, false},
        {"cancelled", -1, 1, "", SupportDialog::Action::Call, true},
        {"nothing left", -1, 0, "", SupportDialog::Action::Call, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SupportEntry entry;
        entry.callState = c.callState;
        entry.callsLeft = c.callsLeft;
        EXPECT_STREQ(SupportDialog::Status(e, entry), c.status);
        bool enabled = !c.enabled;
        EXPECT_EQ(SupportDialog::ButtonAction(e, entry, enabled), c.action);
        EXPECT_EQ(enabled, c.enabled);
    }
}

TEST_F(UnitsMenuTest, TheSupportDialogTakesADueMissionForTargeting)
{
    Open({0, 0});
    Control& e = Engine();
    // A mission of the side to move, due now.
    UnitItem* unit = nullptr;
    for (ListNode<SupportEntry>* n = e.Support().First(); n && !unit; n = n->next)
        if (n->value.unit && SideOfNationality(n->value.unit->Nationality()) == e.Side())
            unit = n->value.unit;
    if (!unit)
    {
        const std::vector<HexPos> own = HexesOf(e.Side());
        ASSERT_FALSE(own.empty());
        unit = e.StackAt(own.front().x, own.front().y).First()->value.GetItem();
    }
    e.Support().Clear();
    SupportEntry entry;
    entry.unit = unit;
    entry.shots = 3;
    entry.delayFrom = 1;
    entry.delayTo = 2;
    entry.callsLeft = 2;
    entry.callState = e.TurnNumber();
    e.Support().Append(entry);

    std::vector<std::string> lines;
    std::string button;
    prompts->expectDialog(SupportDialog::kTemplate,
                          platform::DialogScript()
                              .select(SupportDialog::kList, 0)
                              .run(
                                  [&](platform::Dialog& d)
                                  {
                                      lines = static_cast<SupportDialog&>(d).Lines();
                                      platform::Button b;
                                      b.attach(d, SupportDialog::kButton);
                                      button = b.text();
                                  })
                              .click(SupportDialog::kButton));
    SupportDialog dialog(window.get(), e);
    EXPECT_EQ(dialog.doModal(), IDOK);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(NationalityName(unit->Nationality()).c_str()) + " (x3) " + unit->Name().c_str() +
                            ", Min Delay = 1, Max Delay = 2, Missions = 2, AVAILABLE");
    EXPECT_EQ(button, "Target");
    EXPECT_EQ(dialog.ChosenItem(), unit);
    EXPECT_EQ(dialog.ChosenShots(), 3);
    EXPECT_EQ(e.Support().First()->value.callsLeft, 1);
}

// --- Targeting -----------------------------------------------------------------------------

TEST_F(UnitsMenuTest, GroundPicturesAreReadFromTheirCellsOnThe120PixelGrid)
{
    using T = TargetingDialog;
    EXPECT_EQ(T::PictureSource(T::Sheet::Vehicles, 5), platform::rectOfSize(260, 120, 260, 120));
    EXPECT_EQ(T::PictureSource(T::Sheet::Guns, 5), platform::rectOfSize(260, 240, 260, 120));
    EXPECT_EQ(T::PictureSource(T::Sheet::Aircraft, 3), platform::rectOfSize(260, 120, 260, 120));
    EXPECT_EQ(T::PictureSource(T::Sheet::HeavyWeapons, 4), platform::rectOfSize(179, 110, 179, 110));
    EXPECT_EQ(T::BackgroundTile(5), platform::rectOfSize(260, 240, 260, 120));
    EXPECT_EQ(T::TileIndex(HexPos(3, 4), 11), 0);
    EXPECT_EQ(T::TileIndex(HexPos(0, 0), 5), 5);
    // Wind direction 2 (DnR) is symbol 20: column 8 of row 1.
    EXPECT_EQ(T::WindArrowSource(2), platform::rectOfSize(512, 64, 64, 64));
}

TEST_F(UnitsMenuTest, EveryDisarmingGivesBackTheModeFoundAtTheFirstArming)
{
    OpenManual();
    const std::vector<HexPos> own = HexesOf(Engine().Side());
    ASSERT_FALSE(own.empty());
    const HexPos caller = own.front();
    UnitItem* unit = Engine().StackAt(caller.x, caller.y).First()->value.GetItem();
    ASSERT_EQ(window->GetMoveFireMode(), 1);
    ASSERT_NE(window->Targeting(), nullptr);

    // Armed, then the phase advance hides it: back to move mode.
    window->ArmTargeting(unit, 2, caller);
    EXPECT_TRUE(window->IsTargetingArmed());
    EXPECT_EQ(window->GetMoveFireMode(), 0);
    EXPECT_TRUE(window->Targeting()->isVisible());
    window->PreAdvanceForTest();
    EXPECT_FALSE(window->IsTargetingArmed());
    EXPECT_FALSE(window->Targeting()->isVisible());
    EXPECT_EQ(window->GetMoveFireMode(), 1);

    // Armed twice, then cancelled: still the mode before the first arming.
    window->ArmTargeting(unit, 2, caller);
    window->ArmTargeting(unit, 1, caller);
    EXPECT_EQ(window->Targeting()->Shots(), 1);
    window->Targeting()->OnCancel();
    EXPECT_FALSE(window->IsTargetingArmed());
    EXPECT_EQ(window->GetMoveFireMode(), 1);
    EXPECT_EQ(window->Targeting()->Caller(), HexPos(-1, -1));

    // Arming in fire mode gives fire mode back.
    window->command(1705);
    ASSERT_EQ(window->GetMoveFireMode(), 0);
    window->ArmTargeting(unit, 1, caller);
    window->HidePopups();
    EXPECT_EQ(window->GetMoveFireMode(), 0);
}

TEST_F(UnitsMenuTest, TheArmedDialogListsTheMissionsWeaponsAndLoads)
{
    OpenManual();
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light Mortar", hex, position));
    const UnitItem* mortar = CounterAt(hex, position).GetItem();
    window->ArmTargeting(mortar, 2, hex);
    TargetingDialog& dialog = *window->Targeting();
    EXPECT_EQ(dialog.WeaponLines(), std::vector<std::string>{"Light Mortar"});
    ASSERT_EQ(dialog.LoadLines().size(), 2u);
    EXPECT_EQ(dialog.LoadIndex(), 0);
    EXPECT_EQ(dialog.Kind(), TargetingDialog::PictureKind::Heavy);
    const int side = SideOfNationality(mortar->Nationality());
    EXPECT_EQ(dialog.BackgroundFor(),
              side == 1 ? TargetingDialog::Background::Firebase1 : TargetingDialog::Background::Firebase0);
    // The window's picture area paints without a fault.
    dialog.Invalidate();
    dialog.UpdateWindow();
    window->DisarmTargeting();
}

// --- The map ---------------------------------------------------------------------------------

TEST_F(UnitsMenuTest, ARightClickOnAnEmptyNeighbourStepsTheSelectionThere)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const int count = Engine().StackAt(from.x, from.y).Count();
    SelectAll(from);
    RightClick(to);
    EXPECT_EQ(Engine().StackAt(to.x, to.y).Count(), count);
    EXPECT_TRUE(Engine().StackAt(from.x, from.y).IsEmpty());
    EXPECT_EQ(window->View().HotSpot(), to);
    EXPECT_TRUE(window->IsModified());
    // The moved counters stay selected at their new hex.
    EXPECT_EQ(static_cast<int>(window->Panel().GetSelectedPositions().size()), count);
}

TEST_F(UnitsMenuTest, CtrlTurnsTheRightClicksMoveIntoFireAndBack)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    SelectAll(from);
    // Move mode with Ctrl: fire, which leaves the units where they are.
    Key(platform::VK_CONTROL, true);
    ASSERT_EQ(window->GetMoveFireMode(), 0);
    RightClick(to, platform::MK_CONTROL);
    Key(platform::VK_CONTROL, false);
    EXPECT_FALSE(Engine().StackAt(from.x, from.y).IsEmpty());
    EXPECT_TRUE(Engine().StackAt(to.x, to.y).IsEmpty());

    // Fire mode with Ctrl: a step.
    window->command(1705);
    SelectAll(from);
    Key(platform::VK_CONTROL, true);
    RightClick(to, platform::MK_CONTROL);
    Key(platform::VK_CONTROL, false);
    EXPECT_FALSE(Engine().StackAt(to.x, to.y).IsEmpty());
}

TEST_F(UnitsMenuTest, UnderRemoteControlTheMapRefusesEveryAction)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    window->SetMode(ModemMenu::Pbem);
    window->SetLocalSideForTest(OtherSide(Engine().Side()));
    const std::string before = BattleText(Engine());
    SelectAll(from);
    RightClick(to);
    EXPECT_EQ(Status(), "Invalid command while under Remote Control");
    window->ShowStatusText("");
    SelectAll(from);
    Drag(from, to);
    EXPECT_EQ(Status(), "Invalid command while under Remote Control");
    EXPECT_EQ(BattleText(Engine()), before);
}

TEST_F(UnitsMenuTest, ADragWithNothingSelectedOnlyMovesTheHotSpot)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const std::string before = BattleText(Engine());
    for (const bool fireMode : {false, true})
    {
        SCOPED_TRACE(fireMode ? "fire mode" : "move mode");
        if (fireMode)
            window->command(1705);
        Select(from, {});
        Drag(from, to);
        EXPECT_EQ(window->View().HotSpot(), to);
        EXPECT_EQ(BattleText(Engine()), before);
        EXPECT_FALSE(window->IsModified());
    }
}

TEST_F(UnitsMenuTest, TheCoordinatesPaneFollowsTheHotSpotNotThePointer)
{
    OpenManual();
    HexPos a, b;
    ASSERT_TRUE(FindStep(a, b));
    auto coordinates = [](HexPos hex)
    {
        char text[32];
        std::snprintf(text, sizeof text, "(%d, %d)", hex.x, hex.y);
        return std::string(text);
    };
    auto pane = [&] { return window->StatusBar().PaneText(1); };
    // The hot spot somewhere else first, as the start-up leaves it.
    window->SetHotSpot(b.x, b.y);
    ASSERT_EQ(pane(), coordinates(b));

    // A left click on the map moves the hot spot: the pane shows its hex.
    const platform::Point pa = PointOf(a);
    platform::simulateMouse(window->View(), MouseAction::Press, pa, platform::MK_LBUTTON);
    platform::simulateMouse(window->View(), MouseAction::Release, pa, platform::MK_LBUTTON);
    platform::processEvents();
    ASSERT_EQ(window->View().HotSpot(), a);
    EXPECT_EQ(pane(), coordinates(a));

    // Pointing at another hex and right-clicking it (nothing selected: the
    // step is refused) leave the hot spot, and the pane, where they were.
    window->Panel().SetSelection(nullptr, 0);
    MapView& view = window->View();
    const platform::Point pb = {view.HexPixelX(b.x, b.y) - view.ScrollOriginX(),
                                view.HexPixelY(b.x, b.y) - view.ScrollOriginY()};
    platform::simulateMouse(view, MouseAction::Move, pb, 0);
    platform::processEvents();
    EXPECT_EQ(pane(), coordinates(a));
    RightClick(b);
    EXPECT_EQ(window->View().HotSpot(), a);
    EXPECT_EQ(pane(), coordinates(a));

    // The jump dialog's way: the view selects the hex, the panel follows.
    window->View().JumpToPoint({view.HexPixelX(b.x, b.y), view.HexPixelY(b.x, b.y)});
    window->SyncHexInfo();
    EXPECT_EQ(pane(), coordinates(b));
}

TEST_F(UnitsMenuTest, AMapClickMadeWhileAPlaybackScrolledTheViewIsRefusedWhenItArrives)
{
    // The player clicks a hex while a playback runs; the playback scrolls
    // the view, and the click reaches the map only when it is over, at a
    // point that now shows another hex.
    OpenManual();
    HexPos aimed, other;
    ASSERT_TRUE(FindStep(aimed, other));
    MapView& view = window->View();
    window->SetHotSpot(other.x, other.y);
    const platform::Point p = PointOf(aimed);
    const std::uint64_t made = platform::inputClockNow();
    window->WhileBusy(
        [&]
        {
            clock->advance(30);
            // The corner of the map farthest from the aimed hex.
            const int x = aimed.x < Engine().Width() / 2 ? Engine().Width() - 1 : 0;
            const int y = aimed.y < Engine().Height() / 2 ? Engine().Height() - 1 : 0;
            view.ScrollToHex(x, y, true);
        });
    ASSERT_NE(view.HexAtClientPoint(p), aimed) << "the playback did not scroll the view";
    for (const MouseAction action : {MouseAction::Press, MouseAction::Release})
        platform::simulateMouseMadeAt(view, action, p, platform::MK_LBUTTON, made);
    platform::processEvents();
    EXPECT_EQ(view.HotSpot(), other);
    EXPECT_EQ(window->Panel().HexX(), other.x);
    EXPECT_EQ(window->Panel().HexY(), other.y);

    // A click made after the playback acts on the hex it is made on.
    clock->advance(1);
    const HexPos now = view.HexAtClientPoint(p);
    platform::simulateMouse(view, MouseAction::Press, p, platform::MK_LBUTTON);
    platform::simulateMouse(view, MouseAction::Release, p, platform::MK_LBUTTON);
    platform::processEvents();
    EXPECT_EQ(view.HotSpot(), now);
}

TEST_F(UnitsMenuTest, ADragMovesTheSelectionAlongAPathAndRefreshesThePanelOnce)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const Selection all = Selection::All(from, e.StackAt(from.x, from.y).Count());
    // A target two steps away that the path search reaches.
    std::optional<HexPos> target;
    for (int d = 0; d < 6 && !target; ++d)
    {
        const HexPos t = NeighbourHex(to.x, to.y, DirectionFromIndex(d));
        if (!e.Contains(t.x, t.y) || HexDistance(from.x, from.y, t.x, t.y) != 2 || !e.StackAt(t.x, t.y).IsEmpty())
            continue;
        List<HexPos> path;
        if (e.FindPath(from, t, all, path) == 0)
            target = t;
    }
    ASSERT_TRUE(target.has_value());
    SelectAll(from);
    Drag(from, *target);
    // The units went at least one step along the path and the hot spot
    // followed them.
    EXPECT_TRUE(e.StackAt(from.x, from.y).IsEmpty());
    EXPECT_NE(window->View().HotSpot(), from);
    EXPECT_TRUE(window->IsModified());
}

TEST_F(UnitsMenuTest, AnAssaultGoesOnlyToAnAdjacentHexWithAnActiveEnemy)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    // An enemy counter set down next to the hot spot.
    const std::vector<HexPos> enemy = HexesOf(OtherSide(e.Side()));
    ASSERT_FALSE(enemy.empty());
    EXPECT_FALSE(window->IsAdjacentEnemy(from, to)) << "an empty hex is no side";
    Counter moved = e.StackAt(enemy.front().x, enemy.front().y).First()->value;
    e.StackAt(to.x, to.y).Append(moved);
    EXPECT_TRUE(window->IsAdjacentEnemy(from, to));
    EXPECT_FALSE(window->IsAdjacentEnemy(to, to));
    EXPECT_FALSE(window->IsAdjacentEnemy(from, from));
    const HexPos far = enemy.front();
    if (HexDistance(from.x, from.y, far.x, far.y) > 1)
    {
        EXPECT_FALSE(window->IsAdjacentEnemy(from, far));
    }
}

TEST_F(UnitsMenuTest, AnAssaultWithNothingSelectedShowsTheAssaultLayersTextAndChangesNothing)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const std::vector<HexPos> enemy = HexesOf(OtherSide(e.Side()));
    ASSERT_FALSE(enemy.empty());
    Select(from, {});
    window->View().SetTarget(enemy.front().x, enemy.front().y);
    const std::string before = BattleText(e);
    // The refusal the engine gives for no attackers.
    const std::string expected = e.AssaultText(Selection(from), enemy.front()).c_str();
    ASSERT_FALSE(expected.empty());
    window->Assault();
    EXPECT_EQ(Status(), expected);
    EXPECT_EQ(BattleText(e), before);
    EXPECT_FALSE(window->IsModified());
}

// --- More commands -----------------------------------------------------------------------------

TEST_F(UnitsMenuTest, TurningTurnsTheSelectionAndKeepsItSelected)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    Select(from, {1});
    const Direction facing = CounterAt(from, 1).Facing();
    ASSERT_TRUE(window->command(303));
    EXPECT_EQ(CounterAt(from, 1).Facing(), facing.Clockwise());
    EXPECT_TRUE(window->IsModified());
    EXPECT_TRUE(window->Panel().IsSelected(0));
    window->command(304);
    EXPECT_EQ(CounterAt(from, 1).Facing(), facing);
}

TEST_F(UnitsMenuTest, RemovalAsksFirstAndNoKeepsTheUnits)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const int count = Engine().StackAt(from.x, from.y).Count();
    SelectAll(from);
    const std::string before = BattleText(Engine());
    prompts->expectMessageBox("OK to remove selected units from map?", IDNO, "Remove Dialog");
    window->command(311);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(BattleText(Engine()), before);
    EXPECT_FALSE(window->IsModified());
    // Yes away from an exit hex: the engine's refusal, nothing removed.
    SelectAll(from);
    prompts->expectMessageBox("OK to remove selected units from map?", IDYES, "Remove Dialog");
    window->command(311);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(Status(), "Units are not on a valid exit hex");
    EXPECT_EQ(Engine().StackAt(from.x, from.y).Count(), count);
    EXPECT_FALSE(window->IsModified());
}

TEST_F(UnitsMenuTest, UndoPutsAStepBackButNotUnderFogOrInNetworkPlay)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const int count = e.StackAt(from.x, from.y).Count();
    SelectAll(from);
    window->StepToHex(to.x, to.y);
    ASSERT_EQ(e.StackAt(to.x, to.y).Count(), count);

    // The refusals change nothing.
    const std::string moved = BattleText(e);
    window->SetMode(ModemMenu::Host);
    window->SetLocalSideForTest(e.Side());
    window->command(312);
    EXPECT_EQ(Status(), "No movement undo when using modems");
    window->SetMode(ModemMenu::Normal);
    e.SetAIControl(OtherSide(e.Side()), true);
    window->command(312);
    EXPECT_EQ(Status(), "No movement undo when FOW is in effect");
    e.SetManual(OtherSide(e.Side()));
    EXPECT_EQ(BattleText(e), moved);

    window->command(312);
    EXPECT_EQ(e.StackAt(from.x, from.y).Count(), count);
    EXPECT_TRUE(e.StackAt(to.x, to.y).IsEmpty());
}

TEST_F(UnitsMenuTest, AColumnStepWithAltMovesTheColumnsHead)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    SelectAll(from);
    Key(platform::VK_MENU, true);
    EXPECT_TRUE(window->IsAltDown());
    RightClick(to);
    Key(platform::VK_MENU, false);
    EXPECT_FALSE(window->IsAltDown());
    // The column's first unit went; a stack of more than one unit leaves
    // the rest behind unless they followed.
    EXPECT_FALSE(e.StackAt(to.x, to.y).IsEmpty());
    EXPECT_TRUE(window->IsModified());
}

TEST_F(UnitsMenuTest, SupportWithNothingSelectedLooksForACallerFromTheHotSpot)
{
    OpenManual();
    Control& e = Engine();
    // An empty hex as the hot spot, nothing selected.
    HexPos empty(-1, -1);
    for (int x = 0; x < e.Width() && !empty.IsSet(); ++x)
        for (int y = 0; y < e.Height() && !empty.IsSet(); ++y)
            if (e.StackAt(x, y).IsEmpty())
                empty = HexPos(x, y);
    ASSERT_TRUE(empty.IsSet());
    HexPos start = empty;
    Selection caller;
    const bool found = e.FindSupportCaller(start, caller);
    Select(empty, {});
    if (!found)
    {
        window->command(402);
        EXPECT_EQ(window->View().HotSpot(), empty);
        EXPECT_FALSE(Status().empty());
        return;
    }
    prompts->expectDialog(SupportDialog::kTemplate, platform::DialogScript().ok());
    window->command(402);
    EXPECT_EQ(prompts->unanswered(), 0);
    // The caller's hex is shown with the caller selected, and the call spent
    // its share of movement.
    EXPECT_EQ(window->View().HotSpot(), start);
    ASSERT_FALSE(caller.IsEmpty());
    EXPECT_TRUE(window->Panel().IsSelected(caller[0] - 1));
    EXPECT_TRUE(window->IsModified());
    EXPECT_FALSE(window->IsTargetingArmed());
}

TEST_F(UnitsMenuTest, AHumanTurnOnTheDemoBattleThenTheOpponentsTurn)
{
    // Side 1 plays automatically; the test plays side 0.
    Open({0, 1});
    window->command(1701);
    Control& e = Engine();
    // The demo battle opens with side 0 to move: a squad with a light
    // machine gun at 13,16, a company's leaders and squad at 15,13 two hexes
    // from the bridge engineers at 18,14, the major with a field radio at
    // 7,14, a captain at 14,20, a machine-gun team at 16,12.
    ASSERT_EQ(e.Side(), 0);
    const HexPos squad(13, 16), company(15, 13), besideBridge(17, 14), bridge(18, 14), major(7, 14), captain(14, 20),
        gunners(16, 12);
    ASSERT_EQ(SideAt(bridge), 1);
    ASSERT_TRUE(e.StackAt(besideBridge.x, besideBridge.y).IsEmpty());

    // Select the squad's machine gun and drop it, then load it again.
    const int gun = WeaponPosition(squad, "Light MG");
    ASSERT_GT(gun, 0);
    const UnitItem* mg = CounterAt(squad, gun).GetItem();
    const UnitItem* men = CounterAt(squad, 1).GetItem();
    ASSERT_TRUE(IsCarried(squad, mg));
    Select(squad, {gun});
    window->command(301);
    EXPECT_FALSE(IsCarried(squad, mg)) << Status();
    Select(squad, {PositionOf(squad, men), PositionOf(squad, mg)});
    window->command(302);
    EXPECT_TRUE(IsCarried(squad, mg)) << Status();
    // Turn the squad.
    SelectAll(squad);
    const Direction facing = CounterAt(squad, PositionOf(squad, men)).Facing();
    window->command(303);
    EXPECT_NE(CounterAt(squad, PositionOf(squad, men)).Facing(), facing) << Status();

    // Move the company along a path next to the bridge.
    const int companySize = e.StackAt(company.x, company.y).Count();
    std::vector<const UnitItem*> companyItems;
    for (const ListNode<Counter>* n = e.StackAt(company.x, company.y).First(); n; n = n->next)
        companyItems.push_back(n->value.GetItem());
    SelectAll(company);
    Drag(company, besideBridge);
    for (const UnitItem* item : companyItems)
        ASSERT_GT(PositionOf(besideBridge, item), 0) << item->Name().c_str() << ": " << Status();
    EXPECT_TRUE(e.StackAt(company.x, company.y).IsEmpty());

    // Hold fire and the weapon load of a mortar.
    HexPos mortar;
    int position = 0;
    if (FindWeapon("Light Mortar", mortar, position))
    {
        Select(mortar, {position});
        window->command(307);
        prompts->expectDialog(LoadDialog::kTemplate, platform::DialogScript().select(LoadDialog::kList, 0).ok());
        window->command(306);
        window->command(307);
    }
    // Fire at the nearest enemy hex in fire mode, then back to move mode.
    const std::vector<HexPos> enemy = HexesOf(1);
    ASSERT_FALSE(enemy.empty());
    HexPos nearest = enemy.front();
    for (HexPos h : enemy)
        if (HexDistance(gunners.x, gunners.y, h.x, h.y) < HexDistance(gunners.x, gunners.y, nearest.x, nearest.y))
            nearest = h;
    window->command(1705);
    SelectAll(gunners);
    const std::string beforeFire = BattleText(e);
    RightClick(nearest);
    // Either the fire was resolved (the battle changed) or it was refused
    // with its reason in the status bar.
    EXPECT_TRUE(BattleText(e) != beforeFire || !Status().empty());
    window->command(1705);

    // The major calls the howitzers: the dialog's Call gives the mission a
    // turn of arrival within its delays.
    SupportEntry* howitzers = nullptr;
    for (ListNode<SupportEntry>* n = e.Support().First(); n && !howitzers; n = n->next)
        if (n->value.unit && SideOfNationality(n->value.unit->Nationality()) == 0)
            howitzers = &n->value;
    ASSERT_NE(howitzers, nullptr);
    ASSERT_EQ(howitzers->callState, -1) << "not yet called";
    prompts->expectDialog(SupportDialog::kTemplate, platform::DialogScript()
                                                        .select(SupportDialog::kList, 0)
                                                        .click(SupportDialog::kButton)
                                                        .ok());
    Select(major, {1});
    window->command(402);
    EXPECT_EQ(prompts->unanswered(), 0) << Status();
    EXPECT_GE(howitzers->callState, e.TurnNumber() + howitzers->delayFrom);
    EXPECT_LE(howitzers->callState, e.TurnNumber() + howitzers->delayTo);
    EXPECT_FALSE(window->IsTargetingArmed());

    // Rally at the captain's hex.
    SelectAll(captain);
    window->command(401);
    EXPECT_TRUE(window->IsModified());

    // The company assaults the bridge: a right click on the adjacent enemy.
    // The result over the hex is the men each side lost ("X" when the attack
    // did not go in); the map shows the same.
    const int ownMen = MenOf(0);
    const int enemyMen = MenOf(1);
    SelectAll(besideBridge);
    ASSERT_TRUE(window->IsAdjacentEnemy(besideBridge, bridge));
    RightClick(bridge);
    const std::string result = window->View().HexMessageText().c_str();
    EXPECT_EQ(window->View().HexMessageHex(), bridge);
    int attackersLost = -1;
    int defendersLost = -1;
    if (result == "X")
    {
        EXPECT_EQ(MenOf(0), ownMen);
        EXPECT_EQ(MenOf(1), enemyMen);
    }
    else
    {
        ASSERT_EQ(std::sscanf(result.c_str(), "%d/%d", &attackersLost, &defendersLost), 2) << result;
        EXPECT_GE(ownMen - MenOf(0), attackersLost);
        EXPECT_GE(enemyMen - MenOf(1), defendersLost);
    }
    // Attackers that took the bridge left the hex they assaulted from.
    if (SideAt(bridge) == 0)
    {
        EXPECT_LT(e.StackAt(besideBridge.x, besideBridge.y).Count(), companySize);
    }

    // Next: the opponent's phase plays on the map until the turn comes back.
    // The turn banner and the command report of the next own phase are
    // answered as they come.
    std::vector<std::string> unexpected;
    prompts.reset();
    prompts = std::make_unique<platform::ScriptedPrompts>([&](const std::string& m) { unexpected.push_back(m); });
    if (!e.ArrivedList(-1).IsEmpty())
        prompts->expectDialog("ARRIVEDDIALOG", platform::DialogScript().cancel());
    const int turn = e.TurnNumber();
    EXPECT_TRUE(window->command(201));
    EXPECT_TRUE(e.Side() == 1 || e.TurnNumber() > turn);
    DrainStepTimer(2000);
    window->StopAI();
    for (const std::string& m : unexpected)
        EXPECT_TRUE(m.find("BlankDialog") != std::string::npos || m.find("Command Report") != std::string::npos ||
                    m.find("ARRIVEDDIALOG") != std::string::npos)
            << m;
    EXPECT_TRUE(e.Side() == 0 || e.TurnNumber() > turn);

    // The battle the turn left behind is saved and read back whole.
    const std::string saved = BattleText(e);
    Control read;
    std::istringstream in(saved);
    ASSERT_TRUE(ReadIntoFreshEngine(read, [&](Control& fresh) { return fresh.ReadBattleFile(in); }));
    EXPECT_EQ(BattleText(read), saved);
}

TEST_F(UnitsMenuTest, APathMoveThroughTheReachableHexesStopsAtTheFirstRefusedStep)
{
    OpenManual();
    Control& e = Engine();
    // A reachable hex two steps away along the traced path, empty.
    HexPos from, middle, last;
    ASSERT_NO_FATAL_FAILURE(FindAPathOfTwoSteps(from, middle, last));
    // An enemy unit, in plain view, stands in the last hex now.
    ASSERT_TRUE(PutEnemyInView(last, e.Side()));
    const int count = e.StackAt(from.x, from.y).Count();
    SelectAll(from);
    window->DragMoveTo(last.x, last.y);
    EXPECT_EQ(e.StackAt(middle.x, middle.y).Count(), count);
    EXPECT_EQ(e.StackAt(last.x, last.y).Count(), 1);
    EXPECT_EQ(window->View().HotSpot(), middle);
    EXPECT_FALSE(Status().empty());
    // The panel's notifications are on again: the selection shows at the
    // hex the units stopped in.
    EXPECT_EQ(static_cast<int>(window->Panel().GetSelectedPositions().size()), count);
}

TEST_F(UnitsMenuTest, AStepRefusedDuringAPathMoveLeavesItsTextInTheStatusBarUntilTheNextAction)
{
    // A tank bogs down on its way: the rest of its path is refused with the
    // engine's text, and the refresh of the panel at the end of the move
    // leaves that text up.
    OpenManual();
    Control& e = Engine();
    HexPos from, middle, last;
    ASSERT_NO_FATAL_FAILURE(FindAPathOfTwoSteps(from, middle, last));
    CounterAt(from, 1).SetStatus(Counter::Immobile);
    const int count = e.StackAt(from.x, from.y).Count();
    SelectAll(from);
    window->DragMoveTo(last.x, last.y);
    EXPECT_EQ(e.StackAt(from.x, from.y).Count(), count);
    EXPECT_EQ(Status(), "Immobile unit cannot move");
    // The panel's own refreshes keep it; the next action on the map takes
    // it down.
    SelectAll(from);
    EXPECT_EQ(Status(), "Immobile unit cannot move");
    const platform::Point p = PointOf(from);
    platform::simulateMouse(window->View(), MouseAction::Press, p, platform::MK_LBUTTON);
    platform::simulateMouse(window->View(), MouseAction::Release, p, platform::MK_LBUTTON);
    platform::processEvents();
    EXPECT_EQ(Status(), std::string(window->GetStatusText().c_str()));
}

TEST_F(UnitsMenuTest, NoSmokeLeftIsSaidAndStaysSaidAfterTheToggleRefreshesThePanel)
{
    OpenManual();
    Control& e = Engine();
    // A vehicle of the side to move that can make smoke, set down in one of
    // the side's hexes.
    UnitItem* smoker = nullptr;
    for (int id = 1; id <= e.Order().MaxId() && !smoker; ++id)
    {
        Item* item = e.Order().FindById(id);
        if (!item || !item->IsUnit())
            continue;
        UnitItem* unit = static_cast<UnitItem*>(item);
        const VehicleType* vehicle = unit->GetVehicleType();
        if (vehicle && vehicle->HasFlag(VehicleType::CanSmoke) &&
            SideOfNationality(unit->Nationality()) == e.Side())
            smoker = unit;
    }
    ASSERT_NE(smoker, nullptr);
    const std::vector<HexPos> own = HexesOf(e.Side());
    ASSERT_FALSE(own.empty());
    const HexPos hex = own.front();
    e.StackAt(hex.x, hex.y).Append(Counter(smoker));
    const int position = e.StackAt(hex.x, hex.y).Count();
    e.SetSmokeAllowance(e.Side(), 0);
    Select(hex, {position});
    window->command(308);
    EXPECT_FALSE(CounterAt(hex, position).HasStatus(Counter::MakingSmoke));
    EXPECT_EQ(Status(), "No smoke limit available for current side");
}

TEST_F(UnitsMenuTest, AnAssaultThatTakesTheHexWithTheCampaignCharacterScoresOnlyForTheCampaignSide)
{
    for (const bool campaignSideMoves : {true, false})
    {
        SCOPED_TRACE(campaignSideMoves ? "the campaign side assaults" : "the other side assaults");
        window.reset();
        // Which side moves first, and who stands where, is the demo's.
        Open({0, 0});
        HexPos from, to;
        ASSERT_TRUE(FindStep(from, to));
        const int side = Engine().Side();
        const int character = Engine().StackAt(from.x, from.y).First()->value.GetItem()->Id();
        window.reset();
        StartValues start;
        start.campaign = true;
        start.campaignSide = campaignSideMoves ? side : OtherSide(side);
        start.campaignCharacter = character;
        Open({0, 0}, start);
        window->command(1701);
        // One enemy unit, in plain view, next to the attackers.
        ASSERT_TRUE(PutEnemyInView(to, side));
        ASSERT_TRUE(window->IsAdjacentEnemy(from, to));
        const int score = window->CampaignScore();
        SelectAll(from);
        RightClick(to);
        const bool taken = window->CampaignCharacterInHex(to.x, to.y);
        EXPECT_EQ(window->CampaignScore() - score, campaignSideMoves && taken ? 3 : 0);
        // The assault was made (whatever the dice gave).
        EXPECT_TRUE(window->IsModified());
    }
}

TEST_F(UnitsMenuTest, TheKeypadStepsTheSelectionToTheNeighbourInItsDirection)
{
    OpenManual();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    struct Key
    {
        unsigned id;
        int direction;
    };
    const Key keys[] = {{1601, Direction::DnL}, {1602, Direction::Dn}, {1603, Direction::DnR},
                        {1604, Direction::UpL}, {1605, Direction::Up},  {1606, Direction::UpR}};
    const Direction direction(from.x, from.y, to.x, to.y);
    unsigned id = 0;
    for (const Key& k : keys)
        if (direction.Value() == k.direction)
            id = k.id;
    ASSERT_NE(id, 0u);
    const int count = Engine().StackAt(from.x, from.y).Count();
    SelectAll(from);
    EXPECT_TRUE(window->command(id));
    EXPECT_EQ(Engine().StackAt(to.x, to.y).Count(), count);
    EXPECT_EQ(window->View().HotSpot(), to);
}

// The records of a recording the window writes (each message ends "|\n").
std::vector<std::string> ReadRecords(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t end = all.find("|\n"); end != std::string::npos; end = all.find("|\n", start))
    {
        records.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return records;
}

std::string Letters(const std::vector<std::string>& records, std::size_t from)
{
    std::string letters;
    for (std::size_t i = from; i < records.size(); ++i)
        letters += records[i].empty() ? '?' : records[i][0];
    return letters;
}

TEST_F(UnitsMenuTest, WhatTheCommandsSendToARecording)
{
    OpenManual();
    const std::filesystem::path recording = m_logs / "battle.btr";
    prompts->expectSaveFile(recording.string());
    ASSERT_TRUE(window->EnterRecord());
    ASSERT_EQ(window->Mode(), ModemMenu::Record);
    std::size_t seen = ReadRecords(recording).size();
    auto sent = [&]
    {
        const std::vector<std::string> records = ReadRecords(recording);
        const std::string letters = Letters(records, seen);
        seen = records.size();
        return letters;
    };

    // A refused toggle sends nothing.
    HexPos mortar;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light Mortar", mortar, position));
    Select(mortar, {});
    window->command(307);
    EXPECT_EQ(sent(), "");
    // The weapon load sends the hex even when the dialog is cancelled.
    Select(mortar, {position});
    prompts->expectDialog(LoadDialog::kTemplate, platform::DialogScript().cancel());
    window->command(306);
    EXPECT_EQ(sent(), "o");
    // A step sends both hexes and the movement sound.
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    SelectAll(from);
    window->StepToHex(to.x, to.y);
    const std::string step = sent();
    EXPECT_EQ(step.substr(0, 1), "x") << step;
    EXPECT_NE(step.find('B'), std::string::npos) << step;
}

TEST_F(UnitsMenuTest, AStepRefusedByHiddenEnemiesSendsTheHexItFoundThemInOnce)
{
    // The refused step finds the enemy that hid there: the other machines
    // hear of it though no move message goes out.
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const std::vector<HexPos> enemies = HexesOf(OtherSide(e.Side()));
    ASSERT_FALSE(enemies.empty());
    List<Counter>& enemy = e.StackAt(enemies.front().x, enemies.front().y);
    ListNode<Counter>* squad = enemy.First();
    while (squad && squad->value.IsWeapon())
        squad = squad->next;
    ASSERT_NE(squad, nullptr);
    Counter hidden = squad->value;
    hidden.SetStatus(Counter::Hidden);
    enemy.Remove(squad);
    e.StackAt(to.x, to.y).Append(hidden);

    const std::filesystem::path recording = m_logs / "battle.btr";
    prompts->expectSaveFile(recording.string());
    ASSERT_TRUE(window->EnterRecord());
    std::size_t seen = ReadRecords(recording).size();
    SelectAll(from);
    window->StepToHex(to.x, to.y);
    EXPECT_EQ(Status(), "Cannot move into hex containing enemy units");
    EXPECT_FALSE(e.StackAt(to.x, to.y).First()->value.HasStatus(Counter::Hidden));
    std::vector<std::string> records = ReadRecords(recording);
    ASSERT_EQ(Letters(records, seen), "g");
    std::ostringstream found;
    found << "g " << to.x << ' ' << to.y << " 1 ";
    hidden.ClearStatus(Counter::Hidden);
    hidden.Write(found);
    EXPECT_EQ(records.back().substr(0, found.str().size()), found.str());
    seen = records.size();

    // Found once: a second try sends nothing.
    SelectAll(from);
    window->StepToHex(to.x, to.y);
    EXPECT_EQ(Letters(ReadRecords(recording), seen), "");
}

TEST_F(UnitsMenuTest, AChargeIsSentAndMarkedModifiedWhetherItsTestPassesOrNot)
{
    // An edition with the special charge, for the nationality of the side
    // that moves first in the demo.
    Open({0, 0});
    const std::vector<HexPos> own = HexesOf(Engine().Side());
    ASSERT_FALSE(own.empty());
    HexPos leaderHex(-1, -1);
    int nationality = -1;
    for (HexPos h : own)
        for (const ListNode<Counter>* n = Engine().StackAt(h.x, h.y).First(); n && !leaderHex.IsSet(); n = n->next)
            if (n->value.GetItem() && n->value.GetItem()->Level() == 7 && !n->value.IsWeapon() &&
                !n->value.IsVehicle())
            {
                leaderHex = h;
                nationality = n->value.GetItem()->Nationality();
            }
    ASSERT_TRUE(leaderHex.IsSet());
    window.reset();
    SetSpecialChargeWord("Rush");
    SetSpecialChargeNations({nationality});
    OpenManual();
    ASSERT_FALSE(window->IsRemovedByEdition(403));
    const std::filesystem::path recording = m_logs / "battle.btr";
    prompts->expectSaveFile(recording.string());
    ASSERT_TRUE(window->EnterRecord());
    const std::size_t before = ReadRecords(recording).size();
    SelectAll(leaderHex);
    EXPECT_TRUE(window->command(403));
    const std::string letters = Letters(ReadRecords(recording), before);
    EXPECT_TRUE(window->IsModified());
    // The hex goes out in either case; a charge that went in is announced.
    EXPECT_EQ(letters.substr(0, 1), "o") << letters << " " << Status();
}

// --- Loading and unloading ----------------------------------------------------------------

TEST_F(UnitsMenuTest, LoadAndUnloadRefuseAnEmptySelectionAndTheOtherSidesUnits)
{
    OpenManual();
    const std::vector<HexPos> own = HexesOf(Engine().Side());
    const std::vector<HexPos> enemy = HexesOf(OtherSide(Engine().Side()));
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(enemy.empty());
    for (unsigned id : {301u, 302u})
    {
        SCOPED_TRACE(id);
        const std::string before = BattleText(Engine());
        Select(own.front(), {});
        window->command(id);
        EXPECT_EQ(Status(), "No units have been selected to load/unload");
        SelectAll(enemy.front());
        window->command(id);
        EXPECT_EQ(Status(), "Cannot load/unload units from other side");
        EXPECT_EQ(BattleText(Engine()), before);
        EXPECT_FALSE(window->IsModified());
    }
}

TEST_F(UnitsMenuTest, WithTheUnloadQuestionOnOkDropsTheWeaponAndCancelKeepsIt)
{
    OpenManual();
    // The Options menu's "Ask Before Unloading/Dropping".
    window->command(1217);
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light MG", hex, position));
    const UnitItem* mg = CounterAt(hex, position).GetItem();
    ASSERT_TRUE(IsCarried(hex, mg));

    const std::string before = BattleText(Engine());
    Select(hex, {position});
    prompts->expectMessageBox("OK to unload or drop?", IDCANCEL, "Confirm Unload Or Drop");
    window->command(301);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_TRUE(IsCarried(hex, mg));
    EXPECT_EQ(BattleText(Engine()), before);
    EXPECT_FALSE(window->IsModified());

    Select(hex, {position});
    prompts->expectMessageBox("OK to unload or drop?", IDOK, "Confirm Unload Or Drop");
    window->command(301);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_FALSE(IsCarried(hex, mg));
    EXPECT_TRUE(window->IsModified());
    // The dropped weapon is what the panel shows selected.
    EXPECT_TRUE(window->Panel().IsSelected(PositionOf(hex, mg) - 1));
}

// --- Bad input -------------------------------------------------------------------------------

TEST_F(UnitsMenuTest, TheMapsMovesFireAndAssaultOnAHexOffTheMapChangeNothing)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    const std::string before = BattleText(e);
    const HexPos offMap[] = {{-1, 0}, {0, -1}, {e.Width(), 0}, {0, e.Height()}};
    for (HexPos target : offMap)
    {
        SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
        SelectAll(from);
        window->StepToHex(target.x, target.y);
        window->DragMoveTo(target.x, target.y);
        window->View().SetTarget(target.x, target.y);
        window->Assault();
        window->command(1705);
        window->FireAtHex();
        window->command(1705);
        EXPECT_EQ(BattleText(e), before);
        EXPECT_FALSE(window->IsModified());
        EXPECT_EQ(window->View().HotSpot(), from);
    }
    // A keypad step from the map's top row to the hex above it.
    HexPos top(-1, -1);
    for (int x = 0; x < e.Width() && !top.IsSet(); ++x)
        if (e.StackAt(x, 0).IsEmpty())
            top = HexPos(x, 0);
    ASSERT_TRUE(top.IsSet());
    e.StackAt(top.x, top.y).Append(e.StackAt(from.x, from.y).First()->value);
    const std::string placed = BattleText(e);
    SelectAll(top);
    window->command(1605);
    EXPECT_EQ(BattleText(e), placed);
    EXPECT_FALSE(window->IsModified());
}

TEST_F(UnitsMenuTest, AWeaponLoadDialogLeftWithNoLineSelectedKeepsTheLoad)
{
    OpenManual();
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(FindWeapon("Light Mortar", hex, position));
    const int load = CounterAt(hex, position).LoadIndex();
    Select(hex, {position});
    // The list's selection is put past its last line before OK.
    prompts->expectDialog(LoadDialog::kTemplate, platform::DialogScript()
                                                     .run(
                                                         [&](platform::Dialog& d)
                                                         {
                                                             platform::ListBox list;
                                                             list.attach(d, LoadDialog::kList);
                                                             list.setCurSel(list.getCount() + 3);
                                                         })
                                                     .ok());
    window->command(306);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(CounterAt(hex, position).LoadIndex(), load);
}

// --- Network play ------------------------------------------------------------------------------

TEST_F(UnitsMenuTest, InNetworkPlayAnAssaultWithAnotherPlayersUnitsIsRefusedAsNotCommanded)
{
    OpenManual();
    Control& e = Engine();
    HexPos from, to;
    ASSERT_TRUE(FindStep(from, to));
    // An enemy unit, in plain view, next to the attackers.
    ASSERT_TRUE(PutEnemyInView(to, e.Side()));
    ASSERT_TRUE(window->IsAdjacentEnemy(from, to));
    // Another player of the side holds its units.
    window->SetMode(ModemMenu::Host);
    window->PlayUnderAnotherCommanderForTest(e.Side());
    ASSERT_TRUE(window->IsLocalControl());
    const std::string before = BattleText(e);
    SelectAll(from);
    RightClick(to);
    EXPECT_EQ(Status(), "Units are not under your command");
    EXPECT_EQ(BattleText(e), before);
    EXPECT_FALSE(window->IsModified());
    // The assault itself, asked directly, is refused the same way.
    window->View().SetTarget(to.x, to.y);
    window->Assault();
    EXPECT_EQ(Status(), "Units are not under your command");
    EXPECT_EQ(BattleText(e), before);
}

// --- A path move cut short -------------------------------------------------------------------

// Every draw of the program-wide generator is the same value while the
// object lives.
class FixedDraws : public Random
{
public:
    explicit FixedDraws(double value) : m_value(value) { SetProgramDrawSource(this); }
    ~FixedDraws() override { SetProgramDrawSource(nullptr); }
    FixedDraws(const FixedDraws&) = delete;
    FixedDraws& operator=(const FixedDraws&) = delete;
    double Next() override { return m_value; }

private:
    double m_value;
};

class UnitsMenuPathTest : public UnitsMenuTest
{
protected:
    // A stack of the side to move and the three steps of the path the
    // engine finds from it to an empty hex three hexes away, every step
    // empty.
    bool FindThreeSteps(HexPos& from, std::vector<HexPos>& steps)
    {
        Control& e = Engine();
        HexPos to;
        if (!FindStep(from, to))
            return false;
        const Selection all = Selection::All(from, e.StackAt(from.x, from.y).Count());
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
            {
                if (!e.StackAt(x, y).IsEmpty() || HexDistance(from.x, from.y, x, y) != 3)
                    continue;
                List<HexPos> path;
                e.FindPath(from, HexPos(x, y), all, path);
                steps.clear();
                for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
                    if (!(n->value == from))
                        steps.push_back(n->value);
                if (steps.size() != 3 || !(steps.back() == HexPos(x, y)) ||
                    HexDistance(from.x, from.y, steps.front().x, steps.front().y) != 1)
                    continue;
                bool clear = true;
                for (HexPos step : steps)
                    clear = clear && e.StackAt(step.x, step.y).IsEmpty();
                if (clear)
                    return true;
            }
        return false;
    }

    // Drags the stack along the steps to the last with every draw fixed;
    // then the units stand in the first step and the rest of the path is
    // as it was.
    void DragAndExpectAStopAtTheFirstStep(HexPos from, const std::vector<HexPos>& steps, double draw)
    {
        Control& e = Engine();
        const int count = e.StackAt(from.x, from.y).Count();
        SelectAll(from);
        {
            const FixedDraws draws(draw);
            window->DragMoveTo(steps.back().x, steps.back().y);
        }
        EXPECT_TRUE(e.StackAt(from.x, from.y).IsEmpty());
        EXPECT_EQ(e.StackAt(steps[0].x, steps[0].y).Count(), count);
        EXPECT_TRUE(e.StackAt(steps[1].x, steps[1].y).IsEmpty());
        EXPECT_TRUE(e.StackAt(steps[2].x, steps[2].y).IsEmpty());
        EXPECT_EQ(window->View().HotSpot(), steps[0]);
        EXPECT_TRUE(window->IsModified());
    }
};

TEST_F(UnitsMenuPathTest, APathMoveStopsWhereMinesGoOffAndLeavesTheRestOfThePath)
{
    OpenManual();
    Control& e = Engine();
    HexPos from;
    std::vector<HexPos> steps;
    ASSERT_TRUE(FindThreeSteps(from, steps));
    e.SetHexFlags(steps[0].x, steps[0].y, HexApMine);
    // Low draws: the mines go off under anyone.
    DragAndExpectAStopAtTheFirstStep(from, steps, 0.01);
    // They went off: the hex has none left.
    EXPECT_FALSE(e.HasHexFlags(steps[0].x, steps[0].y, HexApMine));
}

} // namespace
