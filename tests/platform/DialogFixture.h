#pragma once

// For dialog tests: a game folder of the test's own, holding a copy of the
// program's dialog templates (so that a test may add broken ones), and the
// program log in a file of the test's own.

#include "PlatformTest.h"

#include "GameFiles.h"
#include "Logging.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class DialogFixture : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-dialogs" / test;
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "resources" / "dialogs");
        const auto templates = std::filesystem::path(TORVALE_BINARY_DIR) / "game" / "resources" / "dialogs";
        for (const auto& entry : std::filesystem::directory_iterator(templates))
            std::filesystem::copy_file(entry.path(),
                                       m_root / "resources" / "dialogs" / entry.path().filename());
        m_previousRoot = GameFiles::Game().Root();
        GameFiles::SetGameFolder(m_root);
        m_log = m_root / "program.log";
        SetLogPaths(m_log.string(), "", "");
    }
    void TearDown() override
    {
        SetLogPaths("", "", "");
        GameFiles::SetGameFolder(m_previousRoot);
    }

    // Writes a template of the test's own.
    void writeTemplate(const std::string& name, const std::string& text)
    {
        std::ofstream(m_root / "resources" / "dialogs" / (name + ".ui"), std::ios::binary) << text;
    }
    std::string log() const
    {
        std::ifstream in(m_log, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_root;
    std::filesystem::path m_previousRoot;
    std::filesystem::path m_log;
};
