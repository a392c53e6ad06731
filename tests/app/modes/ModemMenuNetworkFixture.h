#pragma once

// The play-mode layer in network play, on loopback: a host window made by
// the play-mode fixture and entered through the Mode menu, and caller
// windows joining it through the player and address dialogs, each with its
// own session over real sockets. Every box is answered with OK and
// recorded, so that boxes of several windows may come in any order.

#include "ModemMenuFixture.h"

#include "DirectPlaySession.h"
#include "IPAddressDialog.h"
#include "PlayerDialog.h"

#include "prompt/DialogScript.h"
#include "prompt/Prompts.h"
#include "system/Profile.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Answers every box with OK and records it; plays the dialog scripts given,
// in order; any other dialog is cancelled and recorded as unexpected.
class RecordingPrompts : public platform::PromptResponder
{
public:
    RecordingPrompts()
    {
        platform::setPromptResponder(this);
        SetPromptFunction([](const char* text, const char* caption, unsigned style)
                          { return platform::messageBox(text ? text : "", caption ? caption : "", style); });
    }
    ~RecordingPrompts() override
    {
        platform::setPromptResponder(nullptr);
        SetPromptFunction({});
    }

    struct Box
    {
        std::string text;
        std::string caption;
        bool operator==(const Box&) const = default;
    };

    // A dialog of this template that may come at any point (as when a
    // session message arrives), answered by the script each time.
    void AnswerWhenever(const std::string& templateName, platform::DialogScript script)
    {
        m_standing.insert_or_assign(templateName, std::move(script));
    }
    int standingAnswered = 0;

    void ExpectDialog(const std::string& templateName, platform::DialogScript script)
    {
        m_dialogs.push_back({templateName, std::move(script)});
    }

    int messageBox(const std::string& text, const std::string& caption, unsigned) override
    {
        boxes.push_back({text, caption});
        if (whileShown)
            whileShown(boxes.back());
        return IDOK;
    }
    // Runs while a box is shown, before it is answered, as the box's own
    // message loop would run there.
    std::function<void(const Box&)> whileShown;
    std::optional<std::string> openFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    void modalDialog(platform::Dialog& dialog) override
    {
        const auto standing = m_standing.find(dialog.templateName());
        if ((m_dialogs.empty() || m_dialogs.front().first != dialog.templateName()) && standing != m_standing.end())
        {
            ++standingAnswered;
            if (const auto problem = standing->second.play(dialog))
                unexpected.push_back(dialog.templateName() + ": " + *problem);
            if (!dialog.hasEnded())
                dialog.endDialog(IDCANCEL);
            return;
        }
        if (m_dialogs.empty() || m_dialogs.front().first != dialog.templateName())
        {
            unexpected.push_back(dialog.templateName());
            dialog.endDialog(IDCANCEL);
            return;
        }
        const platform::DialogScript script = m_dialogs.front().second;
        m_dialogs.pop_front();
        if (const auto problem = script.play(dialog))
            unexpected.push_back(dialog.templateName() + ": " + *problem);
        if (!dialog.hasEnded())
            dialog.endDialog(IDCANCEL);
    }

    bool Saw(const std::string& text, const std::string& caption) const
    {
        return std::find(boxes.begin(), boxes.end(), Box{text, caption}) != boxes.end();
    }
    int Count(const std::string& text) const
    {
        return static_cast<int>(
            std::count_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text == text; }));
    }

    std::vector<Box> boxes;
    std::vector<std::string> unexpected;

private:
    std::deque<std::pair<std::string, platform::DialogScript>> m_dialogs;
    std::map<std::string, platform::DialogScript> m_standing;
};

inline bool WaitUntil(const std::function<bool()>& condition, int boundMs = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;)
    {
        platform::processEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline const char* const kRoster = "Multi-Player Message";

class ModemMenuNetworkTest : public ModemMenuFixture
{
protected:
    void SetUp() override
    {
        ModemMenuFixture::SetUp();
        // Any free port: tests run side by side.
        platform::Profile::writeString("Network", "port", "0");
        prompts.reset();
        recorder = std::make_unique<RecordingPrompts>();
    }

    void TearDown() override
    {
        for (auto& window : callers)
            window.reset();
        frame.reset();
        recorder.reset();
        ModemMenuFixture::TearDown();
    }

    // The host: the window made by Make, entered through 1101.
    void Host()
    {
        Make();
        recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
        ASSERT_TRUE(frame->command(1101));
        ASSERT_EQ(frame->Mode(), ModemMenu::Host);
        ASSERT_NE(frame->Session(), nullptr);
    }

    // A caller window joining the host under the name.
    TestModemMenu& Call(const std::string& name, bool sameSide)
    {
        auto window = std::make_unique<TestModemMenu>();
        EXPECT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        const std::string address = "127.0.0.1:" + std::to_string(frame->Session()->ListenPort());
        recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript()
                                                            .type(PlayerDialog::kNameId, name)
                                                            .check(PlayerDialog::kSameSideId, sameSide)
                                                            .ok());
        recorder->ExpectDialog(IPAddressDialog::kTemplate,
                               platform::DialogScript().type(IPAddressDialog::kAddressId, address).ok());
        EXPECT_TRUE(window->command(1102));
        callers.push_back(std::move(window));
        return *callers.back();
    }

    std::unique_ptr<RecordingPrompts> recorder;
    std::vector<std::unique_ptr<TestModemMenu>> callers;
};
