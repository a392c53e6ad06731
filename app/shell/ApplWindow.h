#pragma once

#include "FrameOptions.h"
#include "SoundEffects.h"
#include "SoundInventory.h"
#include "StartValues.h"
#include "XCCurtain.h"
#include "XCSoundDS.h"
#include "XCWindow.h"

#include "Draw.h"
#include "HexInfo.h"
#include "HexPos.h"
#include "List.h"
#include "MinPath.h"
#include "String.h"

#include "gdi/Types.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Control;
class MapStatus;

// The map view class the frame owns: the top of the view chain.
using MapView = Draw;

// The first layer of the main window that belongs to the game. It owns the
// engine object, the map view, the hex information panel, the toolbar and
// the status bar; it lays them out, reads the "Options" settings when its
// window is made and writes them when it goes, adapts the menu texts to the
// edition, and offers the services (messages, hot spot, redraws, selection,
// campaign checks) the layers above call.
//
// Commands reach OnCommand through the frame's routing (menu, toolbar,
// accelerators, command(id)); a disabled command never runs. Each layer
// handles its own ids in OnCommand and OnUpdateCommand and passes the rest
// down; this layer answers every id it knows with a status-bar message
// until the layer that owns it handles it, and disables the ids it does not
// know and the items the edition removed.
class ApplWindow : public XCWindow, public SoundHost
{
public:
    // The rectangles of the map and the panel in client coordinates (the
    // frame's toolbar and status bar lie outside the client area).
    struct Layout
    {
        platform::Rect map;
        platform::Rect panel;
        bool panelShown = true;
    };

    static constexpr int kPanelHeight = 125;
    static constexpr unsigned kStatusBarId = 0xE801;
    static constexpr unsigned kToolBarId = 0xE800;

    ApplWindow();
    ~ApplWindow() override;

    // Makes the frame window maximised on the screen with the title; false
    // when the window cannot be made.
    bool CreateMainWindow(const std::string& title);
    // Where the maximised frame goes when the player restores it: three
    // quarters of the screen's width and height, centred, so that the
    // window manager's frame around it stays on the screen.
    static platform::Rect RestoredRect(const platform::Rect& screen);

    // --- Commands -----------------------------------------------------------------

    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;

    // The menu bar ("MainMenu", loaded when the window is made): texts
    // adapted to the edition and items removed.
    void SetMenuText(int id, const std::string& text);
    std::string MenuText(int id) const;
    void RemoveMenuItem(int id);
    bool IsMenuItemRemoved(int id) const;
    // Whether the edition removed the command (its keys and buttons too).
    bool IsRemovedByEdition(int id) const { return m_removedItems.count(id) != 0; }
    void AdaptMenuTexts();

    // --- Main-window operations of the layers above ----------------------------------

    virtual void HidePopups() {}
    virtual void ResetView();
    virtual bool OnBattleLoaded();
    virtual void CreateDialogs() {}
    virtual void DestroyDialogs() {}
    virtual String GetStatusText();
    virtual bool NextPhase(bool forced);
    virtual bool IsLocalControl() { return true; }
    virtual bool StartUp() { return true; }
    virtual bool BeginPhase() { return true; }
    virtual void CloseVictorySplash() {}

    // --- Services ----------------------------------------------------------------------

    void ShowMessage(const char* text);
    void ShowStatusText(const char* text);
    void UpdateStatusText();
    void ShowCommandReport();
    void SetHotSpot(int x, int y) override;
    void MoveHotSpot(int x, int y);
    void SelectCountersAt(int x, int y, const int* positions, int count);
    void ShowHex(int x, int y, bool centre) override;
    void ShowHexCounters(int x, int y, const int* positions, int count, bool centre);
    void JumpToHex(int x, int y, bool centre) override;
    void SelectAllAtHotSpot();
    void SyncHexInfo();
    // The hex panel and the status bar's coordinates show no hex, while the
    // map's hot spot stays; SyncHexInfo shows it again.
    void ShowNoHex();
    // Status pane 1 shows the hot spot's column and row.
    void ShowHotSpotCoordinates();
    void RefreshHotSpot();
    void FocusHex(int x, int y);
    void RedrawHex(int x, int y) override;
    void RedrawAround(int x, int y);
    void RefreshAfterChange();
    void RedrawChangedHexes();
    // The sound and redraws of a fire's result from (fx, fy) at (tx, ty)
    // with spread r: the impact sound when the engine's impact flag is set,
    // else the hit sound when its hit flag is set; the panel is redrawn, and
    // the whole map when the target's terrain was destroyed, else the firing
    // hex and the hexes within r of the target. The engine's sound flags are
    // read here and cleared, so the next fire starts without them.
    void ShowFireResult(int fx, int fy, int tx, int ty, int r);
    // The same for a support shot at (tx, ty): the impact sound when the
    // impact flag is set; the panel and the hexes within r of the target are
    // redrawn; the flags are cleared.
    void ShowShotImpact(int tx, int ty, int r);
    void HighlightOrganization(const Item* item);
    void HighlightSelectedOrganization();
    void HighlightTargetsOfSelection();
    void ShadeRangeOfSelection();
    void ShadeCommandRadiusOfSelection();
    void ShadeReachableHexes();
    // Traces the path through the reachable hexes; true when the traced path
    // is empty (no way there).
    bool FindPath(List<HexPos>& path, int x0, int y0, int x1, int y1) const;
    const List<PathNode>& ReachableHexList() const { return m_reachable; }
    int GetMoveFireMode() const;
    // Whether the Alt key is held, as the window's key messages last told:
    // the map's steps and drags, the view modes and Next Stack read it.
    bool IsAltDown() const { return m_altDown; }
    void SetMoveFireMode(int mode);
    void RestoreMoveFireMode();
    // The map's cursor for the mode GetMoveFireMode gives now: the fire
    // cursor in fire mode, the ordinary one in move mode.
    void ShowMoveFireCursor();
    // The mode the toggle holds, without the Ctrl key's inversion.
    int ToggledMoveFireMode() const { return m_moveFireMode; }
    // While off, the panel's selection changes do not refresh the hot spot
    // and the status (a move of many steps refreshes once at its end).
    void SetPanelNotifications(bool on) { m_panelNotifications = on; }
    // The panel's selection changed: the hot spot and the status follow,
    // except that a message shown during the action stays up.
    void OnHexInfoChanged();
    bool CampaignCharacterInHex(int x, int y) const;
    bool CampaignCharacterNear(int x, int y, int r) const;
    void CheckCampaignCharacter();
    void ToggleHexInfoPanel();
    static void IncrementAll(int* values, int count);
    static void DecrementAll(int* values, int count);
    static String BuildPath(const char* folder, const char* file);

    // --- Sounds: the frame's sound services, played by its SoundEffects -----------

    int PlaySound(const std::string& name) { return m_sounds->PlaySound(name); }
    bool PlayWeaponSound(int weaponClass, bool firing) { return m_sounds->PlayWeaponSound(weaponClass, firing); }
    bool PlayFireSounds(HexPos from, HexPos to, const int* positions, int count, bool firing)
    {
        return m_sounds->PlayFireSounds(from, to, positions, count, firing);
    }
    void AnimateFire(HexPos from, HexPos to, const int* positions, int count)
    {
        m_sounds->AnimateFire(from, to, positions, count);
    }
    void PlayShotEffects(const UnitItem* item, int weapon, int load, HexPos hex, bool approach)
    {
        m_sounds->PlayShotEffects(item, weapon, load, hex, approach);
    }
    void PlayMovementSound(HexPos hex, const Count::Node* counter, bool tunnel)
    {
        m_sounds->PlayMovementSound(hex, counter, tunnel);
    }
    void PlayMovementSoundAt(HexPos hex, const int* positions, int count, bool flyersOnly, bool tunnel)
    {
        m_sounds->PlayMovementSoundAt(hex, positions, count, flyersOnly, tunnel);
    }
    int PlayMovementSoundClass(int movementClass) { return m_sounds->PlayMovementSoundClass(movementClass); }
    void ShowAssault(HexPos hex) { m_sounds->ShowAssault(hex); }
    void PlayAssaultSound(HexPos hex) { m_sounds->PlayAssaultSound(hex); }
    void ShowCharge(HexPos hex) { m_sounds->ShowCharge(hex); }
    void PlayChargeSound() { m_sounds->PlayChargeSound(); }
    void ShowMineExplosion(HexPos hex, int position) { m_sounds->ShowMineExplosion(hex, position); }
    void PlayMineSound() { m_sounds->PlayMineSound(); }
    void PlayImpactSound() { m_sounds->PlayImpactSound(); }
    void PlayHitSound() { m_sounds->PlayHitSound(); }
    void PlayIncomingSound() { m_sounds->PlayIncomingSound(); }
    void PlayCrashSound() { m_sounds->PlayCrashSound(); }
    void PlayAirborneSound() { m_sounds->PlayAirborneSound(); }
    void PlayRallySound(int nationality) { m_sounds->PlayRallySound(nationality); }
    // The background sound cycle: stopped on a minimise and by "Background
    // Sounds" off, started again on a restore and by "Background Sounds" on.
    void PlayNextBackground() { m_sounds->PlayNextBackground(); }
    void PlayBackground(const std::string& name) { m_sounds->PlayBackground(name); }
    void PauseBackground() { m_sounds->PauseBackground(); }
    void StopBackground() { m_sounds->StopBackground(); }
    bool IsBackgroundPlaying() const { return m_sounds->BackgroundPlaying(); }
    void PlayIntro() { m_sounds->PlayIntro(); }
    const SoundInventory& Sounds() const { return m_inventory; }
    SoundEffects& Effects() { return *m_sounds; }
    // The streaming player the splash screens play their sounds through.
    XCSoundDS& SoundPlayer() { return m_player; }

    // --- The sound effects' host ----------------------------------------------------

    bool CombatSoundsOn() const override { return m_combatSounds; }
    bool BackgroundSoundsOn() const override { return m_backgroundSounds; }
    void SetWindowTimer(int id, int milliseconds) override { setTimer(id, milliseconds); }
    void KillWindowTimer(int id) override { killTimer(id); }
    platform::Window* NoticeWindow() override { return this; }
    void BringToTop() override;
    void AnimateFire(const LoadType& load, HexPos from, HexPos to, int slot, int efficiency, int losMode,
                     bool waitWhenHidden) override;
    void AnimateImpact(const LoadType& load, HexPos at) override;
    void AnimateExplosion(int x, int y, int position) override;
    void AnimateExplosionType3(int x, int y) override;

    // --- Toolbar and layout ------------------------------------------------------------

    // The toolbar layout for a screen width: 3 (39 entries) when the
    // complete toolbar is asked for or the screen is 1024 pixels wide or
    // more, 1 (26 entries) below 800, else 2 (32 entries).
    static int ToolBarLayoutFor(int screenWidth, bool complete);
    // Which entries end a toolbar row for the width: for each entry in
    // order its flag is cleared; a separator becomes the last one seen;
    // when an entry's right edge (from the start of its row) plus half its
    // width reaches the width and a separator was seen in the row, that
    // separator ends the row and the next row starts after it.
    static std::vector<bool> ToolBarWraps(const std::vector<unsigned>& entries, int width);
    // Wraps the toolbar's rows for the width.
    void WrapToolBar(int width);
    // Makes the toolbar again with the layout the screen and "complete" ask
    // for, and lays the frame out again.
    void RebuildToolBar();
    // The layout for a client area of cx by cy.
    static Layout ComputeLayout(int cx, int cy, bool fullScreen);
    Layout CurrentLayout() const { return m_layout; }

    // --- Parts and settings --------------------------------------------------------------

    Control& Engine() override { return *m_engine; }
    MapView& View() { return *m_view; }
    HexInfo& Panel() { return *m_panel; }
    MapStatus& StatusBar() { return *m_status; }
    bool HasWindows() const { return m_status != nullptr; }

    // The settings as they stand now, gathered from the frame, the view, the
    // panel and the engine, "initial" as it will be written.
    FrameOptions CurrentOptions() const;
    void LoadOptions();
    void SaveOptions();

    // The media folders of the "Install" section.
    const String& SoundsFolder() const { return m_soundsFolder; }
    const String& BackgroundFolder() const { return m_backgroundFolder; }
    const String& VideosFolder() const { return m_videosFolder; }

    // The start values the File layer takes from the command line.
    void SetStartValues(const StartValues& start);
    bool IsCampaignBattle() const { return m_campaignBattle; }
    bool IsPreset() const { return m_preset; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsMinimised() const { return m_minimised; }
    bool HasStarted() const { return m_started; }
    // The last text pane 0 showed through the services.
    const std::string& StatusPaneText() const;

    // What the commands' own layers will hold; kept here until then.
    bool BeepOnError() const { return m_beep; }
    bool SmoothScroll() const { return m_view->SmoothScroll(); }
    // The view's delay between fire steps: 0 in fast processing.
    int FireStepDelay() const override { return m_view->FireStepDelaySetting(); }
    void SetFireStepDelay(int ms) { m_view->SetFireStepDelay(ms); }

    // Posted to itself by the first paint; runs StartUp.
    static constexpr unsigned kStartUpMessage = 0x0500;
    // Posted to itself when it is back from minimised, once the frame shows
    // again; paints the map and the panel whole.
    static constexpr unsigned kRestoredMessage = 0x0502;

    // --- Window messages -------------------------------------------------------------

    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnMessage(unsigned id, platform::WParam w, platform::LParam l) override;
    void OnTimer(int id) override;
    void OnFramePainted() override;

protected:
    // One box naming what of the map art and the resources the game folder
    // lacks, and the folder; nothing when it is complete.
    void ReportMissingGameFiles();
    // On a machine without a sound device, one box that says so.
    void ReportNoSoundDevice();
    // The settings the frame holds itself.
    bool m_introduction = true;
    bool m_promptForScenario = true;
    bool m_combatSounds = true;
    bool m_backgroundSounds = true;
    bool m_endOfBattleSong = true;
    bool m_autoSave = true;
    bool m_lastView = false;
    int m_initialView = 0;
    bool m_completeToolBar = false;
    bool m_pbemEncryption = false;
    bool m_askBeforeAdvancing = false;
    bool m_askBeforeUnloading = false;
    bool m_wheelZoom = true;
    bool m_beep = true;

    // The campaign and preset start values.
    bool m_campaignBattle = false;
    int m_campaignCharacter = -1;
    int m_campaignSide = 0;
    bool m_preset = false;
    int m_presetSide = -1;

    // Whether the 3D views exist (their art is there).
    virtual bool Has3DViews() const;
    // The battle result of a campaign battle (-1 while it goes on).
    virtual int& BattleResult();

    // Lays the frame out for the client size.
    void LayOut(int cx, int cy);

private:
    // Whether the id is one of the main window's commands: one the string
    // table gives a prompt and a name.
    static bool IsCommand(unsigned id);
    void DefaultCommand(int id);
    // The frame's first paint (its client area's or its bars') posts the start-up.
    void OnFirstPaint();

    String m_soundsFolder;
    String m_backgroundFolder;
    String m_videosFolder;
    int m_moveFireMode = 1;
    int m_previousMoveFireMode = 1;
    SoundInventory m_inventory;
    XCSoundDS m_player{4, 1};
    std::unique_ptr<Control> m_engine;
    std::unique_ptr<MapView> m_view;
    std::unique_ptr<HexInfo> m_panel;
    std::unique_ptr<MapStatus> m_status;
    std::unique_ptr<SoundEffects> m_sounds;
    bool m_fullScreen = false;
    bool m_minimised = false;
    bool m_panelNotifications = true;
    // Pane 0 shows a message of ShowMessage that the panel's change
    // notices leave up; the next status refresh takes it down.
    bool m_messageHeld = false;
    bool m_started = false;
    // The frame painted while the introduction showed: start-up follows its end.
    bool m_startAfterIntro = false;
    bool m_controlDown = false;
    bool m_shiftDown = false;
    bool m_altDown = false;
    int m_battleResult = -1;
    Layout m_layout;
    List<PathNode> m_reachable;
    // The ids whose menu items the edition removed: their keys and buttons
    // stay disabled too.
    std::set<int> m_removedItems;
};
