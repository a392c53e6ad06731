#pragma once

// The main window in a play mode on a game folder of the test's own (the
// build's game files linked into it), so that the action log and the files
// a test writes never meet another test's. A second folder stands for the
// other player's computer.

#include "FrameFixture.h"

#include "MainWindow.h"

#include "Control.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// The main window with the play mode set directly, and the rule of the mode
// table for who controls the side to move in play by e-mail and hot seat.
class PlayModeWindow : public MainWindow
{
public:
    PlayModeWindow() : MainWindow(StartValues{}, "demo.scn") {}

    void SetMode(int mode) { m_mode = mode; }
    void SetEncryptionSetting(bool on) { m_pbemEncryption = on; }
    void SetSessionKey(const char* key) { m_sessionKey = key; }
    void SetCompleted(bool completed) { m_completed = completed; }
    bool HasActionLog() const { return IsActionLogOpen(); }
    bool EncipheredFileRead() const { return m_encipheredFile; }

    // The phase-start work and the turn banner and report after a load are the
    // phase layer's; here the phase start is only counted.
    bool BeginPhase() override
    {
        ++beginPhases;
        return true;
    }
    bool StartUp() override { return true; }
    bool OnBattleLoaded() override { return ModemMenu::OnBattleLoaded(); }
    int beginPhases = 0;

    bool IsLocalControl() override
    {
        if (IsReplaying())
            return false;
        if (m_mode == Pbem)
            return m_localSide == Engine().Side() && !m_completed;
        if (m_mode == HotSeat)
            return m_localSide == Engine().Side();
        return true;
    }
};

class PlayModeFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "modes" / name;
        std::filesystem::remove_all(m_root);
        for (const char* computer : {"a", "b"})
        {
            const std::filesystem::path folder = m_root / computer;
            std::filesystem::create_directories(folder);
            for (const auto& entry : std::filesystem::directory_iterator(GameFolder()))
                std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
        }
        UseFolder("a");
    }

    // The game folder of computer "a" or "b" becomes the program's.
    void UseFolder(const char* computer) { GameFiles::SetGameFolder(m_root / computer); }
    std::filesystem::path Folder(const char* computer) const { return m_root / computer; }

    // A window in the mode with the demo battle read, local side 0.
    template <class Window = PlayModeWindow>
    std::unique_ptr<Window> MakeWindow(int mode)
    {
        auto window = std::make_unique<Window>();
        EXPECT_TRUE(window->ReadStartBattle()) << window->StartError();
        Resave(*window);
        EXPECT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        window->SetMode(mode);
        window->ResetPbemLog();
        return window;
    }

    // The battle as a battle file gives it back.
    static void Resave(MainWindow& window)
    {
        std::istringstream in(BattleText(window));
        EXPECT_TRUE(ReadIntoFreshEngine(window.Engine(), [&](Control& fresh) { return fresh.ReadBattleFile(in); }));
    }

    static std::string BattleText(MainWindow& window)
    {
        std::ostringstream out;
        EXPECT_TRUE(window.Engine().WriteBattleFile(out));
        return out.str();
    }

    static std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path m_root;
};
