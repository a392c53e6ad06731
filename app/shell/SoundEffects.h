#pragma once

#include "Count.h"
#include "HexPos.h"
#include "Random.h"
#include "window/Dialog.h"
#include "window/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Control;
class LoadType;
class SoundInventory;
class UnitItem;
class XCCurtain;
class XCSoundDS;
struct SoundNotify;

namespace platform
{
class Window;
}

// What the sound services need from the frame window that owns them. The
// frame implements it by handing each call to its settings, its map view,
// its engine and its own window.
class SoundHost
{
public:
    virtual ~SoundHost() = default;

    // The settings "sound" (combat sounds) and "background" (background sounds).
    virtual bool CombatSoundsOn() const = 0;
    virtual bool BackgroundSoundsOn() const = 0;
    // The map view's fire-step delay in ms: 0 in fast automatic play.
    virtual int FireStepDelay() const = 0;
    // The engine object: side to move, its control, stacks, terrain, loads.
    virtual Control& Engine() = 0;

    // The frame window's timers by id (setting a running id restarts it).
    virtual void SetWindowTimer(int id, int milliseconds) = 0;
    virtual void KillWindowTimer(int id) = 0;
    // The window that receives the background sounds' end notices
    // (MM_MCINOTIFY, first parameter 1) and owns the introduction's dialogs.
    virtual platform::Window* NoticeWindow() = 0;

    // Frame services.
    virtual void SetHotSpot(int x, int y) = 0;
    virtual void ShowHex(int x, int y, bool centre) = 0;
    virtual void JumpToHex(int x, int y, bool centre) = 0;
    // Brings the main window to the top of the window order (end of the
    // introduction).
    virtual void BringToTop() = 0;

    // Map view services (the view's redraw and its fire and explosion
    // animations).
    virtual void RedrawHex(int x, int y) = 0;
    virtual void AnimateFire(const LoadType& load, HexPos from, HexPos to, int slot, int efficiency, int losMode,
                             bool waitWhenHidden) = 0;
    virtual void AnimateImpact(const LoadType& load, HexPos at) = 0;
    // The small explosion at a side of the hex (64: its centre).
    virtual void AnimateExplosion(int x, int y, int position) = 0;
    // The assault marker.
    virtual void AnimateExplosionType3(int x, int y) = 0;
};

// The facts of one step that choose its movement sound class.
struct MovementFacts
{
    bool hasVehicle = false;     // the counter's item is a vehicle
    int vehicleClass = 0;        // the vehicle type's sound class
    std::uint32_t vehicleFlags = 0;
    std::uint32_t status = 0;    // the counter's status word
    int terrain = 0;             // effective terrain of the hex under the ground condition
    bool skis = false;
    bool tunnel = false;
    bool roadBridge = false;     // the hex is a road bridge
};

// One listed firer of a fire pass: the sound class of its load (-1 none)
// and whether its weapon can fire at the target.
struct FireCandidate
{
    int soundClass = -1;
    bool canFire = false;
};

// The game's sound effects as services of the frame window: combat sounds
// chosen by weapon, load, vehicle and terrain, the background sounds that
// run between them, and the introduction. The frame (ApplWindow) owns one
// and forwards its operations of the same names to it one to one; the
// frame's timers 8 and 9 and its MM_MCINOTIFY message come here through
// OnTimer and OnSoundNotice.
//
// Every sound plays a random variant among those the inventory counted; a
// sound without files, a file that cannot be played and a missing sound
// device are silent and never stop the game. Waits go through the program's
// pause (the manual clock in tests).
class SoundEffects
{
public:
    using Node = Count::Node;

    static constexpr int BackgroundTimer = 8; // the background pause is over
    static constexpr int MovementTimer = 9;   // the movement sound may repeat
    static constexpr int BackgroundPauseMilliseconds = 30000;
    static constexpr int MovementHoldMilliseconds = 4000;
    // At most this many distinct weapon classes sound in one pass.
    static constexpr int MaxFireClasses = 4;

    // The host, the inventory and the player belong to the frame and outlive
    // this object. The videos folder holds the introduction's video.
    SoundEffects(SoundHost& host, const SoundInventory& inventory, XCSoundDS& player, std::string videosFolder);
    ~SoundEffects();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // --- Combat sounds (ApplWindow::PlaySound and its family) ---------------

    // ApplWindow::PlaySound: with combat sounds on, pauses the background,
    // then (unless the fast automatic opponent is moving) plays the file of
    // the sounds folder; the sound id, 0 for none.
    int PlaySound(const std::string& name);
    // ApplWindow::PlayWeaponSound: a variant of the class's weapon (firing)
    // or explosion sound; true when one started.
    bool PlayWeaponSound(int weaponClass, bool firing);
    // ApplWindow::PlayFireSounds: one pass over the listed counters (1-based
    // stack positions of the firing hex); at most four distinct classes
    // sound; true when at least one class was recorded.
    bool PlayFireSounds(HexPos from, HexPos to, const int* positions, int count, bool firing);
    // ApplWindow::AnimateFire: the sounds and animations of one fire action.
    void AnimateFire(HexPos from, HexPos to, const int* positions, int count);
    // ApplWindow::PlayShotEffects: the sounds and waits of one support or
    // automatic-opponent shot of the item's weapon and load numbers. The
    // view follows the shot to where it lands; the waits let the shot's
    // sound play (a shell's or an aircraft's approach, an impact without a
    // picture), so a shot whose sound did not start waits for nothing.
    void PlayShotEffects(const UnitItem* item, int weapon, int load, HexPos hex, bool approach);

    // ApplWindow::PlayMovementSound: the sound of a counter entering the hex.
    void PlayMovementSound(HexPos hex, const Node* counter, bool tunnel);
    // ApplWindow::PlayMovementSoundAt: the same for the lead counter of the
    // listed counters of the hex; nothing when there is none.
    void PlayMovementSoundAt(HexPos hex, const int* positions, int count, bool flyersOnly, bool tunnel);
    // ApplWindow::PlayMovementSoundClass: a variant of the class's movement
    // sound; its id, 0 for none.
    int PlayMovementSoundClass(int movementClass);

    // ApplWindow::ShowAssault, PlayAssaultSound, ShowCharge, PlayChargeSound.
    void ShowAssault(HexPos hex);
    void PlayAssaultSound(HexPos hex);
    void ShowCharge(HexPos hex);
    void PlayChargeSound();
    // ApplWindow::ShowMineExplosion: the mine (or flame-mine) sound, then the
    // explosion at the given side of the hex when the viewer sees the hex.
    void ShowMineExplosion(HexPos hex, int position);
    // ApplWindow::PlayMineSound, PlayImpactSound, PlayHitSound,
    // PlayIncomingSound, PlayCrashSound, PlayAirborneSound, PlayRallySound.
    void PlayMineSound();
    void PlayImpactSound();
    void PlayHitSound();
    void PlayIncomingSound();
    void PlayCrashSound();
    void PlayAirborneSound();
    void PlayRallySound(int nationality);

    // --- Background sounds -----------------------------------------------------

    // ApplWindow::PlayNextBackground: a variant of the scenario's sound set,
    // else of the general background; nothing without files.
    void PlayNextBackground();
    // ApplWindow::PlayBackground: with background sounds on, stops the last
    // background sound and plays the file of the background folder with an
    // end notice to the frame.
    void PlayBackground(const std::string& name);
    // ApplWindow::PauseBackground: with background sounds on and a set that
    // is not continuous, the next background waits 30 s (timer 8).
    void PauseBackground();
    // ApplWindow::StopBackground (minimise, the "Background Sounds" toggle):
    // timer 8 killed, the background sound stopped, nothing pending and
    // nothing playing, so that PlayNextBackground starts afresh.
    void StopBackground();

    // ApplWindow::PlayIntro: the video of the videos folder ("intro.wmv",
    // else "intro.avi"; none when missing) over a black curtain, then the
    // cover splash for 2 s (with "Media/cover.wav" when combat sounds are on),
    // then the frame is brought to the top and the curtain asked to close.
    // The curtain stays until the frame's first paint (TakeIntroCurtain).
    // No step waits in a loop of its own: each shows modeless, and when it
    // ends it posts kIntroStepMessage to the notice window, whose handler
    // calls ContinueIntro for the next step; so the program's loop (and a
    // test's manual clock) runs the introduction.
    void PlayIntro();
    static constexpr unsigned kIntroStepMessage = 0x0501;
    // The next step of the introduction once the one showing has ended;
    // nothing while it shows or when no introduction runs.
    void ContinueIntro();
    // Whether the introduction is still showing.
    bool IntroRunning() const { return m_introStage != 0; }
    // The frame's first paint: the curtain of the introduction, or null.
    std::unique_ptr<XCCurtain> TakeIntroCurtain();

    // --- The frame's messages ----------------------------------------------------

    // ApplWindow::OnTimer for timers 8 and 9; false for any other id.
    bool OnTimer(int id);
    // ApplWindow's MM_MCINOTIFY handler: a background sound ended.
    void OnSoundNotice(platform::WParam wParam, platform::LParam lParam);

    // --- State ----------------------------------------------------------------------

    bool BackgroundPausePending() const { return m_pausePending; }
    bool BackgroundPlaying() const { return m_backgroundPlaying; }
    int BackgroundSoundId() const { return m_backgroundId; }
    int MovementSoundId() const { return m_movementId; }
    int PlayingMovementClass() const { return m_playingMovementClass; }

    // Whether sounds of the side to move are silent: the fast automatic
    // opponent is moving (fire-step delay 0 and the side automatic).
    bool IsSilent();

    // The movement sound class of one step.
    static int MovementClass(const MovementFacts& facts);
    // The last step of ApplWindow::PlayMovementSound: a class other than the
    // one sounding becomes the sounding class for 4 s (timer 9) and plays.
    void StartMovementClass(int movementClass);
    // The classes one fire pass sounds, in order: firers that can fire, with
    // a class, each class once, at most four.
    static std::vector<int> FireClasses(const std::vector<FireCandidate>& candidates);

private:
    // A random variant below count from the category's generator, made with
    // the seed provider's seed on first use.
    int Variant(std::unique_ptr<RandomSC>& generator, int count);
    void StopMovementSound();
    // PlayWeaponSound and PlayIncomingSound with the id of the sound started
    // (0 for none).
    int StartWeaponSound(int weaponClass, bool firing);
    int StartIncomingSound();
    // Waits while the sound with the id plays, at most the given ms; no wait
    // when no sound started.
    void WaitWhilePlaying(int id, int most);
    // Starts a file of the game folder; a failure is logged once per file
    // (and not at all without a sound device).
    int StartSound(const std::string& path, SoundNotify* notify);
    MovementFacts FactsOf(HexPos hex, const Node* counter, bool tunnel);

    SoundHost& m_host;
    const SoundInventory& m_inventory;
    XCSoundDS& m_player;
    std::string m_videosFolder;

    int m_backgroundId = 0;
    int m_movementId = 0;
    bool m_pausePending = false;
    bool m_backgroundPlaying = false;
    int m_playingMovementClass = -1;
    std::unique_ptr<XCCurtain> m_curtain;
    // The introduction: 0 none, 1 the video, 2 the cover; the step showing.
    int m_introStage = 0;
    std::unique_ptr<platform::Dialog> m_introStep;
    std::set<std::string> m_failed;

    std::unique_ptr<RandomSC> m_assaultRandom;
    std::unique_ptr<RandomSC> m_chargeRandom;
    std::unique_ptr<RandomSC> m_weaponRandom;
    std::unique_ptr<RandomSC> m_impactRandom;
    std::unique_ptr<RandomSC> m_incomingRandom;
    std::unique_ptr<RandomSC> m_mineRandom;
    std::unique_ptr<RandomSC> m_movementRandom;
    std::unique_ptr<RandomSC> m_backgroundRandom;
    std::unique_ptr<RandomSC> m_rallyRandom;
};
