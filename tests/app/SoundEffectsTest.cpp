/*
 * Tests the sound effects of a battle end to end, with a real engine, sound player and window but
 * a virtual audio output and a clock moved by hand. Test sounds are constant tones and the output
 * is their sum, so one sample read by Heard() tells which files are playing. TestFrame stands
 * between the parts: it records the view calls that SoundEffects makes and passes timers and sound
 * notices back to it. Tests write their sound files first, then call Start(), which counts them
 * and connects the effects to the frame. Sound time moves with the output and timer time with the
 * clock, and a test moves the two separately.
 */
#include "SoundEffects.h"

#include "Control.h"
#include "GameFiles.h"
#include "HexStack.h"
#include "LoadType.h"
#include "Logging.h"
#include "SoundInventory.h"
#include "SoundNotify.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "XCCurtain.h"
#include "XCSoundDS.h"
#include "engine/fixtures/BattleFixtures.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "window/Application.h"
#include "window/Window.h"
#include "xmfc/WaveBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace wavebytes;

namespace
{

// Samples per second of both the test files and the steps of the output, so advancing the output
// by kRate frames plays one second of a file.
constexpr std::size_t kRate = 22050;

// The frame as the sound services see it: its settings, its timers and
// notices on a real window under the manual clock, and a record of the view
// and frame calls the effects make.
class TestFrame : public platform::Window, public SoundHost
{
public:
    bool CombatSoundsOn() const override { return combat; }
    bool BackgroundSoundsOn() const override { return background; }
    int FireStepDelay() const override { return fireStepDelay; }
    Control& Engine() override { return *engine; }
    // Starts a real window timer as well as noting its interval, so that moving the manual clock
    // makes it fire and come back through OnTimer.
    void SetWindowTimer(int id, int milliseconds) override
    {
        // The entry stays after KillWindowTimer, so it tells how a timer was last set and not
        // whether it still runs; ask isTimerRunning for that.
        intervals[id] = milliseconds;
        setTimer(id, milliseconds);
    }
    void KillWindowTimer(int id) override { killTimer(id); }
    // End notices are sent to this window, which is how they reach OnMessage and from there the
    // effects.
    platform::Window* NoticeWindow() override { return this; }
    void SetHotSpot(int x, int y) override { Record("SetHotSpot", x, y); }
    void ShowHex(int x, int y, bool centre) override { Record(centre ? "ShowHex centred" : "ShowHex", x, y); }
    void JumpToHex(int x, int y, bool centre) override { Record(centre ? "JumpToHex centred" : "JumpToHex", x, y); }
    void BringToTop() override { calls.push_back("BringToTop"); }
    void RedrawHex(int x, int y) override { Record("RedrawHex", x, y); }
    void AnimateFire(const LoadType& load, HexPos from, HexPos to, int slot, int efficiency, int losMode,
                     bool waitWhenHidden) override
    {
        // The text is compared by the tests, for example "AnimateFire Rifle Ball (1, 1) (3, 1)
        // slot ...", so a change of wording here must be made there too.
        std::ostringstream s;
        s << "AnimateFire " << load.name << " (" << from.x << ", " << from.y << ") (" << to.x << ", " << to.y
          << ") slot " << slot << " efficiency " << efficiency << " los " << losMode
          << (waitWhenHidden ? " sounded" : " quiet");
        calls.push_back(s.str());
    }
    void AnimateImpact(const LoadType& load, HexPos at) override
    {
        Record(std::string("AnimateImpact ") + load.name.c_str(), at.x, at.y);
    }
    void AnimateExplosion(int x, int y, int position) override
    {
        Record("AnimateExplosion " + std::to_string(position), x, y);
    }
    void AnimateExplosionType3(int x, int y) override { Record("AnimateExplosionType3", x, y); }

    void OnTimer(int id) override
    {
        // There are no effects before Start() and during teardown, and tests that make their own
        // SoundEffects leave this null as well; a timer that fires then is dropped.
        if (effects)
            effects->OnTimer(id);
    }
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override
    {
        // Other window messages are ignored. The notice is handled when the messages are
        // processed, not at the moment the sound ends, which is why PlayOut finishes with
        // processEvents.
        if (message == MM_MCINOTIFY && effects)
            effects->OnSoundNotice(wParam, lParam);
    }

    // Writes a call as its name and hex, such as "ShowHex (2, 3)", the form in which the tests
    // compare it.
    void Record(const std::string& what, int x, int y)
    {
        calls.push_back(what + " (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }

    bool combat = true;
    bool background = true;
    // Above zero is normal speed and 0 is fast mode; the tests use 50 and 0.
    int fireStepDelay = 50;
    // Not owned. Engine() dereferences it without a check, so SetUp sets it before a sound can be
    // asked for.
    Control* engine = nullptr;
    // Not owned. Start() sets it, and TearDown clears it before the effects are destroyed.
    SoundEffects* effects = nullptr;
    std::vector<std::string> calls;
    std::map<int, int> intervals; // the last interval each timer was set to
};

// The basic battle's data with sound classes: the rifle's ball sounds class 5
// and explodes as class 6, the shell sounds its own class 7 and bursts with a
// picture and a radius; the truck is an aircraft (class 4) and the helicopter (class 3)
// carries a gun.
const char* kLoads = "4 0 8 0 6 0 5 6 -1 0 0 Rifle Ball\n"
                     "20 10 12 2 6 2049 7 8 2 1 1 Shell\n";
const char* kVehicles = "10 2 20 10 4 6 16 4 1 1 Truck\nRifle\n"
                        "60 4 12 0 6 6 1 2 2 1 Tank\nField Gun\n"
                        "20 2 30 6 3 6 2 3 3 1 Helicopter\nField Gun\n"
                        "30 3 14 8 5 6 1 2 4 0 Halftrack\n";

// Gives each test a game folder, an engine with the basic battle loaded, a player and a frame. The
// effects themselves are not made here, because their inventory must be counted after the test has
// written its files.
class SoundEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder carries the test's name, so that tests do not see each other's sounds or
        // logs.
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-app-effects" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would be counted as sounds, so the folder starts empty.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "Media");
        GameFiles::SetGameFolder(m_root);
        // The program log goes into the test's folder, where ProgramLog() reads it back.
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
        // A message box would stop an unattended run. Here it fails the test and is answered with
        // OK, so the code under test goes on.
        SetPromptFunction(
            [](const char* text, const char*, unsigned)
            {
                ADD_FAILURE() << "unexpected box: " << text;
                return int(IDOK);
            });
        // With a fixed seed the choice of sound variants can be repeated: a test draws the same
        // numbers from a generator of its own with 12345.
        SetSeedProvider([] { return 12345u; });
        const fs::path data = fs::path(TORVALE_SOURCE_DIR) / "tests" / "fixtures" / "battle";
        for (const char* name : {"Weapons.dat", "test.map", "test.oob"})
            fs::copy_file(data / name, m_root / name, fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(TORVALE_FIXTURES) / "parameters" / "defaults-v8-crlf.par", m_root / "test.par",
                      fs::copy_options::overwrite_existing);
        // These two are written by the test and not copied, because the fixtures' sound classes
        // are not the ones expected here.
        WriteText("Loads.dat", kLoads);
        WriteText("Vehicles.dat", kVehicles);

        // The clock comes before the windows, so that the timers they start run on it and not on
        // real time.
        m_clock = std::make_unique<platform::ManualClock>();
        m_output = std::make_shared<platform::VirtualOutput>();
        // The output must be in place before the player's create below; m_player itself was
        // constructed earlier, as a member, with no output chosen yet.
        platform::AudioOutput::setShared(m_output);
        platform::ensureApplication();
        ASSERT_TRUE(m_player.create(nullptr, {0, 0, 1, 1}, 0));
        ASSERT_TRUE(m_frame.create(nullptr, {0, 0, 64, 64}, 0));
        // The order of battle reads the data files when the engine is made.
        m_engine = std::make_unique<Control>();
        m_frame.engine = m_engine.get();
        // Sound set 0 is the default; a test that needs another one calls LoadBattle again before
        // Start().
        LoadBattle(0);
    }

    void TearDown() override
    {
        // The order matters: the frame lets go of the effects first, so that a timer or message
        // during the rest of the teardown does not reach a destroyed object. The windows go before
        // the clock that their timers use.
        m_frame.effects = nullptr;
        m_effects.reset();
        m_frame.destroy();
        m_player.destroy();
        m_clock.reset();
        // The output, seed, prompt, log paths and game folder are settings of the whole process,
        // so they are put back for the next test.
        platform::AudioOutput::setShared(nullptr);
        SetSeedProvider({});
        SetPromptFunction({});
        SetLogPaths("", "", "");
        GameFiles::SetGameFolder(fs::path());
    }

    void WriteText(const std::string& name, const std::string& text) const
    {
        const fs::path path = m_root / name;
        // The name may hold a folder, as in "Media/Background0.wav", which is made when it is not
        // there yet.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before a test goes on to read it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Half a second of one constant sample value, so that what is heard
    // tells which sounds play: the output is the sum of the playing ones.
    void Sound(const std::string& name, std::int16_t tone, std::size_t frames = kRate / 2) const
    {
        const fs::path path = m_root / "Media" / name;
        // The name may hold a folder here too, as for the rally sound that lies in a nationality's
        // own folder.
        fs::create_directories(path.parent_path());
        WriteFile(path, Wave(1, 16, kRate, Pcm16(std::vector<std::int16_t>(frames, tone))));
    }

    // The basic battle with the given sound set.
    void LoadBattle(int soundSet)
    {
        // The sound set is the fifth number of this scenario line: for set 2, "0 0 50 0 0 "
        // becomes "0 0 50 0 2 ".
        const std::string text = battle_fixtures::Replaced(battle_fixtures::BasicScenario(), "\n0 0 50 0 0 ",
                                                           "\n0 0 50 0 " + std::to_string(soundSet) + " ");
        std::istringstream in(text);
        ASSERT_TRUE(m_engine->ReadScenarioFile(in, true)) << m_engine->ReadError();
        // Shows that the replacement took effect. If the line in the basic scenario ever changed,
        // the text would not be found and the old set would stay.
        ASSERT_EQ(m_engine->SoundSet(), soundSet);
    }

    // Counts the folder (as the frame does once) and makes the services.
    void Start()
    {
        // Sound files and "sounds.dat" must be written before this point, since the inventory is
        // made here.
        m_inventory = std::make_unique<SoundInventory>(GameFiles::Game(), "Media", "Media", "Fury");
        m_effects = std::make_unique<SoundEffects>(m_frame, *m_inventory, m_player, "Media");
        // From here on the frame's timers and notices reach the effects.
        m_frame.effects = m_effects.get();
    }

    // What the output plays now (the left channel of the next frame).
    int Heard()
    {
        // Moves the output by a single frame, so reading hardly shortens a sound: half a second is
        // 11025 frames. The last two samples are that frame, left then right, hence size minus 2.
        m_output->advance(1);
        return m_output->samples()[m_output->samples().size() - 2];
    }

    // Plays the output on with the player's service passes, then handles
    // what was posted (the end notices). A half-second sound in its
    // 4-second buffer has ended and gone after five.
    void PlayOut(int seconds = 5)
    {
        for (int i = 0; i < seconds; ++i)
        {
            // Goes second by second because the player is serviced by hand: without a pass after
            // each step its 4-second buffers would not be looked after in time.
            m_output->advance(kRate);
            m_player.ServicePass();
        }
        // Notices are handled after the whole loop, so a background sound that they start has just
        // begun when the test looks at it. The manual clock is not moved here, so timers 8 and 9
        // stay where they were.
        platform::processEvents();
    }

    // Works on the side that is to move now. Tests that go through several rows undo it with
    // SetManual.
    void MakeSideToMoveAutomatic() { m_engine->SetAIControl(m_engine->Side(), false); }

    // The cast is not checked, so the id must be that of a unit in the order of battle.
    UnitItem* Unit(int id) { return static_cast<UnitItem*>(m_engine->Order().FindById(id)); }

    // Returns an empty string when no log has been written, so a test for a missing entry also
    // holds when there is no file at all.
    std::string ProgramLog() const
    {
        std::ifstream in(m_root / "torvale.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_root;
    std::unique_ptr<platform::ManualClock> m_clock;
    std::shared_ptr<platform::VirtualOutput> m_output;
    // Manual service means that no thread runs behind the test: the player does its upkeep when
    // ServicePass is called, as PlayOut does.
    XCSoundDS m_player{4, 1, XCSoundDS::Service::Manual};
    std::unique_ptr<Control> m_engine;
    TestFrame m_frame;
    std::unique_ptr<SoundInventory> m_inventory;
    // Declared after the frame, the inventory and the player it is made with, so it would be
    // destroyed before them even without TearDown.
    std::unique_ptr<SoundEffects> m_effects;
};

} // namespace

// --- PlaySound -------------------------------------------------------------------

TEST_F(SoundEffectsTest, ACombatSoundPlaysFromTheSoundsFolderAndPausesTheBackground)
{
    Sound("Hit.wav", 50);
    Start();
    const int id = m_effects->PlaySound("Hit.wav");
    // The id 0 means that nothing was started; the other tests rely on this too.
    EXPECT_NE(id, 0);
    EXPECT_EQ(Heard(), 50);
    EXPECT_TRUE(m_effects->BackgroundPausePending());
    EXPECT_TRUE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
}

TEST_F(SoundEffectsTest, WithCombatSoundsOffNothingPlaysAndNothingPauses)
{
    Sound("Hit.wav", 50);
    Start();
    m_frame.combat = false;
    EXPECT_EQ(m_effects->PlaySound("Hit.wav"), 0);
    EXPECT_EQ(Heard(), 0);
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
}

TEST_F(SoundEffectsTest, TheFastAutomaticOpponentIsSilentButStillPausesTheBackground)
{
    Sound("Hit.wav", 50);
    Start();
    struct Row
    {
        int delay;
        bool automatic;
        bool heard;
    };
    // Both conditions are needed for silence: delay 0 alone or an automatic side alone is still
    // heard. The background is paused in all four rows.
    const Row rows[] = {
        {50, false, true},
        {0, false, true},  // a human side is heard in fast mode
        {50, true, true},  // the automatic side is heard at normal speed
        {0, true, false},  // fast automatic play is silent
    };
    for (const Row& row : rows)
    {
        // Clears the pause and timer 8 left by the row before; otherwise the checks below would
        // pass without this row having set them.
        m_effects->StopBackground();
        m_frame.fireStepDelay = row.delay;
        if (row.automatic)
            MakeSideToMoveAutomatic();
        else
            m_engine->SetManual(m_engine->Side());
        const int id = m_effects->PlaySound("Hit.wav");
        EXPECT_EQ(id != 0, row.heard) << "delay " << row.delay << " automatic " << row.automatic;
        EXPECT_EQ(m_effects->IsSilent(), !row.heard);
        EXPECT_TRUE(m_effects->BackgroundPausePending()) << "delay " << row.delay << " automatic " << row.automatic;
        EXPECT_TRUE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
        // The clock and output hardly move in this loop, so a sound not stopped here would still
        // be playing in the next row.
        if (id != 0)
            m_player.Stop(id);
    }
}

TEST_F(SoundEffectsTest, AMissingSoundIsSkippedAndLoggedOnce)
{
    Start();
    EXPECT_EQ(m_effects->PlaySound("Crash.wav"), 0);
    EXPECT_EQ(m_effects->PlaySound("Crash.wav"), 0);
    // A third try through another method, so that the single log entry is shown to hold for the
    // file and not for one caller.
    m_effects->PlayCrashSound();
    const std::string log = ProgramLog();
    const std::size_t first = log.find("Media/Crash.wav");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching on from just after the first match finds a second entry if there is one.
    EXPECT_EQ(log.find("Media/Crash.wav", first + 1), std::string::npos) << log;
}

TEST_F(SoundEffectsTest, WithoutASoundDeviceEverySoundIsSilentAndNothingIsLogged)
{
    Sound("Hit.wav", 50);
    XCSoundDS silent(4, 1, XCSoundDS::Service::Manual);
    // The device must be replaced before create below. The fixture's own player was created with
    // the virtual output and is not used here.
    platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
    ASSERT_TRUE(silent.create(nullptr, {0, 0, 1, 1}, 0));
    SoundInventory inventory(GameFiles::Game(), "Media", "Media", "");
    SoundEffects effects(m_frame, inventory, silent, "Media");
    EXPECT_EQ(effects.PlaySound("Hit.wav"), 0);
    effects.PlayHitSound();
    // The file exists, so the missing device is the one reason for the silence, and that must not
    // be reported as a fault of the file.
    EXPECT_EQ(ProgramLog().find("cannot be played"), std::string::npos);
}

TEST_F(SoundEffectsTest, VariantsAreDrawnFromTheSeedProvidersSeed)
{
    const int tones[] = {10, 20, 40};
    Sound("Impact0.wav", tones[0]);
    Sound("Impact1.wav", tones[1]);
    Sound("Impact2.wav", tones[2]);
    Start();
    // The impact generator is made on first use with the provider's seed.
    RandomSC expected(12345u);
    for (int i = 0; i < 6; ++i)
    {
        // Draws one number for each play, in step with the effects' own generator. The number is
        // scaled and cut: 0.5 * 3 = 1.5 gives variant 1, so tone 20 is expected.
        const int variant = static_cast<int>(expected.Next() * 3);
        m_effects->PlayImpactSound();
        EXPECT_EQ(Heard(), tones[variant]) << "play " << i;
        // Lets the sound end before the next play; otherwise the tones would add up, and 10 + 20
        // would match no variant.
        PlayOut();
    }
}

// --- Fire sounds ---------------------------------------------------------------------

TEST(SoundEffectsFirePass, AtMostFourDistinctClassesSoundInTheOrderOfTheFirers)
{
    struct Row
    {
        const char* what;
        std::vector<FireCandidate> firers;
        std::vector<int> sounded;
    };
    // A firer is a pair of sound class and whether it can fire; class -1 has no sound. In the row
    // with repeats, 1 1 2 1 3 2 4 5, the new classes 1, 2, 3 and 4 take the four places, so 5
    // comes too late.
    const Row rows[] = {
        {"five classes: the first four", {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}}, {1, 2, 3, 4}},
        {"one class five times: once", {{7, true}, {7, true}, {7, true}, {7, true}, {7, true}}, {7}},
        {"no sound takes no place", {{-1, true}, {1, true}, {-1, true}, {2, true}, {3, true}, {4, true}}, {1, 2, 3, 4}},
        {"a firer that cannot fire takes no place", {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}},
         {2, 3, 4, 5}},
        {"repeats between new classes", {{1, true}, {1, true}, {2, true}, {1, true}, {3, true}, {2, true}, {4, true}, {5, true}},
         {1, 2, 3, 4}},
        {"class 0 is a class", {{0, true}, {0, true}}, {0}},
        {"nothing", {}, {}},
        {"only silent firers", {{-1, true}, {3, false}}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SoundEffects::FireClasses(row.firers), row.sounded) << row.what;
}

TEST_F(SoundEffectsTest, TheFirePassPlaysTheLoadsWeaponSoundAndTheImpactPassItsExplosionSound)
{
    Sound("5Weapon0.wav", 100);
    Sound("6Explosion0.wav", 200);
    Start();
    // The Republican stack at (1, 1): squad, rifle, leader; the rifle fires.
    const int positions[] = {1, 2, 3};
    // Makes sure that the rifle really can fire at this hex, so that a silent pass below would be
    // the fault of the sounds and not of the setup.
    ASSERT_TRUE(m_engine->CanWeaponFireAt(HexStack::NodeAt(m_engine->StackAt(1, 1), 2), {1, 1}, {3, 1}));
    EXPECT_TRUE(m_effects->PlayFireSounds({1, 1}, {3, 1}, positions, 3, true));
    EXPECT_EQ(Heard(), 100);
    // The last argument chooses the pass: true for the weapon sounds, false for the explosion
    // sounds of the same firers.
    EXPECT_TRUE(m_effects->PlayFireSounds({1, 1}, {3, 1}, positions, 3, false));
    // The firing sound has played for just one frame, so both are heard: 100 + 200 = 300.
    EXPECT_EQ(Heard(), 300);
    EXPECT_EQ(m_player.PlayingCount(), 2);

    // Without the rifle nobody has a load: no sound, false.
    const int withoutRifle[] = {1, 3};
    EXPECT_FALSE(m_effects->PlayFireSounds({1, 1}, {3, 1}, withoutRifle, 2, true));
    EXPECT_EQ(m_player.PlayingCount(), 2);
}

TEST_F(SoundEffectsTest, AFireActionWithoutFirersOrOffTheMapDoesNothing)
{
    Sound("5Weapon0.wav", 100);
    Start();
    const int positions[] = {2};
    // The fire calls fail in turn on a count of zero, a negative count, no positions, a target off
    // the map and a source off the map. The sound file exists, so it is the arguments that keep
    // them silent.
    m_effects->AnimateFire({1, 1}, {3, 1}, positions, 0);
    m_effects->AnimateFire({1, 1}, {3, 1}, positions, -1);
    m_effects->AnimateFire({1, 1}, {3, 1}, nullptr, 1);
    m_effects->AnimateFire({1, 1}, {60, 1}, positions, 1);
    m_effects->AnimateFire({-1, 1}, {3, 1}, positions, 1);
    m_effects->PlayMovementSoundAt({1, 1}, positions, -1, false, false);
    m_effects->PlayMovementSoundAt({9, 9}, positions, 1, false, false);
    EXPECT_TRUE(m_frame.calls.empty());
    EXPECT_EQ(m_player.PlayingCount(), 0);
}

TEST_F(SoundEffectsTest, OneFireActionSoundsFiresAndImpactsInOrder)
{
    Sound("5Weapon0.wav", 100);
    Start();
    const int positions[] = {1, 2, 3};
    m_effects->AnimateFire({1, 1}, {3, 1}, positions, 3);
    ASSERT_EQ(m_frame.calls.size(), 3u);
    EXPECT_EQ(m_frame.calls[0], "RedrawHex (1, 1)");
    // rfind from position 0 asks whether the text starts with this. The slot and efficiency are
    // left open because they are not what is tested.
    EXPECT_EQ(m_frame.calls[1].rfind("AnimateFire Rifle Ball (1, 1) (3, 1) slot ", 0), 0u) << m_frame.calls[1];
    EXPECT_NE(m_frame.calls[1].find(" los 0 sounded"), std::string::npos) << m_frame.calls[1];
    EXPECT_EQ(m_frame.calls[2], "AnimateImpact Rifle Ball (3, 1)");
    EXPECT_EQ(Heard(), 100) << "the rifle's firing sound; its explosion sound has no file";
}

TEST_F(SoundEffectsTest, TheFirstLoadWithAnExplosionPictureIsAnimatedElseTheFirstLoad)
{
    Start();
    // The field gun (shell, with a picture) joins the rifle (ball, without) at (1, 1).
    m_engine->PlaceCounter(Counter(Unit(16)), 1, 1);
    const List<Counter>& stack = m_engine->StackAt(1, 1);
    // Positions count from 1 and the new counter lies last, so the stack's count is its position.
    const int gun = stack.Count();
    ASSERT_TRUE(m_engine->CanWeaponFireAt(HexStack::NodeAt(stack, gun), {1, 1}, {3, 1}));
    struct Row
    {
        std::vector<int> positions;
        const char* animated;
    };
    // The shell is animated whether its gun is named first or second, so the picture decides
    // before the order does. No sound files are written: the animation does not depend on them.
    const Row rows[] = {
        {{2, gun}, "AnimateImpact Shell (3, 1)"},
        {{gun, 2}, "AnimateImpact Shell (3, 1)"},
        {{2}, "AnimateImpact Rifle Ball (3, 1)"},
    };
    for (const Row& row : rows)
    {
        m_frame.calls.clear();
        m_effects->AnimateFire({1, 1}, {3, 1}, row.positions.data(), static_cast<int>(row.positions.size()));
        ASSERT_FALSE(m_frame.calls.empty());
        // The impact is the last call of a fire action, after the redraw and the shots.
        EXPECT_EQ(m_frame.calls.back(), row.animated);
    }
}

// --- Shot effects --------------------------------------------------------------------

TEST_F(SoundEffectsTest, ShotEffectsWaitOnTheClockUnlessTheFastOpponentIsMoving)
{
    // Sounds longer than every wait: each wait is cut at its own length.
    constexpr std::size_t kLong = kRate * 6;
    // Different tones for each file, so that the tone left after the wait names the sound that was
    // chosen.
    Sound("3Movement0.wav", 300, kLong);
    Sound("4Movement0.wav", 400, kLong);
    Sound("Incoming0.wav", 500, kLong);
    Sound("6Explosion0.wav", 600, kLong);
    Sound("7Weapon0.wav", 700, kLong);
    Start();
    struct Row
    {
        const char* what;
        int item;
        bool approach;
        bool fast;
        std::uint64_t wait;
        int heard;
        const char* call;
    };
    // Waits are in milliseconds. Approaching aircraft wait 2 seconds, the other approaches 4. The
    // last four rows repeat earlier shots with the fast automatic side, where both the wait and
    // the sound fall away but the hex is still shown.
    const Row rows[] = {
        {"aircraft approaching", 17, true, false, 2000, 400, "ShowHex (2, 3)"},
        {"helicopter approaching", 28, true, false, 4000, 300, "ShowHex (2, 3)"},
        {"rifle ball approaching: incoming", 15, true, false, 4000, 500, "ShowHex (2, 3)"},
        {"shell with its own sound approaching", 25, true, false, 4000, 700, "ShowHex (2, 3)"},
        {"rifle ball striking without a picture", 15, false, false, 2000, 600, "ShowHex (2, 3)"},
        // No file for its explosion sound: its firing sound instead.
        {"shell bursting with a radius: no wait", 25, false, false, 0, 700, "AnimateImpact Shell (2, 3)"},
        {"aircraft approaching, fast", 17, true, true, 0, 0, "ShowHex (2, 3)"},
        {"helicopter approaching, fast", 28, true, true, 0, 0, "ShowHex (2, 3)"},
        {"rifle ball approaching, fast", 15, true, true, 0, 0, "ShowHex (2, 3)"},
        {"rifle ball striking, fast", 15, false, true, 0, 0, "ShowHex (2, 3)"},
    };
    for (const Row& row : rows)
    {
        m_frame.calls.clear();
        // Fast play needs both the delay of 0 and an automatic side, so the two are set together
        // and set back for the normal rows.
        m_frame.fireStepDelay = row.fast ? 0 : 50;
        if (row.fast)
            MakeSideToMoveAutomatic();
        else
            m_engine->SetManual(m_engine->Side());
        // The test does not move the clock between the two readings, so the difference is what the
        // effects themselves waited.
        const std::uint64_t before = m_clock->now();
        m_effects->PlayShotEffects(Unit(row.item), 0, 0, {2, 3}, row.approach);
        EXPECT_EQ(m_clock->now() - before, row.wait) << row.what;
        // Still heard after the wait, since a 6-second sound outlasts the longest one of 4
        // seconds.
        EXPECT_EQ(Heard(), row.heard) << row.what;
        bool called = false;
        // The call is looked for among all that were recorded, as a shot may make others before or
        // after it.
        for (const std::string& call : m_frame.calls)
            called = called || call == row.call;
        EXPECT_TRUE(called) << row.what;
        // Silence for the next row.
        PlayOut(8);
        // PlayOut does not move the clock, so the movement class would still be held and the same
        // class would start nothing in a later row. Calling the timer by hand ends it.
        m_effects->OnTimer(SoundEffects::MovementTimer);
    }
}

// The waits are there for the shot's sound: a sound that does not play is
// not waited for, and a short one is waited for as long as it lasts.
TEST_F(SoundEffectsTest, AShotWaitsOnlyWhileItsSoundPlays)
{
    // 33075 frames, which is 1500 ms and less than the 2000 and 4000 ms limits, so an expected
    // wait of 1500 must come from the sound's own length.
    constexpr std::size_t kShort = kRate * 3 / 2; // 1.5 s
    struct Row
    {
        const char* what;
        int item;
        bool approach;
        bool device;
        bool combat;
        bool files;
        std::uint64_t wait;
    };
    // Each row with a wait of 0 takes away one thing, the device, the setting or the files, and
    // leaves the other two in place. One missing thing must be enough to drop the wait.
    const Row rows[] = {
        {"incoming, no sound device", 15, true, false, true, true, 0},
        {"incoming, combat sounds off", 15, true, true, false, true, 0},
        {"incoming, no sound file", 15, true, true, true, false, 0},
        {"incoming, a short sound", 15, true, true, true, true, 1500},
        {"own sound approaching, no sound device", 25, true, false, true, true, 0},
        {"own sound approaching, a short sound", 25, true, true, true, true, 1500},
        {"aircraft approaching, no sound device", 17, true, false, true, true, 0},
        {"helicopter approaching, combat sounds off", 28, true, true, false, true, 0},
        {"helicopter approaching, a short sound", 28, true, true, true, true, 1500},
        {"aircraft approaching, a short sound", 17, true, true, true, true, 1500},
        {"striking without a picture, no sound device", 15, false, false, true, true, 0},
        {"striking without a picture, no sound file", 15, false, true, true, false, 0},
        {"striking without a picture, a short sound", 15, false, true, true, true, 1500},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Built anew for each row, so that a row without files does not find those of the row
        // before.
        fs::remove_all(m_root / "Media");
        fs::create_directories(m_root / "Media");
        if (row.files)
            for (const char* name : {"3Movement0.wav", "4Movement0.wav", "Incoming0.wav", "6Explosion0.wav",
                                     "7Weapon0.wav"})
                Sound(name, 100, kShort);
        if (!row.device)
            platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
        // The player is made for each row, after the output has been chosen. The frame is not
        // connected to these effects, so its timers do not call them after they are gone.
        XCSoundDS player(4, 1, XCSoundDS::Service::Manual);
        ASSERT_TRUE(player.create(nullptr, {0, 0, 1, 1}, 0));
        SoundInventory inventory(GameFiles::Game(), "Media", "Media", "");
        SoundEffects effects(m_frame, inventory, player, "Media");
        m_frame.combat = row.combat;
        const std::uint64_t before = m_clock->now();
        effects.PlayShotEffects(Unit(row.item), 0, 0, {2, 3}, row.approach);
        EXPECT_EQ(m_clock->now() - before, row.wait);
        // The player lets go of its output before the shared one is put back. Without the second
        // line a row with no device would leave the later rows silent too.
        player.destroy();
        platform::AudioOutput::setShared(m_output);
    }
}

TEST_F(SoundEffectsTest, AShotWithoutALoadDoesNothing)
{
    Start();
    // A missing load or unit must end the call before a wait or a view call is made, so both the
    // clock and the record are checked.
    const std::uint64_t before = m_clock->now();
    m_effects->PlayShotEffects(Unit(15), 0, 5, {2, 3}, false);
    m_effects->PlayShotEffects(Unit(18), 3, 0, {2, 3}, true);
    m_effects->PlayShotEffects(nullptr, 0, 0, {2, 3}, true);
    EXPECT_EQ(m_clock->now(), before);
    EXPECT_TRUE(m_frame.calls.empty());
}

// --- Movement sounds -----------------------------------------------------------------

TEST(SoundEffectsMovementClass, TheClassFollowsVehicleTerrainAndState)
{
    constexpr int clear = TerrainClear;
    constexpr int water = TerrainWater;
    constexpr int shallow = TerrainShallow;
    constexpr std::uint32_t amphibious = VehicleType::Amphibious;
    constexpr std::uint32_t naval = VehicleType::Naval;
    constexpr std::uint32_t glider = VehicleType::Glider;
    struct Row
    {
        const char* what;
        MovementFacts facts;
        int soundClass;
    };
    // Fills in just what the row is about; the other facts keep their defaults.
    auto vehicle = [](int soundClass, std::uint32_t flags, int terrain)
    {
        MovementFacts f;
        f.hasVehicle = true;
        f.vehicleClass = soundClass;
        f.vehicleFlags = flags;
        f.terrain = terrain;
        return f;
    };
    auto foot = [](int terrain)
    {
        MovementFacts f;
        f.terrain = terrain;
        return f;
    };
    // Takes the facts by value, so a row can change its copy without touching another row.
    auto with = [](MovementFacts f, auto change)
    {
        change(f);
        return f;
    };
    // The rows fix the order of the rules where several apply. Skis and a tunnel give 24, so skis
    // come first; a tunnel while diving gives 19, so the tunnel comes before diving; wading on
    // skis gives 17, so shallows on foot win over skis.
    const Row rows[] = {
        {"a unit on foot", foot(clear), 0},
        {"a vehicle", vehicle(12, 0, clear), 12},
        {"a glider on the ground", with(vehicle(12, glider, clear), [](MovementFacts& f) { f.status = Counter::OnGround; }), 22},
        {"a glider in the air", vehicle(12, glider, clear), 12},
        {"an amphibian in water", vehicle(12, amphibious, water), 7},
        {"an amphibian in shallows", vehicle(12, amphibious, shallow), 7},
        {"a naval amphibian in water", vehicle(12, amphibious | naval, water), 17},
        {"a naval amphibian in shallows", vehicle(12, amphibious | naval, shallow), 17},
        {"an amphibian on land", vehicle(12, amphibious, clear), 12},
        {"a boat that is not amphibious in water", vehicle(12, naval, water), 12},
        {"skis", with(foot(clear), [](MovementFacts& f) { f.skis = true; }), 24},
        {"skis win over a tunnel", with(foot(clear), [](MovementFacts& f) { f.skis = f.tunnel = true; }), 24},
        {"a tunnel", with(vehicle(12, 0, clear), [](MovementFacts& f) { f.tunnel = true; }), 19},
        {"a tunnel wins over diving",
         with(vehicle(12, 0, clear), [](MovementFacts& f) { f.tunnel = true; f.status = Counter::Diving; }), 19},
        {"diving", with(vehicle(12, naval, water), [](MovementFacts& f) { f.status = Counter::Diving; }), 7},
        {"wading into shallows", foot(shallow), 17},
        {"crossing shallows on a road bridge", with(foot(shallow), [](MovementFacts& f) { f.roadBridge = true; }), 0},
        {"wading on skis", with(foot(shallow), [](MovementFacts& f) { f.skis = true; }), 17},
        {"a vehicle in shallows", vehicle(12, 0, shallow), 12},
        {"on foot in water", foot(water), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SoundEffects::MovementClass(row.facts), row.soundClass) << row.what;
}

TEST_F(SoundEffectsTest, AMovementClassSoundsOnceUntilTimerNineEndsIt)
{
    Sound("3Movement0.wav", 300);
    Start();
    m_effects->StartMovementClass(3);
    const int first = m_effects->MovementSoundId();
    EXPECT_NE(first, 0);
    EXPECT_EQ(m_effects->PlayingMovementClass(), 3);
    EXPECT_TRUE(m_frame.isTimerRunning(SoundEffects::MovementTimer));
    m_clock->advance(2000);
    m_effects->StartMovementClass(3);
    EXPECT_EQ(m_effects->MovementSoundId(), first) << "the same class within 4 s starts nothing";
    EXPECT_EQ(m_player.PlayingCount(), 1);
    // Together with the 2000 before it this makes 3999 ms, the last moment of the hold; one more
    // millisecond ends it. The second start halfway did not begin the 4 seconds again.
    m_clock->advance(1999);
    EXPECT_EQ(m_effects->PlayingMovementClass(), 3);
    m_clock->advance(1);
    // -1 means that no class is held; 0 cannot be used for this, as it is a class of its own.
    EXPECT_EQ(m_effects->PlayingMovementClass(), -1);
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::MovementTimer)) << "timer 9 kills itself";
    m_effects->StartMovementClass(3);
    EXPECT_NE(m_effects->MovementSoundId(), first);
    // Only the clock was moved, not the output, so the first sound is still playing beside the
    // second. The end of the hold does not stop a sound.
    EXPECT_EQ(m_player.PlayingCount(), 2);
}

TEST_F(SoundEffectsTest, AStepPlaysTheClassOfTheMovingCounter)
{
    Sound("4Movement0.wav", 400);
    Start();
    // The truck (an aircraft of class 4 here) at (0, 0).
    m_engine->PlaceCounter(Counter(Unit(17)), 0, 0);
    const List<Counter>& stack = m_engine->StackAt(0, 0);
    // The truck was placed last, so the stack's count is its position.
    const Count::Node* truck = HexStack::NodeAt(stack, stack.Count());
    ASSERT_NE(truck, nullptr);
    m_effects->PlayMovementSound({0, 0}, truck, false);
    EXPECT_EQ(m_effects->PlayingMovementClass(), 4);
    EXPECT_EQ(Heard(), 400);
    // Through the tunnel: class 19, without files nothing more sounds.
    m_effects->PlayMovementSound({0, 0}, truck, true);
    // The class is held even though it has no file: the id is 0, yet timer 9 is set as for a sound
    // that plays. A missing file is thus not looked for again at each step.
    EXPECT_EQ(m_effects->PlayingMovementClass(), 19);
    EXPECT_EQ(m_effects->MovementSoundId(), 0);
    EXPECT_EQ(m_frame.intervals[SoundEffects::MovementTimer], SoundEffects::MovementHoldMilliseconds);
}

TEST_F(SoundEffectsTest, AnImpactOrAHitStopsTheMovementSound)
{
    Sound("3Movement0.wav", 300);
    Sound("Impact0.wav", 10);
    Sound("Hit.wav", 20);
    Start();
    m_effects->StartMovementClass(3);
    EXPECT_EQ(Heard(), 300);
    m_effects->PlayImpactSound();
    // 10 and not 310: the movement sound was cut off, not mixed with the impact.
    EXPECT_EQ(Heard(), 10);
    // Ends the hold by hand; otherwise starting class 3 again would do nothing and the hit would
    // have no movement sound to stop.
    m_effects->OnTimer(SoundEffects::MovementTimer);
    m_effects->StartMovementClass(3);
    m_effects->PlayHitSound();
    // The impact has played for just a few frames and goes on beside the hit; the movement tone of
    // 300 is gone.
    EXPECT_EQ(Heard(), 10 + 20);
}

// --- Assault, charge, mines, rally -----------------------------------------------------

TEST_F(SoundEffectsTest, MinesChargesAndRalliesPlayTheirOwnSounds)
{
    // Each file has its own tone, so that a wrong choice shows in the number heard.
    Sound("Mine.wav", 11);
    Sound("30Weapon0.wav", 22);
    Sound("Fury0.wav", 33);
    Sound("Assault0.wav", 44);
    Sound(std::string(NationalityNameOrX(2).c_str()) + "/Rally0.wav", 55);
    Start();

    // No numbered mine sound: "Mine.wav".
    m_effects->ShowMineExplosion({2, 2}, 64);
    EXPECT_EQ(Heard(), 11);
    // Here and below, the sound must end before the next one is checked, or the tones would add
    // up.
    PlayOut();
    // The same call with the same arguments follows: the flag on the hex alone changes the sound
    // from 11 to 22.
    m_engine->SetHexFlags(2, 2, HexFlameMine);
    m_effects->ShowMineExplosion({2, 2}, 64);
    EXPECT_EQ(Heard(), 22) << "a flame mine sounds like weapon class 30";
    PlayOut();

    m_effects->ShowCharge({3, 2});
    EXPECT_EQ(Heard(), 33);
    ASSERT_FALSE(m_frame.calls.empty());
    EXPECT_EQ(m_frame.calls.back(), "JumpToHex (3, 2)");
    PlayOut();

    m_effects->ShowAssault({2, 2});
    EXPECT_EQ(Heard(), 44);
    EXPECT_EQ(m_frame.calls.back(), "AnimateExplosionType3 (2, 2)");
    PlayOut();

    m_effects->PlayRallySound(2);
    EXPECT_EQ(Heard(), 55);
    PlayOut();
    // Only nationality 2 was given a rally file, so these two stay silent, and the others' sounds
    // are not taken in its place.
    m_effects->PlayRallySound(3);
    m_effects->PlayRallySound(51);
    EXPECT_EQ(Heard(), 0);
}

TEST_F(SoundEffectsTest, WithoutAChargeWordNoChargeSoundPlays)
{
    Sound("0.wav", 33);
    Sound("Fury0.wav", 33);
    SoundInventory inventory(GameFiles::Game(), "Media", "Media", "");
    SoundEffects effects(m_frame, inventory, m_player, "Media");
    // Both ways to the sound are tried, directly and through the charge's display, which must go
    // on without it.
    effects.PlayChargeSound();
    effects.ShowCharge({1, 1});
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(m_player.PlayingCount(), 0);
}

// --- Background sounds ----------------------------------------------------------------

TEST_F(SoundEffectsTest, ABackgroundSoundEndsAndTheNextFollowsUnlessCombatPausedIt)
{
    Sound("2Background0.wav", 2000);
    Sound("Hit.wav", 50);
    // The set is read from the scenario when a background is chosen, so the battle is loaded again
    // before the first one.
    LoadBattle(2);
    Start();
    m_effects->PlayNextBackground();
    EXPECT_TRUE(m_effects->BackgroundPlaying());
    EXPECT_EQ(Heard(), 2000);

    // It ends: the end notice starts the next one at once.
    PlayOut();
    EXPECT_TRUE(m_effects->BackgroundPlaying());
    // The old sound has left the player and one new one has come, not two.
    EXPECT_EQ(m_player.PlayingCount(), 1);
    EXPECT_EQ(Heard(), 2000);

    // A combat sound: the background that ends now waits for timer 8.
    m_effects->PlaySound("Hit.wav");
    EXPECT_EQ(m_frame.intervals[SoundEffects::BackgroundTimer], SoundEffects::BackgroundPauseMilliseconds);
    // The background ends during this, but its notice finds the pause pending and starts nothing.
    // The combat sound ends as well, so nothing is left playing.
    PlayOut();
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_EQ(m_player.PlayingCount(), 0);
    // The pause began with the combat sound, and the clock has stood still since. 28000 ms is not
    // yet enough; the next 2000 make 30000, and the timer starts the next background by itself.
    m_clock->advance(28000);
    EXPECT_EQ(m_player.PlayingCount(), 0);
    m_clock->advance(2000);
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer)) << "timer 8 kills itself";
    EXPECT_TRUE(m_effects->BackgroundPlaying());
    EXPECT_EQ(Heard(), 2000);
}

TEST_F(SoundEffectsTest, TimerEightLeavesABackgroundThatStillPlays)
{
    Sound("Background0.wav", 1000);
    Sound("Hit.wav", 50);
    Start();
    m_effects->PlayNextBackground();
    const int id = m_effects->BackgroundSoundId();
    m_effects->PlaySound("Hit.wav");
    // Moves the clock but not the output, so the background is still in the middle of its sound
    // when timer 8 fires.
    m_clock->advance(SoundEffects::BackgroundPauseMilliseconds);
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_EQ(m_effects->BackgroundSoundId(), id) << "no second background over the first";
}

TEST_F(SoundEffectsTest, TheScenariosSetChoosesTheBackgroundElseTheGeneralOne)
{
    Sound("Background0.wav", 1000);
    Sound("2Background0.wav", 2000);
    struct Row
    {
        int set;
        int heard;
    };
    // Set 2 has a file of its own. The others, -1 and the large 25 included, have none and fall
    // back to the general file.
    const Row rows[] = {{2, 2000}, {3, 1000}, {25, 1000}, {-1, 1000}, {0, 1000}};
    for (const Row& row : rows)
    {
        LoadBattle(row.set);
        Start();
        m_effects->PlayNextBackground();
        EXPECT_EQ(Heard(), row.heard) << "set " << row.set;
        // Without this the tone would be added to that of the next row.
        m_effects->StopBackground();
    }
}

TEST_F(SoundEffectsTest, WithoutBackgroundFilesNothingPlaysAndOnlyThePauseTimerRuns)
{
    Sound("Hit.wav", 50);
    Start();
    m_effects->PlayNextBackground();
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    // Nothing to play means no timer that tries again later; the pause timer comes from the combat
    // sound below.
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::MovementTimer));
    m_effects->PlaySound("Hit.wav");
    EXPECT_TRUE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
    PlayOut();
    // The timer finds no file when the pause is over, and that must be harmless.
    m_clock->advance(SoundEffects::BackgroundPauseMilliseconds);
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_EQ(m_player.PlayingCount(), 0);
}

TEST_F(SoundEffectsTest, AContinuousSetIsNeverPausedByCombatSounds)
{
    Sound("0Background0.wav", 2000);
    Sound("Hit.wav", 50);
    // Written before Start(), so that it is there when the inventory is made.
    WriteText("sounds.dat", "+\n");
    Start();
    m_effects->PlayNextBackground();
    m_effects->PlaySound("Hit.wav");
    // A combat sound normally sets the pause, but here it leaves both the flag and timer 8 alone,
    // so the end notice can start the next sound at once.
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
    PlayOut();
    EXPECT_TRUE(m_effects->BackgroundPlaying()) << "the next one follows at once";
    EXPECT_EQ(Heard(), 2000);
}

TEST_F(SoundEffectsTest, WithBackgroundSoundsOffNoBackgroundPlaysOrPauses)
{
    Sound("Background0.wav", 1000);
    Sound("Hit.wav", 50);
    Start();
    m_frame.background = false;
    m_effects->PlayNextBackground();
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    // The two settings are separate: a combat sound still plays, but with the background off there
    // is nothing to pause.
    EXPECT_EQ(m_effects->PlaySound("Hit.wav") != 0, true);
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_EQ(Heard(), 50);
}

TEST_F(SoundEffectsTest, StoppingTheBackgroundClearsWhatWaitsAndWhatPlays)
{
    Sound("Background0.wav", 1000);
    Sound("Hit.wav", 50);
    Start();
    m_effects->PlayNextBackground();
    // Combat: the background is paused.
    m_effects->PlaySound("Hit.wav");
    // Makes sure there is both a playing sound and a waiting pause, so that the stop below has
    // both to clear.
    ASSERT_TRUE(m_effects->BackgroundPausePending());
    // Minimised.
    m_effects->StopBackground();
    EXPECT_FALSE(m_effects->BackgroundPausePending());
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_FALSE(m_frame.isTimerRunning(SoundEffects::BackgroundTimer));
    EXPECT_EQ(Heard(), 50) << "only the combat sound is left";
    // A stopped sound sends no end notice.
    PlayOut();
    // A notice here would have started the next background, since the pause that would hold it
    // back has been cleared.
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_EQ(m_player.PlayingCount(), 0);
    // Restored: the next background plays at once.
    m_effects->PlayNextBackground();
    EXPECT_TRUE(m_effects->BackgroundPlaying());
    EXPECT_EQ(Heard(), 1000);
    // It ends: the one after it follows.
    PlayOut();
    EXPECT_TRUE(m_effects->BackgroundPlaying());
    EXPECT_EQ(Heard(), 1000);
}

TEST_F(SoundEffectsTest, ABackgroundThatCannotStartIsNotCountedAsPlaying)
{
    // Counted, but not a wave file.
    WriteText("Media/Background0.wav", "not a wave file");
    Sound("Hit.wav", 50);
    Start();
    m_effects->PlayNextBackground();
    // The file is in the inventory but the player refuses it. If a failed start counted as
    // playing, no end notice would come and the background would stay silent for good.
    EXPECT_EQ(m_effects->BackgroundSoundId(), 0);
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    m_effects->PlaySound("Hit.wav");
    // The end of the pause must not turn the failed sound into a playing one either.
    m_clock->advance(SoundEffects::BackgroundPauseMilliseconds);
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_NE(ProgramLog().find("Media/Background0.wav"), std::string::npos);
}

TEST_F(SoundEffectsTest, AnEndNoticeThatIsNotANormalEndStartsNothing)
{
    Sound("Background0.wav", 1000);
    Start();
    m_effects->PlayNextBackground();
    const int id = m_effects->BackgroundSoundId();
    // A failure ends the playing state but starts no successor: the id below is still that of the
    // first sound.
    m_effects->OnSoundNotice(MCI_NOTIFY_FAILURE, 0);
    EXPECT_FALSE(m_effects->BackgroundPlaying());
    EXPECT_EQ(m_effects->BackgroundSoundId(), id);
    // Returns false for a timer that is not one of its own.
    EXPECT_FALSE(m_effects->OnTimer(7));
}

// --- Introduction -----------------------------------------------------------------------

TEST_F(SoundEffectsTest, WithoutAVideoTheIntroductionShowsOnlyTheCover)
{
    Start();
    // No video and no cover picture: the splash ends at once.
    m_effects->PlayIntro();
    ASSERT_FALSE(m_frame.calls.empty());
    // The window is brought back to the top as the last step, even with nothing to show.
    EXPECT_EQ(m_frame.calls.back(), "BringToTop");
    // The curtain passes to the caller, so asking a second time gives null.
    std::unique_ptr<XCCurtain> curtain = m_effects->TakeIntroCurtain();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(m_effects->TakeIntroCurtain(), nullptr);
    // Handles what the introduction posted while the curtain still exists; it is destroyed at the
    // end of the test.
    platform::processEvents();
}
