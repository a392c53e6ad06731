// A battle saved and read back goes on as if it had never stopped: the demo
// battle played by the opponent on both sides through the main window, once
// without a break and once saved after every phase and read into a fresh
// window that plays on from there. Both runs reseed every generator from the
// phase number where each phase's play begins, so that a difference can only
// come from what the saved battle does not carry.
//
// What a saved battle leaves out on purpose is set alike in both runs: the
// opponent's map scan, the order in which it visits the hexes, drawn at each
// phase start (and anew when a battle is read), lives only in the engine;
// both runs draw it again, from the reseeded generator, where the phase's
// play begins.
// And the fresh window starts with the sides preset: without that, a battle
// read through the File menu with side 0 automatic gets side 1 manual.

#include "PlayWindowFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{

// The seed a phase's play starts from: the same in both runs.
constexpr std::uint32_t kPhaseSeedBase = 7700;

// The seed of the phase being played: what every generator made meanwhile
// is seeded from.
std::uint32_t g_phaseSeed = kPhaseSeedBase;

std::uint32_t PhaseSeed(const Control& engine)
{
    return kPhaseSeedBase + 2u * static_cast<std::uint32_t>(engine.TurnNumber()) +
           static_cast<std::uint32_t>(engine.Side());
}

// The window of both runs. The work at a phase start runs with the window
// busy, so that the opponent's first step of the phase waits for the message
// pump, and every generator is reseeded from the phase number just before
// that step. A battle just shown, begun or read, is reseeded the same way
// before Next starts the opponent's playback. The battle is saved at that
// point, so that the two runs meet the opponent's first step of every phase
// with the same battle and the same generators.
class ContinuedWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;

    bool BeginPhase() override
    {
        bool begun = false;
        {
            const BusyScope busy(*this);
            begun = PlayWindow::BeginPhase();
        }
        Reseed();
        return begun;
    }

    // With realStartUp the window's own start-up, the File menu's, which
    // opens the start file; else the battle read beforehand is shown.
    bool StartUp() override { return realStartUp ? MainWindow::StartUp() : PlayWindow::StartUp(); }

    // Every generator reseeded from the phase number and the opponent's map
    // scan drawn again from them; the battle as it then stands kept.
    void Reseed()
    {
        g_phaseSeed = PhaseSeed(Engine());
        SeedRandom(g_phaseSeed);
        Engine().StartScan();
        phaseStarts.push_back(BattleText(Engine()));
    }

    // The battle at each reseed, in order.
    std::vector<std::string> phaseStarts;
    bool realStartUp = false;

private:
    static std::string BattleText(const Control& engine)
    {
        std::ostringstream out;
        engine.WriteBattleFile(out);
        return out.str();
    }
};

class SaveAndContinueTest : public PlayWindowFixture
{
protected:
    static constexpr const char* kSaved = "continued.btl";

    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        // A game folder of the test's own, so that the saved battles stay
        // out of the build's: the build's files linked into it.
        m_game = m_logs / "game";
        std::filesystem::create_directories(m_game);
        for (const auto& entry : std::filesystem::directory_iterator(GameFolder()))
            std::filesystem::create_symlink(entry.path(), m_game / entry.path().filename());
        GameFiles::SetGameFolder(m_game);
        SetSeedProvider([] { return g_phaseSeed; });
    }

    // The battle ends after its second turn, so that it stays short in the
    // sanitizer build.
    static void ShortenBattle(Control& engine)
    {
        engine.SetLastTurn(std::min(engine.LastTurn(), 2));
        engine.SetActualLastTurn(std::min(engine.ActualLastTurn(), 2));
    }

    // The demo battle with both sides automatic, shown in a window of the
    // test's kind, and its playback started.
    void OpenDemo()
    {
        // The sides' plans are drawn as they become automatic.
        g_phaseSeed = kPhaseSeedBase;
        SeedRandom(kSeed);
        auto opened = std::make_unique<ContinuedWindow>(StartValues(), "demo.scn");
        ASSERT_TRUE(opened->ReadStartBattle()) << opened->StartError();
        ShortenBattle(opened->Engine());
        opened->Engine().SetAIControl(0, false);
        opened->Engine().SetAIControl(1, false);
        opened->command(1701);
        ASSERT_NO_FATAL_FAILURE(Show(std::move(opened)));
    }

    // The saved battle opened by a fresh window's start-up (the File menu's
    // Open of a battle named on the command line), shown, and its playback
    // started.
    void OpenSaved()
    {
        StartValues start;
        start.openAsBattle = true;
        start.preset = true;
        start.scenarioName = kSaved;
        auto opened = std::make_unique<ContinuedWindow>(start);
        opened->command(1701);
        opened->realStartUp = true;
        ASSERT_NO_FATAL_FAILURE(Show(std::move(opened)));
        // What was read is what was written: the saved file, by its path in
        // the game folder, is the document.
        ASSERT_EQ(std::filesystem::path(window->GetFileName()), m_game / kSaved);
        ASSERT_EQ(FirstDifference(SavedText(), current->phaseStarts.back()), "")
            << "the battle read back differs from the one saved";
    }

    void Show(std::unique_ptr<ContinuedWindow> opened)
    {
        window.reset();
        current = opened.get();
        ASSERT_TRUE(current->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        window = std::move(opened);
        WaitForStart(*window);
        ASSERT_EQ(ErrorLog(), "");
        // The side to move is automatic: Next starts its playback.
        current->Reseed();
        ASSERT_TRUE(window->command(201));
    }

    // Plays on until the phase ends (true) or the playback stops (false):
    // the step timer's expiries run as the timer would. The battle after
    // each step is kept in steps: the phase's first step has been played by
    // Next, or is played by the message pump.
    bool PlayPhase()
    {
        const Control& engine = window->Engine();
        const int turn = engine.TurnNumber();
        const int side = engine.Side();
        steps.clear();
        for (int ticks = 0; ticks < 100000; ++ticks)
        {
            platform::processEvents();
            steps.push_back(BattleText(engine));
            if (!window->isTimerRunning(AIMenu::kStepTimer))
                return false;
            window->OnTimer(AIMenu::kStepTimer);
            if (engine.TurnNumber() != turn || engine.Side() != side)
                return true;
        }
        ADD_FAILURE() << "the phase of side " << side << " in turn " << turn << " never ended";
        return false;
    }

    // Saves the battle under the test's name through the File menu's writer
    // (a temporary file beside the target, then renamed).
    void Save()
    {
        window->SetFileName((m_game / kSaved).string().c_str());
        ASSERT_TRUE(window->WriteFile()) << ErrorLog();
    }

    std::string SavedText() const
    {
        std::ifstream in(m_game / kSaved, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void ExpectBattleEnd()
    {
        prompts->expectMessageBox("Time limit reached in scenario", IDOK, "Command Report");
        prompts->expectDialog("VictoryDialog", platform::DialogScript().ok());
    }

    std::filesystem::path m_game;
    ContinuedWindow* current = nullptr;
    // The battle after each step of the phase being played.
    std::vector<std::string> steps;
};

TEST_F(SaveAndContinueTest, ABattleSavedAfterEveryPhaseAndReadIntoAFreshWindowEndsAsTheUnbrokenOne)
{
    // The unbroken run: the battle at every phase start and after every
    // step.
    ExpectBattleEnd();
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    std::vector<std::vector<std::string>> expectedSteps;
    bool ended = true;
    while (ended)
    {
        ended = PlayPhase();
        expectedSteps.push_back(steps);
    }
    ASSERT_TRUE(window->IsCompleted());
    EXPECT_EQ(prompts->unanswered(), 0);
    const std::string expected = BattleText(window->Engine());
    const int expectedLevel = window->Engine().VictoryLevel();
    const int expectedResult = window->Result();
    const std::vector<std::string> expectedStarts = current->phaseStarts;
    const std::size_t phases = expectedSteps.size();
    ASSERT_EQ(expectedStarts.size(), phases);
    ASSERT_GE(phases, 4u) << "the battle should last two turns of two sides";

    // The same battle saved where each phase's play begins and played on in
    // a fresh window: every step as in the unbroken run.
    ExpectBattleEnd();
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    int saves = 0;
    for (std::size_t phase = 0; phase < phases; ++phase)
    {
        SCOPED_TRACE("phase " + std::to_string(phase + 1) + ", after " + std::to_string(saves) + " saves");
        if (phase > 0)
        {
            // The phase that has just begun stands where its play begins:
            // saved, and read into a fresh window that plays on.
            ASSERT_EQ(FirstDifference(expectedStarts[phase], current->phaseStarts.back()), "")
                << "the phase begins differently";
            ASSERT_NO_FATAL_FAILURE(Save());
            ++saves;
            ASSERT_NO_FATAL_FAILURE(OpenSaved());
            ASSERT_EQ(FirstDifference(expectedStarts[phase], current->phaseStarts.front()), "")
                << "the phase read into a fresh window begins differently";
        }
        ended = PlayPhase();
        const std::vector<std::string>& expectedPhase = expectedSteps[phase];
        for (std::size_t k = 0; k < std::min(steps.size(), expectedPhase.size()); ++k)
            ASSERT_EQ(FirstDifference(expectedPhase[k], steps[k]), "") << "step " << k << " of the phase differs";
        ASSERT_EQ(steps.size(), expectedPhase.size()) << "the phase has another number of steps";
        ASSERT_EQ(ended, phase + 1 < phases) << "the battle ends in another phase";
    }
    EXPECT_EQ(saves, static_cast<int>(phases) - 1);
    ASSERT_TRUE(window->IsCompleted());
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(FirstDifference(expected, BattleText(window->Engine())), "");
    EXPECT_EQ(window->Engine().VictoryLevel(), expectedLevel);
    EXPECT_EQ(window->Result(), expectedResult);
}

} // namespace
