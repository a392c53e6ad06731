#pragma once

// The main window's layers in a real (offscreen) window on the build's game
// folder, with a fixed screen, fresh settings, the program log in a folder
// of the test's own and every box scripted.

#include "GameFiles.h"
#include "GameNames.h"
#include "Logging.h"
#include "prompt/ScriptedPrompts.h"
#include "sound/VirtualOutput.h"
#include "system/Profile.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/ResourceTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class FrameFixture : public ::testing::Test
{
protected:
    static std::filesystem::path GameFolder() { return std::filesystem::path(TORVALE_BINARY_DIR) / "game"; }

    // A game folder of the test's own, "test-app/<group>/<name>" under the
    // build: made afresh, with the build's game files linked into it, so
    // that what a test writes there never meets another test's files.
    static std::filesystem::path LinkedGameFolder(const char* group, const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / group / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(GameFolder()))
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), folder / entry.path().filename());
        return folder;
    }
    static std::string CurrentTestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The command ids of every item of the menu bar, submenus included.
    static std::set<unsigned> MenuCommandIds()
    {
        std::set<unsigned> ids;
        const platform::MenuResource menu = platform::ResourceTables::loadMenu("MainMenu");
        std::vector<const platform::MenuEntry*> pending;
        for (const platform::MenuEntry& e : menu)
            pending.push_back(&e);
        while (!pending.empty())
        {
            const platform::MenuEntry* e = pending.back();
            pending.pop_back();
            if (e->kind == platform::MenuEntry::Kind::Item)
                ids.insert(e->id);
            for (const platform::MenuEntry& child : e->entries)
                pending.push_back(&child);
        }
        return ids;
    }

    void SetUp() override
    {
        // Sounds play on a virtual output, never on the machine's device.
        platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
        platform::ensureApplication();
        m_logs = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "frame" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_logs);
        std::filesystem::create_directories(m_logs);
        SetLogPaths((m_logs / "torvale.log").string(), (m_logs / "error.log").string(),
                    (m_logs / "ai.log").string());
        GameFiles::SetGameFolder(GameFolder());
        platform::Profile::setOrganisation("Kelmarsh");
        // Tests run side by side: each keeps its settings under a name of its own.
        platform::Profile::setApplicationName(
            std::string("frame_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        platform::Profile::clear();
        // The introduction is a modal show of its own; the frame tests start without it.
        platform::Profile::writeString("Options", "intro", "0");
        SetScreenWidth(1024);
        prompts = std::make_unique<platform::ScriptedPrompts>([](const std::string& message)
                                                              { ADD_FAILURE() << message; });
    }

    void TearDown() override
    {
        prompts.reset();
        platform::AudioOutput::setShared(nullptr);
        platform::setScreenRectForTesting(std::nullopt);
        platform::Profile::clear();
        platform::Profile::setApplicationName("");
        platform::Profile::setOrganisation("");
        GameFiles::SetGameFolder(std::filesystem::path());
        SetLogPaths("", "", "");
        SetSideNames("Allied", "Axis");
        SetSpecialChargeWord("");
        SetSpecialChargeNations({});
    }

    static void SetScreenWidth(int width, int height = 768)
    {
        platform::setScreenRectForTesting(platform::Rect{0, 0, width, height});
    }

    static void SetOption(const std::string& key, const std::string& value)
    {
        platform::Profile::writeString("Options", key, value);
    }
    static int Option(const std::string& key) { return platform::Profile::getInt("Options", key, -99); }

    std::string ProgramLog() const
    {
        std::ifstream in(m_logs / "torvale.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string ErrorLog() const
    {
        std::ifstream in(m_logs / "error.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<platform::ScriptedPrompts> prompts;
    std::filesystem::path m_logs;
};
