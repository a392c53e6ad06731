/*
 * Turns game events into sound files and runs the introduction. A combat or movement request looks
 * up how many variants the inventory has, draws one, and passes the file name through PlaySound,
 * which holds back the background sounds, to StartSound, which hands it to the player. Background
 * sounds form a chain of their own: the end notice or the pause timer starts the next one, and
 * m_pausePending and m_backgroundPlaying decide which of the two does. The introduction moves
 * through its stages by posted messages, each leading to ContinueIntro.
 */
#include "SoundEffects.h"

#include "Control.h"
#include "GameFiles.h"
#include "HexStack.h"
#include "LoadType.h"
#include "Logging.h"
#include "Selection.h"
#include "SoundInventory.h"
#include "SoundNotify.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "XCCurtain.h"
#include "XCSoundDS.h"
#include "XCSplash.h"
#include "XCVideo.h"
#include "system/Clock.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace
{

// The weapon class whose firing sound a flame mine makes.
constexpr int kFlameMineClass = 30;
// Movement classes the terrain and the counter's state choose.
constexpr int kGliderOnGroundClass = 22;
constexpr int kNavalWadingClass = 17;
// Equal to kDivingClass, as kNavalWadingClass is to kShallowWithoutVehicleClass.
// StartMovementClass sees one class in each pair, so a change between the two within the hold
// starts no new sound.
constexpr int kAmphibiousWadingClass = 7;
constexpr int kSkisClass = 24;
constexpr int kTunnelClass = 19;
constexpr int kDivingClass = 7;
constexpr int kShallowWithoutVehicleClass = 17;

// The waits of a shot: an aircraft's approach, a helicopter's or a
// shell's approach, and a shot whose impact shows no picture.
constexpr int kAircraftApproachWait = 2000;
// These waits are upper limits: WaitWhilePlaying ends sooner when the sound is shorter.
constexpr int kApproachWait = 4000;
constexpr int kPlainShotWait = 2000;

constexpr int kCoverMilliseconds = 2000;

} // namespace

SoundEffects::SoundEffects(SoundHost& host, const SoundInventory& inventory, XCSoundDS& player,
                           std::string videosFolder)
    : m_host(host), m_inventory(inventory), m_player(player), m_videosFolder(std::move(videosFolder))
{
}

// Defined here, where XCCurtain is a complete type, as its unique_ptr needs. Members go in reverse
// order of declaration, so the introduction's step is destroyed before the curtain that is its
// parent.
SoundEffects::~SoundEffects() = default;

// The count must be above zero, which the callers check first; with 0 the result would be -1.
int SoundEffects::Variant(std::unique_ptr<RandomSC>& generator, int count)
{
    if (!generator)
        generator = std::make_unique<RandomSC>();
    // With three variants a draw of 0.5 gives 1.5, cut to variant 1. The limit below keeps a draw
    // of exactly 1.0 at variant 2 instead of 3.
    const int n = static_cast<int>(generator->Next() * count);
    return n < count ? n : count - 1;
}

bool SoundEffects::IsSilent()
{
    if (m_host.FireStepDelay() != 0)
        return false;
    Control& engine = m_host.Engine();
    return engine.AIControl(engine.Side()) != 0;
}

// Takes over the notify object: it is deleted when the sound is skipped, else handed to the
// player, so a caller must not use or delete it afterwards.
int SoundEffects::StartSound(const std::string& path, SoundNotify* notify)
{
    // The program is ending (or its window closing) while an action plays
    // out without its pauses: what is left of it is not sounded.
    if (platform::arePausesCutShort())
    {
        delete notify;
        return 0;
    }
    // In the test after this call the insertion into m_failed comes last, so a path is recorded
    // only when it fails with a device present. A failure without a device does not use up the
    // file's one log line.
    const int id = m_player.Play(path.c_str(), notify, false);
    // Without a device nothing plays and nothing is worth a line; a file that
    // is missing or unreadable is logged once.
    if (id == 0 && m_player.HasDevice() && m_failed.insert(path).second)
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "SoundEffects::PlaySound",
                   "The sound \"%s\" cannot be played", path.c_str());
    return id;
}

// --- Combat sounds -----------------------------------------------------------------

int SoundEffects::PlaySound(const std::string& name)
{
    if (!m_host.CombatSoundsOn())
        return 0;
    // Comes before the test for silence, so the unheard actions of the fast automatic opponent
    // still put off the next background sound.
    PauseBackground();
    if (IsSilent())
        return 0;
    return StartSound(SoundInventory::PathOf(m_inventory.SoundsFolder(), name), nullptr);
}

bool SoundEffects::PlayWeaponSound(int weaponClass, bool firing)
{
    return StartWeaponSound(weaponClass, firing) != 0;
}

int SoundEffects::StartWeaponSound(int weaponClass, bool firing)
{
    const int k = m_inventory.WeaponCount(weaponClass);
    // Returning before PlaySound means that a class without files does not put off the background
    // sounds either.
    if (k <= 0)
        return 0;
    // One generator serves all weapon classes, and both the firing and the explosion variants.
    const int n = Variant(m_weaponRandom, k);
    const std::string name =
        firing ? SoundInventory::WeaponFile(weaponClass, n) : SoundInventory::ExplosionFile(weaponClass, n);
    return PlaySound(name);
}

std::vector<int> SoundEffects::FireClasses(const std::vector<FireCandidate>& candidates)
{
    std::vector<int> sounded;
    // Holds one class fewer than may sound, because the last one ends the loop and need not be
    // remembered.
    std::array<int, MaxFireClasses - 1> recorded{};
    int count = 0;
    for (const FireCandidate& candidate : candidates)
    {
        if (!candidate.canFire || candidate.soundClass == -1)
            continue;
        bool seen = false;
        for (int i = 0; i < count; ++i)
            seen = seen || recorded[static_cast<std::size_t>(i)] == candidate.soundClass;
        if (seen)
            continue;
        sounded.push_back(candidate.soundClass);
        // The fourth distinct class is already in the result; leaving here keeps the index below
        // inside the array. Classes 5, 5, 2, 9, 4, 7 give 5, 2, 9, 4, and 7 is never looked at.
        if (count == MaxFireClasses - 1)
            break;
        recorded[static_cast<std::size_t>(count++)] = candidate.soundClass;
    }
    return sounded;
}

bool SoundEffects::PlayFireSounds(HexPos from, HexPos to, const int* positions, int count, bool firing)
{
    Control& engine = m_host.Engine();
    if (!positions || !engine.Contains(from.x, from.y) || !engine.Contains(to.x, to.y))
        return false;
    const List<Counter>& stack = engine.StackAt(from.x, from.y);
    std::vector<FireCandidate> candidates;
    for (int i = 0; i < count; ++i)
    {
        // A position without a counter, or a counter without a current load, is passed over and
        // the rest of the list still counts.
        const Node* node = HexStack::NodeAt(stack, positions[i]);
        if (!node)
            continue;
        const LoadType* load = engine.CurrentLoad(node->value);
        if (!load)
            continue;
        const bool canFire = engine.CanWeaponFireAt(node, from, to);
        candidates.push_back({firing ? load->weaponSound : load->explosionSound, canFire});
    }
    const std::vector<int> classes = FireClasses(candidates);
    for (int soundClass : classes)
        PlayWeaponSound(soundClass, firing);
    // True means that a class was chosen, not that a sound started: with combat sounds off the
    // result is the same.
    return !classes.empty();
}

void SoundEffects::AnimateFire(HexPos from, HexPos to, const int* positions, int count)
{
    Control& engine = m_host.Engine();
    if (!positions || count <= 0 || !engine.Contains(from.x, from.y) || !engine.Contains(to.x, to.y))
        return;
    // 2 when the target hex is airborne, else 0. A listed counter that can fire and is carried by
    // an airborne one changes it to 1, whatever the target.
    int airborneKind = engine.IsAirborneHex(to.x, to.y) ? 2 : 0;
    int slot = Direction::None;
    const LoadType* chosen = nullptr;
    const List<Counter>& stack = engine.StackAt(from.x, from.y);
    for (int i = 0; i < count; ++i)
    {
        const Node* node = HexStack::NodeAt(stack, positions[i]);
        if (!node)
            continue;
        slot = engine.CrewingUnitSlot(node).Value();
        if (!engine.CanWeaponFireAt(node, from, to))
            continue;
        // The first load with an explosion picture wins, else the first load.
        const LoadType* load = engine.CurrentLoad(node->value);
        // Explosion pictures -1, -1, 3, 5 in list order choose the first load, keep it at the
        // second, change to the third and stay there.
        if (load && !(chosen && (chosen->explosionPicture != -1 || load->explosionPicture == -1)))
            chosen = load;
        if (HexStack::IsCarriedByAirborne(stack, node))
            airborneKind = 1;
    }
    m_host.RedrawHex(from.x, from.y);
    const Selection selection(from, std::vector<int>(positions, positions + count));
    const int efficiency = engine.AverageFireEfficiency(selection, to);
    // The firing pass goes before the animation, which is told whether a class was chosen. The
    // explosion pass follows the animation and leads into the impact picture.
    const bool sounded = PlayFireSounds(from, to, positions, count, true);
    if (chosen)
        m_host.AnimateFire(*chosen, from, to, slot, efficiency, airborneKind, sounded);
    PlayFireSounds(from, to, positions, count, false);
    if (chosen)
        m_host.AnimateImpact(*chosen, to);
}

void SoundEffects::WaitWhilePlaying(int id, int most)
{
    // The waits of a shot let its sound play out: a sound that did not start
    // (no device, combat sounds off, no file, the fast opponent) is not
    // waited for, and a sound shorter than the wait ends it sooner.
    if (id == 0)
        return;
    // A sound of 1200 ms under a limit of 4000 waits 1200; one of 6000 ms waits 4000 and plays on.
    platform::pause(std::min(most, m_player.LengthMilliseconds(id)));
}

// Handles one of a shot's two phases per call: the approach, which returns early, or the impact.
// In both, the sound is started before any wait, and its id sets the length of the wait.
void SoundEffects::PlayShotEffects(const UnitItem* item, int weapon, int load, HexPos hex, bool approach)
{
    if (!item)
        return;
    Control& engine = m_host.Engine();
    const WeaponType* type = engine.WeaponTypeOf(item, weapon);
    const LoadType* shot = engine.LoadOf(item, weapon, load);
    if (!shot)
        return;
    const VehicleType* vehicle = item->GetVehicleType();
    if (approach)
    {
        if (vehicle && vehicle->HasFlag(VehicleType::Helicopter | VehicleType::Aircraft))
        {
            // Goes past StartMovementClass on purpose of the id: the sound is not subject to the
            // four-second hold, and StopMovementSound does not know it.
            const int id = PlayMovementSoundClass(vehicle->soundClass);
            m_host.ShowHex(hex.x, hex.y, false);
            WaitWhilePlaying(id, vehicle->HasFlag(VehicleType::Aircraft) ? kAircraftApproachWait : kApproachWait);
            return;
        }
        // The general incoming sound stands in both for a load without the flag and for a flagged
        // load whose own sound did not start.
        int id = shot->HasFlag(LoadType::OwnWeaponSound) ? StartWeaponSound(shot->weaponSound, true) : 0;
        if (id == 0)
            id = StartIncomingSound();
        m_host.ShowHex(hex.x, hex.y, false);
        WaitWhilePlaying(id, kApproachWait);
        return;
    }
    if (!type)
        return;
    // The view follows the impact, so that the shot is seen where it lands.
    m_host.ShowHex(hex.x, hex.y, false);
    // The firing sound is the substitute when the load's explosion sound does not start.
    int id = StartWeaponSound(shot->explosionSound, false);
    if (id == 0)
        id = StartWeaponSound(shot->weaponSound, true);
    // With a picture or a radius the host's impact animation follows and no wait is made here;
    // only a shot without both waits for its sound.
    if (shot->explosionPicture != -1 || shot->explosionRadius != 0)
        m_host.AnimateImpact(*shot, hex);
    else
        WaitWhilePlaying(id, kPlainShotWait);
}

// --- Movement sounds --------------------------------------------------------------

int SoundEffects::MovementClass(const MovementFacts& facts)
{
    // The rules run from weak to strong, each overwriting the class found so far; a counter
    // without a vehicle starts from class 0.
    int soundClass = facts.hasVehicle ? facts.vehicleClass : 0;
    if (facts.hasVehicle && (facts.vehicleFlags & VehicleType::Glider) && (facts.status & Counter::OnGround))
        soundClass = kGliderOnGroundClass;
    const bool wet = facts.terrain == TerrainWater || facts.terrain == TerrainShallow;
    // Water outranks the glider rule: an amphibious vehicle gets 17 with the naval flag and 7
    // without it.
    if (wet && facts.hasVehicle && (facts.vehicleFlags & VehicleType::Amphibious))
        soundClass = (facts.vehicleFlags & VehicleType::Naval) ? kNavalWadingClass : kAmphibiousWadingClass;
    // Skis outrank a tunnel, and a tunnel outranks diving; any of them replaces the vehicle's own
    // class and the wading classes.
    if (facts.skis)
        soundClass = kSkisClass;
    else if (facts.tunnel)
        soundClass = kTunnelClass;
    else if (facts.status & Counter::Diving)
        soundClass = kDivingClass;
    // Stands last so that it outranks even skis: a counter on skis without a vehicle, in shallow
    // water away from a road bridge, gets 17 and not 24.
    if (facts.terrain == TerrainShallow && !facts.hasVehicle && !facts.roadBridge)
        soundClass = kShallowWithoutVehicleClass;
    return soundClass;
}

// The counter must not be null and the hex must lie on the map; PlayMovementSound checks both. A
// counter without an item or vehicle type keeps the defaults, which mean no vehicle.
MovementFacts SoundEffects::FactsOf(HexPos hex, const Node* counter, bool tunnel)
{
    Control& engine = m_host.Engine();
    MovementFacts facts;
    const UnitItem* item = counter->value.GetItem();
    if (const VehicleType* vehicle = item ? item->GetVehicleType() : nullptr)
    {
        facts.hasVehicle = true;
        facts.vehicleClass = vehicle->soundClass;
        facts.vehicleFlags = vehicle->flags;
    }
    facts.status = counter->value.StatusWord();
    facts.terrain = engine.EffectiveTerrain(hex.x, hex.y, engine.Ground());
    facts.skis = engine.HasSkis(counter);
    facts.tunnel = tunnel;
    facts.roadBridge = engine.IsRoadBridge(hex.x, hex.y);
    return facts;
}

void SoundEffects::PlayMovementSound(HexPos hex, const Node* counter, bool tunnel)
{
    if (!counter || !m_host.Engine().Contains(hex.x, hex.y))
        return;
    StartMovementClass(MovementClass(FactsOf(hex, counter, tunnel)));
}

void SoundEffects::StartMovementClass(int movementClass)
{
    // A column moving hex by hex does not restart its sound at each step. Steps of one class at 0
    // and 2 seconds sound once; a step at 5 seconds sounds again, since OnTimer has cleared the
    // class.
    if (movementClass == m_playingMovementClass)
        return;
    // Recorded before the sound is tried, so a class that stays silent is held for the four
    // seconds too.
    m_playingMovementClass = movementClass;
    m_host.SetWindowTimer(MovementTimer, MovementHoldMilliseconds);
    m_movementId = PlayMovementSoundClass(movementClass);
}

void SoundEffects::PlayMovementSoundAt(HexPos hex, const int* positions, int count, bool flyersOnly, bool tunnel)
{
    Control& engine = m_host.Engine();
    if (!positions || count <= 0 || !engine.Contains(hex.x, hex.y))
        return;
    const Selection selection(hex, std::vector<int>(positions, positions + count));
    if (const Node* lead = engine.LeadCounter(selection, flyersOnly))
        PlayMovementSound(hex, lead, tunnel);
}

int SoundEffects::PlayMovementSoundClass(int movementClass)
{
    const int k = m_inventory.MovementCount(movementClass);
    if (k <= 0)
        return 0;
    return PlaySound(SoundInventory::MovementFile(movementClass, Variant(m_movementRandom, k)));
}

// Leaves m_playingMovementClass alone: after a stop the same class stays quiet until its timer has
// run out.
void SoundEffects::StopMovementSound()
{
    if (m_movementId != 0)
        m_player.Stop(m_movementId);
    m_movementId = 0;
}

// --- Assault, charge, mines and the small sounds ---------------------------------

void SoundEffects::ShowAssault(HexPos hex)
{
    if (!m_host.Engine().Contains(hex.x, hex.y))
        return;
    // The charge goes first and plays on under the assault sound, which stops only the movement
    // sound.
    if (m_host.Engine().AdjacentChargingUnit(hex.x, hex.y))
        PlayChargeSound();
    PlayAssaultSound(hex);
    m_host.AnimateExplosionType3(hex.x, hex.y);
}

void SoundEffects::PlayAssaultSound(HexPos /*hex*/)
{
    const int k = m_inventory.AssaultCount();
    if (k <= 0)
        return;
    // Reached only when an assault variant exists; without one the movement sound is not cut off.
    StopMovementSound();
    PlaySound(SoundInventory::AssaultFile(Variant(m_assaultRandom, k)));
}

void SoundEffects::ShowCharge(HexPos hex)
{
    m_host.JumpToHex(hex.x, hex.y, false);
    PlayChargeSound();
}

void SoundEffects::PlayChargeSound()
{
    const int k = m_inventory.ChargeCount();
    // The charge word is part of the file name, so without it no file can be named, whatever the
    // count.
    if (k <= 0 || m_inventory.ChargeWord().empty())
        return;
    PlaySound(SoundInventory::ChargeFile(m_inventory.ChargeWord(), Variant(m_chargeRandom, k)));
}

void SoundEffects::ShowMineExplosion(HexPos hex, int position)
{
    Control& engine = m_host.Engine();
    if (!engine.Contains(hex.x, hex.y))
        return;
    if (engine.HasHexFlags(hex.x, hex.y, HexFlameMine))
        PlayWeaponSound(kFlameMineClass, true);
    else
        PlayMineSound();
    // The sound is played for a hidden hex as well; only the picture depends on the hex being
    // revealed.
    if (engine.IsHexRevealed(hex.x, hex.y))
        m_host.AnimateExplosion(hex.x, hex.y, position);
}

void SoundEffects::PlayMineSound()
{
    const int k = m_inventory.MineCount();
    // Without counted variants the single file "Mine.wav" is tried, where most other categories
    // would stay silent.
    PlaySound(k > 0 ? SoundInventory::MineFile(Variant(m_mineRandom, k)) : std::string("Mine.wav"));
}

void SoundEffects::PlayImpactSound()
{
    const int k = m_inventory.ImpactCount();
    if (k <= 0)
        return;
    StopMovementSound();
    PlaySound(SoundInventory::ImpactFile(Variant(m_impactRandom, k)));
}

void SoundEffects::PlayHitSound()
{
    // A fixed file has no count to test, so the movement sound is stopped even if "Hit.wav" then
    // fails to play.
    StopMovementSound();
    PlaySound("Hit.wav");
}

void SoundEffects::PlayIncomingSound()
{
    StartIncomingSound();
}

int SoundEffects::StartIncomingSound()
{
    const int k = m_inventory.IncomingCount();
    return k > 0 ? PlaySound(SoundInventory::IncomingFile(Variant(m_incomingRandom, k))) : 0;
}

void SoundEffects::PlayCrashSound()
{
    PlaySound("Crash.wav");
}

void SoundEffects::PlayAirborneSound()
{
    PlaySound("Airborne.wav");
}

void SoundEffects::PlayRallySound(int nationality)
{
    const int k = m_inventory.RallyCount(nationality);
    if (k > 0)
        PlaySound(SoundInventory::RallyFile(nationality, Variant(m_rallyRandom, k)));
}

// --- Background sounds ------------------------------------------------------------

void SoundEffects::PlayNextBackground()
{
    // A set number out of range and a set without files both fall back to the general background
    // sounds.
    const int set = m_host.Engine().SoundSet();
    if (set >= 0 && set < SoundInventory::BackgroundSetCount && m_inventory.SetCount(set) > 0)
        PlayBackground(SoundInventory::SetFile(set, Variant(m_backgroundRandom, m_inventory.SetCount(set))));
    else if (m_inventory.BackgroundCount() > 0)
        PlayBackground(SoundInventory::BackgroundFile(Variant(m_backgroundRandom, m_inventory.BackgroundCount())));
}

void SoundEffects::PlayBackground(const std::string& name)
{
    if (!m_host.BackgroundSoundsOn())
        return;
    // The old sound must be stopped while its id is still known; the id is overwritten below.
    if (m_backgroundId != 0)
        m_player.Stop(m_backgroundId);
    // StartSound takes this object over. When the sound ends, its notice reaches OnSoundNotice,
    // which continues the chain.
    auto* notify = new SoundNotify(m_host.NoticeWindow(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
    m_backgroundId = StartSound(SoundInventory::PathOf(m_inventory.BackgroundFolder(), name), notify);
    // A sound that did not start will send no end notice: it is not playing,
    // so that the pause timer can start the next one.
    m_backgroundPlaying = m_backgroundId != 0;
}

// Does not stop a background sound already playing; it only holds back the next. Each combat sound
// restarts the 30 seconds: with sounds at 0 and 20 seconds the pause ends at 50.
void SoundEffects::PauseBackground()
{
    if (!m_host.BackgroundSoundsOn() || m_inventory.IsContinuous(m_host.Engine().SoundSet()))
        return;
    m_pausePending = true;
    m_host.SetWindowTimer(BackgroundTimer, BackgroundPauseMilliseconds);
}

void SoundEffects::StopBackground()
{
    // The timer goes first, so that a pause still running cannot start a new background sound
    // after the stop.
    m_host.KillWindowTimer(BackgroundTimer);
    if (m_backgroundId != 0)
        m_player.Stop(m_backgroundId);
    m_backgroundId = 0;
    // Nothing waits and nothing plays any more: the next start plays at once.
    m_pausePending = false;
    m_backgroundPlaying = false;
}

bool SoundEffects::OnTimer(int id)
{
    if (id == BackgroundTimer)
    {
        // Window timers repeat until they are killed; this makes the pause a single one.
        m_host.KillWindowTimer(BackgroundTimer);
        m_pausePending = false;
        // If a sound is still playing when the pause ends, nothing starts here: with
        // m_pausePending now false, its end notice starts the next one.
        if (!m_backgroundPlaying)
            PlayNextBackground();
        return true;
    }
    if (id == MovementTimer)
    {
        m_host.KillWindowTimer(MovementTimer);
        // -1 stands for no class, so the next step sounds even when its class is the same as
        // before.
        m_playingMovementClass = -1;
        return true;
    }
    return false;
}

void SoundEffects::OnSoundNotice(platform::WParam wParam, platform::LParam /*lParam*/)
{
    m_backgroundPlaying = false;
    // During a pause the chain rests here and the timer takes it up again. A notice of any other
    // kind marks the sound as ended but starts nothing.
    if (wParam == MCI_NOTIFY_SUCCESSFUL && !m_pausePending)
        PlayNextBackground();
}

// --- Introduction -------------------------------------------------------------------

namespace
{
// A step of the introduction: the dialog, which tells the notice window
// when it has ended (a key, a click, its time-out or its sound's end).
template <class Base> class IntroStep : public Base
{
public:
    template <class... Args>
    explicit IntroStep(platform::Window* notice, Args&&... args) : Base(std::forward<Args>(args)...), m_notice(notice)
    {
    }

    void OnOK() override
    {
        Base::OnOK();
        TellIfEnded();
    }
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override
    {
        Base::OnKeyDown(key, repeatCount, flags);
        TellIfEnded();
    }
    void OnLButtonDown(unsigned flags, platform::Point point) override
    {
        Base::OnLButtonDown(flags, point);
        TellIfEnded();
    }
    void OnTimer(int id) override
    {
        Base::OnTimer(id);
        TellIfEnded();
    }
    // Like the other overrides, lets the base act first and then checks for the end, so that an
    // end brought about by this very message is noticed.
    void OnMessage(unsigned message, platform::WParam w, platform::LParam l) override
    {
        Base::OnMessage(message, w, l);
        TellIfEnded();
    }

private:
    void TellIfEnded()
    {
        // One handler may run inside another, so the same end can be seen twice; m_told keeps it
        // to one message.
        if (m_told || !this->hasEnded() || !m_notice)
            return;
        m_told = true;
        // Posted, not called directly: ContinueIntro destroys this dialog, which must not happen
        // while one of its own handlers is still running.
        m_notice->post(SoundEffects::kIntroStepMessage, 0, 0);
    }

    platform::Window* m_notice;
    bool m_told = false;
};
} // namespace

void SoundEffects::PlayIntro()
{
    if (m_introStage != 0)
        return;
    // The curtain is the parent of both steps, so it is made before them.
    m_curtain = std::make_unique<XCCurtain>("BlankDialog", nullptr);
    m_curtain->createModeless();
    m_introStage = 1;

    std::string video = SoundInventory::PathOf(m_videosFolder, "intro.wmv");
    if (!GameFiles::Game().Exists(video))
        video = SoundInventory::PathOf(m_videosFolder, "intro.avi");
    // Without either video no step is made, and the call of ContinueIntro below goes straight on
    // to the cover.
    if (GameFiles::Game().Exists(video))
    {
        m_introStep = std::make_unique<IntroStep<XCVideo>>(m_host.NoticeWindow(), "VideoDialog", m_curtain.get(),
                                                           video.c_str(), nullptr, 0);
        m_introStep->createModeless();
    }
    // Returns at once while the video shows. If the video ended during its creation this moves on
    // to the cover, and the message it posted then finds the cover showing and does nothing.
    ContinueIntro();
}

void SoundEffects::ContinueIntro()
{
    // Makes surplus messages harmless: a call with no introduction running, or with a step still
    // showing, changes nothing.
    if (m_introStage == 0 || (m_introStep && !m_introStep->hasEnded()))
        return;
    if (m_introStage == 1)
    {
        m_introStep.reset();
        m_introStage = 2;
        m_introStep = std::make_unique<IntroStep<XCSplash>>(
            m_host.NoticeWindow(), "BlankDialog", m_curtain.get(),
            m_host.CombatSoundsOn() ? "Media/cover.wav" : nullptr, "cover.bmp", kCoverMilliseconds);
        m_introStep->createModeless();
        // A cover that has already ended by now falls through to the closing steps instead of
        // waiting for its message.
        if (!m_introStep->hasEnded())
            return;
    }
    // Cleared first, so that a further call arriving during the steps below returns at once.
    m_introStage = 0;
    m_host.BringToTop();
    // Only asks the window to close; the object stays in m_curtain until TakeIntroCurtain hands it
    // over. The pointer is null if it was taken earlier.
    if (m_curtain)
        m_curtain->postClose();
    m_introStep.reset();
}

std::unique_ptr<XCCurtain> SoundEffects::TakeIntroCurtain()
{
    // Ownership passes to the caller; a second call returns null until PlayIntro has made a new
    // curtain.
    return std::move(m_curtain);
}
