#pragma once

// The program's window on a game folder of the test's own: the build's game
// files linked into it, the demo scenario a real copy (a campaign battle is
// saved over its start file, a preset one beside it), quiet settings, no
// file selection at start-up unless a test asks for it, and a manual clock.

#include "FrameFixture.h"

#include "MainWindow.h"

#include "Control.h"

#include "system/Clock.h"
#include "window/Application.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

// The window with its mode and local side open to the tests. The turn
// banner and report after a load are the phase layer's: here a load is only
// counted. A write can be made to fail half-way.
class FileWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    void SetMode(int mode) { m_mode = mode; }
    void SetLocalSideForTest(int side) { m_localSide = side; }
    void SetEncryptionSetting(bool on) { m_pbemEncryption = on; }
    bool OnBattleLoaded() override
    {
        ++loads;
        return ModemMenu::OnBattleLoaded();
    }
    bool Write(std::ostream& out) override
    {
        if (failWrite)
        {
            out << "half a battle\n";
            return false;
        }
        return MainWindow::Write(out);
    }

    int loads = 0;
    bool failWrite = false;
    // Rolling barrages begun and support missions fired on this machine.
    int barrages = 0;
    int missions = 0;

protected:
    void BarragesBegin() override
    {
        ++barrages;
        MainWindow::BarragesBegin();
    }
    void SupportMission(const UnitItem* item, HexPos target, HexPos caller, bool airStrike) override
    {
        ++missions;
        MainWindow::SupportMission(item, target, caller, airStrike);
    }
};

class FileMenuFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        for (const char* key : {"save", "song", "background", "ask", "unload", "prompt", "sound"})
            SetOption(key, "0");
        clock = std::make_unique<platform::ManualClock>();
        m_folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "file" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        for (const auto& entry : std::filesystem::directory_iterator(GameFolder()))
        {
            const std::string name = entry.path().filename().string();
            if (name == "demo.scn" || name.find(".log") != std::string::npos)
                continue;
            std::filesystem::create_symlink(entry.path(), m_folder / name);
        }
        std::filesystem::copy_file(GameFolder() / "demo.scn", m_folder / "demo.scn");
        GameFiles::SetGameFolder(m_folder);
    }

    void TearDown() override
    {
        if (window)
            window->StopAI();
        window.reset();
        clock.reset();
        FrameFixture::TearDown();
    }

    // The window made and started (the start-up's prompts scripted before).
    void Make(const StartValues& start = StartValues(), const char* startFile = nullptr)
    {
        window = std::make_unique<FileWindow>(start, startFile);
        ASSERT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        WaitForStart();
    }

    // Until the window made has run its start-up.
    void WaitForStart()
    {
        // The first paint comes when the window system shows the window,
        // which may take a while on a busy machine.
        for (int i = 0; i < 20000 && !window->HasStarted(); ++i)
        {
            platform::processEvents();
            if (!window->HasStarted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 5; ++i)
            platform::processEvents();
        ASSERT_TRUE(window->HasStarted());
    }

    // The demo scenario started in the window, both sides manual.
    void StartDemo()
    {
        prompts->expectDialog("ChooseDialog", platform::DialogScript().ok());
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
        ASSERT_EQ(prompts->unanswered(), 0);
    }

    std::string BattleText() const
    {
        std::ostringstream out;
        EXPECT_TRUE(window->Engine().WriteBattleFile(out));
        return out.str();
    }
    std::string Name() const { return window->GetFileName() ? window->GetFileName() : ""; }

    std::filesystem::path Path(const std::string& name) const { return m_folder / name; }
    std::string ReadText(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteText(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<FileWindow> window;
    std::filesystem::path m_folder;
};
