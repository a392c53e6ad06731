/*
 * Answers prompts from a queue of expectations and reports whatever departs from it. The expect
 * calls fill the queue; each prompt that arrives is recorded as seen and compared with the front
 * entry only, which is removed when it matches. A prompt that does not match is a failure and
 * leaves the queue as it was, and entries left at destruction are failures too. Construction
 * installs the object as responder and destruction restores the one before, so nested instances
 * must end in reverse order.
 */
#include "prompt/ScriptedPrompts.h"

#include "window/Dialog.h"

#include "Logging.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform
{

namespace
{
// What the real file dialog gives for the name a script answers with: an
// absolute path, a relative name being taken in the folder the dialog
// starts in (the request's folder, or the folder of the name it proposes).
std::optional<std::string> AsTheDialogReturnsIt(std::optional<std::string> answer, const FileDialogRequest& request)
{
    namespace fs = std::filesystem;
    // A cancelled or empty answer and an absolute path pass through unchanged.
    if (!answer || answer->empty() || fs::path(*answer).is_absolute())
        return answer;
    std::error_code ec;
    fs::path folder(request.initialPath);
    // A path that is no existing folder is taken as a proposed name: with "/maps/a.map" proposed,
    // the answer "b.map" becomes "/maps/b.map".
    if (!folder.empty() && !fs::is_directory(folder, ec))
        folder = folder.parent_path();
    if (folder.empty() || !folder.is_absolute())
        folder = fs::absolute(folder, ec);
    return (folder / *answer).lexically_normal().string();
}
} // namespace

ScriptedPrompts::ScriptedPrompts(FailureHandler onFailure) : m_onFailure(std::move(onFailure))
{
    // Must be read before the next line replaces it.
    m_previous = promptResponder();
    setPromptResponder(this);
    SetPromptFunction([](const char* text, const char* caption, unsigned style) {
        // The qualified name picks the gateway function, which asks the current responder;
        // unqualified, the member of the same name would hide it.
        return platform::messageBox(text ? text : "", caption ? caption : "", style);
    });
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPromptResponder(m_previous);
    // The prompt function is removed only when neither installPrompts() nor an earlier responder
    // still needs it.
    if (!promptsInstalled() && !m_previous)
        SetPromptFunction({});
    while (!m_expected.empty())
    {
        const Expected e = m_expected.front();
        m_expected.pop_front();
        fail("expected " + e.kind + (e.textPart.empty() ? std::string() : " \"" + e.textPart + "\"") +
             " never came");
    }
}

void ScriptedPrompts::fail(const std::string& message)
{
    // A handler may return, so every caller goes on afterwards with a cancelling answer or a
    // clean-up; without a handler the process ends here.
    if (m_onFailure)
    {
        m_onFailure(message);
        return;
    }
    std::fprintf(stderr, "ScriptedPrompts: %s\n", message.c_str());
    std::abort();
}

ScriptedPrompts& ScriptedPrompts::expectMessageBox(const std::string& textPart, int answer, const std::string& caption)
{
    m_expected.push_back({"messageBox", textPart, caption, answer, std::nullopt, {}, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectMessageBox(const std::string& textPart, int answer, const std::string& caption,
                                                   std::function<void()> whileShown)
{
    m_expected.push_back({"messageBox", textPart, caption, answer, std::nullopt, {}, std::move(whileShown)});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectOpenFile(std::optional<std::string> answer)
{
    m_expected.push_back({"openFile", {}, {}, 0, std::move(answer), {}, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectSaveFile(std::optional<std::string> answer)
{
    m_expected.push_back({"saveFile", {}, {}, 0, std::move(answer), {}, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::expectDialog(const std::string& templateName, DialogScript script)
{
    m_expected.push_back({"dialog", templateName, {}, 0, std::nullopt, std::move(script), {}});
    return *this;
}

int ScriptedPrompts::messageBox(const std::string& text, const std::string& caption, unsigned style)
{
    m_seen.push_back({"messageBox", text, caption, style});
    if (!m_expected.empty())
    {
        const Expected& e = m_expected.front();
        // An empty textPart is found in every text, and an empty caption accepts any, so such an
        // entry matches whichever box comes next.
        if (e.kind == "messageBox" && text.find(e.textPart) != std::string::npos &&
            (e.caption.empty() || e.caption == caption))
        {
            // The answer and callback are copied because pop_front() destroys the entry that e
            // refers to. The entry goes before the callback runs, so a prompt raised inside it
            // meets the next expectation.
            const int answer = e.answer;
            const std::function<void()> whileShown = e.whileShown;
            m_expected.pop_front();
            if (whileShown)
                whileShown();
            return answer;
        }
    }
    fail("unexpected message box \"" + caption + "\": " + text);
    return IDCANCEL;
}

std::optional<std::string> ScriptedPrompts::openFile(const FileDialogRequest& request)
{
    m_seen.push_back({"openFile", request.title, {}, 0});
    if (!m_expected.empty() && m_expected.front().kind == "openFile")
    {
        // The answer is worked out before the entry that holds it is removed.
        auto path = AsTheDialogReturnsIt(m_expected.front().path, request);
        m_expected.pop_front();
        return path;
    }
    fail("unexpected open dialog \"" + request.title + "\"");
    return std::nullopt;
}

std::optional<std::string> ScriptedPrompts::saveFile(const FileDialogRequest& request)
{
    m_seen.push_back({"saveFile", request.title, {}, 0});
    if (!m_expected.empty() && m_expected.front().kind == "saveFile")
    {
        auto path = AsTheDialogReturnsIt(m_expected.front().path, request);
        m_expected.pop_front();
        return path;
    }
    fail("unexpected save dialog \"" + request.title + "\"");
    return std::nullopt;
}

} // namespace platform

namespace platform
{

void ScriptedPrompts::modalDialog(Dialog& dialog)
{
    const std::string& name = dialog.templateName();
    const std::string caption = dialog.caption();
    m_seen.push_back({"dialog", name, caption, 0});
    // Unlike a message box's text, the template name must match in full.
    if (m_expected.empty() || m_expected.front().kind != "dialog" || m_expected.front().textPart != name)
    {
        fail("unexpected dialog " + name + " \"" + caption + "\"");
        // Ended here because no script will close it.
        dialog.endDialog(IDCANCEL);
        return;
    }
    // Copied and removed before playing, since a step may raise further prompts, and those must
    // find their own expectations at the front.
    const DialogScript script = m_expected.front().script;
    m_expected.pop_front();
    if (const auto problem = script.play(dialog))
        fail("dialog " + name + " \"" + caption + "\": " + *problem);
    // A script that stopped early can thus give two failures: the reason it stopped and the dialog
    // left open.
    if (dialog.isCreated() && !dialog.hasEnded())
        fail("dialog " + name + " \"" + caption + "\" is still open after its script");
}

} // namespace platform
