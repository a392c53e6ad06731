#pragma once

// The program's window on the demo battle with the settings that keep a
// test quiet (no auto-save, song, background or question), a manual clock
// for every pause, and the step timer of the automatic opponent driven by
// hand.

#include "FrameFixture.h"

#include "AIMenu.h"
#include "DirectPlaySession.h"
#include "MainWindow.h"

#include "Control.h"
#include "Random.h"

#include "system/Clock.h"
#include "window/Application.h"

#include <array>
#include <memory>
#include <sstream>
#include <string>

// The first line where two battle texts differ, numbered from 1, with both
// versions; empty when they are equal.
inline std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string left;
    std::string right;
    for (int line = 1;; ++line)
    {
        const bool moreLeft = static_cast<bool>(std::getline(a, left));
        const bool moreRight = static_cast<bool>(std::getline(b, right));
        if (!moreLeft && !moreRight)
            return "";
        if (!moreLeft || !moreRight || left != right)
            return "line " + std::to_string(line) + ": expected \"" + (moreLeft ? left : "<end>") + "\", got \"" +
                   (moreRight ? right : "<end>") + "\"";
    }
}

// The window with a few of its fields opened to the tests.
class PlayWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void SetMode(int mode) { m_mode = mode; }
    void SetLocalSideForTest(int side) { m_localSide = side; }
    bool OpenReplayForTest(const std::string& path)
    {
        m_replay.open(path);
        return m_replay.is_open();
    }
    void CloseReplayForTest() { m_replay.close(); }
    // A session that is not connected and another player at the head of the
    // side's roster: this machine then plays the side without commanding it.
    void PlayUnderAnotherCommanderForTest(int side)
    {
        m_session = std::make_unique<DirectPlaySession>(handle());
        AddPlayer("Commander", side, 5);
    }
    void PreAdvanceForTest() { PreAdvance(); }
    // The playback's fire steps, as the phase flow calls them.
    using AIMenu::FireAnimation;
    using AIMenu::FireResult;
    using AIMenu::TripFireAnimation;
    using AIMenu::TripFireResult;
    using AIMenu::SupportShot;
    int Result() { return BattleResult(); }
    // Runs the function while the window is busy with a playback.
    template <typename F>
    void WhileBusy(F f)
    {
        const BusyScope busy(*this);
        f();
    }
    void OnFileSave() override { ++saves; }
    // The battle the test read is shown as it stands: the start-up reads
    // nothing and asks nothing.
    bool StartUp() override { return OnBattleLoaded(); }

    int saves = 0;
};

class PlayWindowFixture : public FrameFixture
{
protected:
    static constexpr std::uint32_t kSeed = 20261216;

    void SetUp() override
    {
        FrameFixture::SetUp();
        for (const char* key : {"save", "song", "background", "ask", "unload"})
            SetOption(key, "0");
        clock = std::make_unique<platform::ManualClock>();
    }

    void TearDown() override
    {
        window.reset();
        clock.reset();
        SetSeedProvider(nullptr);
        FrameFixture::TearDown();
    }

    // The demo battle in the window, each side's control (0 manual, 1
    // automatic, 2 automatic with fog) set before the window shows it.
    void Open(std::array<int, 2> control, const StartValues& start = StartValues())
    {
        window = std::make_unique<PlayWindow>(start, "demo.scn");
        // The sides' plans are drawn as they become automatic.
        SeedRandom(kSeed);
        ASSERT_TRUE(window->ReadStartBattle()) << window->StartError();
        for (int side = 0; side < 2; ++side)
            if (control[side] != 0)
                window->Engine().SetAIControl(side, control[side] == 2);
        // A manual side to move sees its turn banner and its command report.
        Control& engine = window->Engine();
        if (engine.AIControl(engine.Side()) == 0)
        {
            prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
            if (engine.StatusReport(true).Length() != 0)
                prompts->expectMessageBox("", IDOK, "Command Report");
        }
        ASSERT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        WaitForStart(*window);
        ASSERT_EQ(prompts->unanswered(), 0);
    }

    // The first paint posts the start-up, which shows the battle.
    static void WaitForStart(PlayWindow& w)
    {
        const std::string title = w.Engine().Title().c_str();
        for (int i = 0; i < 100 && (!w.HasStarted() || w.text() != title); ++i)
            platform::processEvents();
        for (int i = 0; i < 5; ++i)
            platform::processEvents();
        ASSERT_TRUE(w.HasStarted());
    }

    // Ticks of the step timer, as its expiry runs them, until none is armed
    // (or the limit is reached); the number of ticks.
    int DrainStepTimer(int limit = 100000)
    {
        int ticks = 0;
        for (; ticks < limit; ++ticks)
        {
            platform::processEvents();
            if (!window->isTimerRunning(AIMenu::kStepTimer))
                break;
            window->OnTimer(AIMenu::kStepTimer);
        }
        return ticks;
    }

    static std::string BattleText(const Control& engine)
    {
        std::ostringstream out;
        engine.WriteBattleFile(out);
        return out.str();
    }

    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<PlayWindow> window;
};
