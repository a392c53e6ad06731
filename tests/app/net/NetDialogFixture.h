#pragma once

// The chat, timer and roster dialogs on the build's game folder (their
// templates and the "Players" strip), with the program log in a folder of
// the test's own and every box and modal dialog scripted.

#include "Callback.h"
#include "GameFiles.h"
#include "Logging.h"
#include "prompt/ScriptedPrompts.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace net_dialog_test
{

// A callback that runs a function: the test's stand-in for the play-mode layer.
class FunctionCallback final : public Callbackk
{
public:
    explicit FunctionCallback(std::function<void()> f) : m_f(std::move(f)) {}
    void Invoke() override { m_f(); }

private:
    std::function<void()> m_f;
};

inline std::unique_ptr<Callbackk> Call(std::function<void()> f)
{
    return std::make_unique<FunctionCallback>(std::move(f));
}

class NetDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        m_logs = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "net" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_logs);
        std::filesystem::create_directories(m_logs);
        SetLogPaths((m_logs / "torvale.log").string(), (m_logs / "error.log").string(), "");
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
        prompts = std::make_unique<platform::ScriptedPrompts>([](const std::string& message)
                                                              { ADD_FAILURE() << message; });
    }
    void TearDown() override
    {
        prompts.reset();
        GameFiles::SetGameFolder(std::filesystem::path());
        SetLogPaths("", "", "");
    }
    std::string ProgramLog() const
    {
        std::ifstream in(m_logs / "torvale.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_logs;
    std::unique_ptr<platform::ScriptedPrompts> prompts;
};

} // namespace net_dialog_test
