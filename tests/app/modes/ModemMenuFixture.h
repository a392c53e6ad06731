#pragma once

// The play-mode layer in an offscreen window over the demo battle, in a game
// folder of the test's own (the build's game files linked into it), so that
// the action log it writes belongs to the test alone.

#include "../FrameFixture.h"

#include "ModemMenu.h"

#include "Control.h"
#include "Units.h"

#include "system/Clock.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The layer with its state in reach of the tests.
class TestModemMenu : public ModemMenu
{
public:
    void SetMode(int mode) { m_mode = mode; }
    void SetSide(int side) { m_localSide = side; }
    void SetSameSide(bool sameSide) { m_sameSide = sameSide; }
    void OpenReplay(const std::filesystem::path& path) { m_replay.open(path); }
    void CloseReplay() { m_replay.close(); }
    List<Player>& Players(int side) { return m_rosters[static_cast<std::size_t>(side)]; }
    bool ActionLogOpen() const { return m_actionLog.is_open(); }
    std::string SessionKey() const { return m_sessionKey.c_str(); }

    bool NextPhase(bool forced) override
    {
        ++nextPhases;
        lastForced = forced;
        return ModemMenu::NextPhase(forced);
    }

    void OnChatLine(const String& line) override
    {
        chatLines.emplace_back(line.c_str());
        ModemMenu::OnChatLine(line);
    }

    int nextPhases = 0;
    bool lastForced = false;
    std::vector<std::string> chatLines; // every chat line that reached this player, in order
};

class ModemMenuFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_folder = LinkedGameFolder("modes", CurrentTestName());
        GameFiles::SetGameFolder(m_folder);
    }

    void TearDown() override
    {
        frame.reset();
        clock.reset();
        FrameFixture::TearDown();
    }

    // The window, with the demo scenario read and shown.
    void Make(bool withClock = false)
    {
        if (withClock)
            clock = std::make_unique<platform::ManualClock>();
        frame = std::make_unique<TestModemMenu>();
        ASSERT_TRUE(frame->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        LoadDemo();
    }

    // The demo scenario read into the engine and shown, as the File layer
    // opens a battle.
    void LoadDemo()
    {
        std::ifstream in(m_folder / "demo.scn", std::ios::binary);
        ASSERT_TRUE(in);
        Control& engine = frame->Engine();
        const std::uint32_t rules = engine.RuleFlags();
        ASSERT_TRUE(ReadIntoFreshEngine(engine, [&](Control& fresh) { return fresh.StartScenario(in, rules); }));
        frame->OnBattleLoaded();
    }

    std::string ReadText(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_folder;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<TestModemMenu> frame;
};
