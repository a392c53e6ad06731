#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform
{

class Window;
class Dialog;

// What an open or save dialog shows.
struct FileDialogRequest
{
    std::string title;
    // The folder the dialog starts in, or a path in it to propose.
    std::string initialPath;
    // Name filters, each "Description (*.ext *.ext2)".
    std::vector<std::string> nameFilters;
    // Added to a chosen name that has no extension (without the point).
    std::string defaultSuffix;
    // Open: the file must exist. Save: ask before replacing a file.
    bool mustExist = true;
    bool confirmOverwrite = true;
};

// The one gateway of every prompt (message boxes, file dialogs and the modal
// dialogs with templates, see window/Dialog.h). The program shows real dialogs; a test
// installs a responder that answers from its script.
class PromptResponder
{
public:
    virtual ~PromptResponder() = default;
    // Returns IDOK, IDCANCEL, IDYES, IDNO, ... as the style's buttons allow.
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
    // A modal dialog laid out by its template, made, initialised and shown:
    // instead of the player, the responder may drive its controls and end
    // it. A dialog left open is cancelled (with a WARNING log line).
    virtual void modalDialog(Dialog& /*dialog*/) {}
};

// A message box owned by the window (or by the active window): the style's
// buttons (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO, ...) and icon.
int messageBox(const std::string& text, const std::string& caption, unsigned style, Window* owner = nullptr);
// The chosen path, or nullopt when the player cancels.
std::optional<std::string> openFile(const FileDialogRequest& request, Window* owner = nullptr);
std::optional<std::string> saveFile(const FileDialogRequest& request, Window* owner = nullptr);

// null returns to the real dialogs.
void setPromptResponder(PromptResponder* responder);
PromptResponder* promptResponder();

// Makes logging show its boxes through the gateway. The program calls it
// once at start-up, after making the application object.
void installPrompts();
bool promptsInstalled();

} // namespace platform
