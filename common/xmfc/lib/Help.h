#pragma once

#include "window/Window.h"

#include <string>

// The manual for a help file: the file name without its folder (after the
// last "\" or "/"), its last four characters replaced by ".pdf" (a shorter
// name gets ".pdf" added).
std::string HelpManualName(const char* helpFile);

// Opens the manual of the help file when it is in the game folder; when the
// desktop cannot open it, a box owned by the window names the document and
// where it is (once a document in a run) and the program log says so. Without
// it the keyword (or the contents, without one) would go to the help
// viewer, which this system does not have: one line in the program log says
// so and nothing opens. Menu commands pass no keyword; a dialog's Help
// button passes its own title.
void OpenHelp(platform::Window* owner, const char* helpFile, const char* keyword);

// Asks the desktop to open the file (a path, used as it is) in the program
// chosen for its type; false when that cannot be done.
bool ShellOpen(const char* file);
