#pragma once

#include <string>

namespace platform
{

class Window;

// Opens a help document (a path) in the program the desktop has chosen for
// its type, as openDocument does. When the desktop cannot open it (no viewer
// for its type), a box owned by the window tells the player which document
// it is and where it lies, so that they can open it themselves; it does so
// once a document in a run, so that asking again, or a key held down,
// brings no box after box. False when the document did not open.
bool openDocumentOrTell(const std::string& path, Window* owner = nullptr);

// The box's caption and its text for a document (its absolute path).
inline constexpr const char* kUnopenedDocumentCaption = "Help Document";
std::string unopenedDocumentText(const std::string& absolutePath);

// For tests: the documents the player has been told about are forgotten.
void forgetUnopenedDocuments();

} // namespace platform
