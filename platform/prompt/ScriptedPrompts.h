#pragma once

#include "prompt/DialogScript.h"
#include "prompt/Prompts.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// For tests: answers prompts (and modal dialogs with templates) from a script, in order, and reports a failure
// (with the prompt's text) for any prompt it was not told to expect, and for
// expected prompts that never came. While it lives it is the gateway's
// responder and logging's boxes go through it.
class ScriptedPrompts : public PromptResponder
{
public:
    using FailureHandler = std::function<void(const std::string& message)>;

    // Without a handler a failure is written to standard error and the
    // process aborts, so that the test cannot pass.
    explicit ScriptedPrompts(FailureHandler onFailure = {});
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // A message box whose text contains textPart (and whose caption is
    // caption, when one is given), answered with answer.
    ScriptedPrompts& expectMessageBox(const std::string& textPart, int answer, const std::string& caption = {});
    // The same, running whileShown when the box comes, before it is answered:
    // the test sees what the player sees while the box is up.
    ScriptedPrompts& expectMessageBox(const std::string& textPart, int answer, const std::string& caption,
                                      std::function<void()> whileShown);
    // An open or save dialog, answered with the path or cancelled (nullopt).
    // As the real dialog does, it returns an absolute path: a relative one
    // is taken in the folder the dialog starts in.
    ScriptedPrompts& expectOpenFile(std::optional<std::string> answer);
    ScriptedPrompts& expectSaveFile(std::optional<std::string> answer);
    // A modal dialog of this template, answered by the script. A script
    // that cannot be played, or that leaves the dialog open, is a failure.
    ScriptedPrompts& expectDialog(const std::string& templateName, DialogScript script);

    struct Seen
    {
        std::string kind; // "messageBox", "openFile", "saveFile", "dialog"
        std::string text; // the box's text, the file dialog's title, or the template
        std::string caption;
        unsigned style = 0;
    };
    const std::vector<Seen>& seen() const { return m_seen; }
    int unanswered() const { return static_cast<int>(m_expected.size()); }

    int messageBox(const std::string& text, const std::string& caption, unsigned style) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    void modalDialog(Dialog& dialog) override;

private:
    struct Expected
    {
        std::string kind;
        std::string textPart;
        std::string caption;
        int answer = 0;
        std::optional<std::string> path;
        DialogScript script;
        std::function<void()> whileShown;
    };
    void fail(const std::string& message);

    FailureHandler m_onFailure;
    PromptResponder* m_previous = nullptr;
    std::deque<Expected> m_expected;
    std::vector<Seen> m_seen;
};

} // namespace platform
