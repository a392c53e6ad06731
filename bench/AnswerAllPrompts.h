#pragma once

// The prompts of a benchmark that plays the main window: every box and
// dialog answered with OK, every file dialog cancelled.

#include "Logging.h"

#include "prompt/Prompts.h"
#include "window/Dialog.h"

#include <optional>
#include <string>

class AnswerAll : public platform::PromptResponder
{
public:
    int messageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    std::optional<std::string> openFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    void modalDialog(platform::Dialog& dialog) override { dialog.endDialog(IDOK); }
};
