#pragma once

#include <fstream>
#include <string>

class GameFiles;

// File names that a scenario or a map file gives for other files. They are
// looked up in the game folder only: relative, without "..", regular files.
// A vertical bar is refused as well, because names travel in records that the
// bar ends (the full-state message, the action log).
bool IsAllowedFileName(const char* name);

// Opens the named file of the folder for reading. On failure the reason,
// naming the file and its role ("map", "order of battle", ...), is put in
// error.
bool OpenNamedFile(const GameFiles& folder, const char* role, const char* name, std::ifstream& file,
                   std::string& error);
