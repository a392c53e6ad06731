/*
 * Gives a start-up test an empty folder named after it, seeded with the three data files, and a
 * fixed log clock, so that log text can be compared word for word. SetUp also turns a prompt into
 * a failure; a test that expects one installs its own function afterwards. The file helpers take
 * names relative to the same folder. TearDown resets the program-wide settings for the next test
 * in the process.
 */
#pragma once

#include "Application.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Logging.h"
#include "system/Profile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A game folder of the test's own, and every program-wide value start-up sets
// put back afterwards.
class StartupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleared here because TearDown leaves the folder in place; logs of an earlier run would
        // falsify the checks.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // The rules' data files: the folder holds the game.
        for (const char* name : {"Loads.dat", "Weapons.dat", "Vehicles.dat"})
            Write(name, "");
        SetLogClock(
            []
            {
                std::tm tm{};
                // Years count from 1900 and months from 0, so 2 is March. The result must match
                // the stamps in the expected log lines.
                tm.tm_year = 2024 - 1900;
                tm.tm_mon = 2;
                tm.tm_mday = 9;
                tm.tm_hour = 14;
                tm.tm_min = 5;
                tm.tm_sec = 7;
                return tm;
            });
        // Nothing here may ask the player anything.
        SetPromptFunction(
            [](const char* text, const char*, unsigned)
            {
                ADD_FAILURE() << "unexpected box: " << text;
                return IDOK;
            });
    }

    void TearDown() override
    {
        // A test's own function may hold references to its locals, which are gone by now.
        SetPromptFunction({});
        SetLogClock({});
        SetLogPaths("", "", "");
        SetGameHomeDirectory("");
        GameFiles::SetGameFolder(std::filesystem::path());
        InitProgramName("test_app");
        platform::Profile::clear();
        platform::Profile::setApplicationName("");
        platform::Profile::setOrganisation("");
        SetSideNames("Allied", "Axis");
        SetSpecialChargeWord("");
        SetSpecialChargeNations({});
        SetNationalitySideSwap(false);
    }

    // The start-up inputs of a program "torvale" run in the test's folder.
    Application::Startup StartupWith(const std::string& commandLine) const
    {
        return Application::Startup{"/usr/games/torvale/torvale", commandLine, m_folder.string()};
    }

    void Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_folder / name;
        // An output stream makes no folders, so names such as "home/player/both.scn" need this.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string Read(const std::string& name) const
    {
        // A missing file reads as an empty string; Exists tells the two apart.
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(m_folder / name); }

    std::filesystem::path m_folder;
};
