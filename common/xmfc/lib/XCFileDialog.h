#pragma once

#include "XCData.h"

#include "String.h"
#include "prompt/Prompts.h"
#include "window/Window.h"

#include <string>
#include <vector>

// The name an open or save dialog starts with: the current folder, "/" and
// the file name; without a file name, the current folder, "/*." and the
// default extension.
std::string FileDialogInitialName(const std::string& currentDirectory, const char* fileName,
                                  const char* defaultExtension);
// The dialog's name filters from a filter text of pairs of a description and
// a pattern, each followed by "|" ("Battle Files (*.btl)|*.btl|" gives
// "Battle Files (*.btl)"); patterns separated by ";" become one filter.
std::vector<std::string> FileDialogNameFilters(const char* filter);

// The open and save dialogs. They start in the game folder (the current
// folder, which they never change) and are centred over their owner. The
// chosen path is the player's: used as it is, never as a game-folder name.
class XCFileDialog
{
public:
    // IDOK with a chosen path, else IDCANCEL.
    int DoModal();
    const char* GetPathName() const { return m_pathName; }
    // What the dialog shows.
    platform::FileDialogRequest Request() const;

protected:
    XCFileDialog(bool save, const char* defaultExtension, const char* fileName, unsigned flags,
                 const char* filter, platform::Window* parent);

private:
    bool m_save;
    String m_defaultExtension;
    String m_fileName;
    unsigned m_flags;
    String m_filter;
    platform::Window* m_parent;
    String m_pathName;
};

class XCFileOpenDialog : public XCFileDialog
{
public:
    XCFileOpenDialog(const char* defaultExtension, const char* fileName, unsigned flags, const char* filter,
                     platform::Window* parent);
    // The leading argument (a default folder) is not used.
    XCFileOpenDialog(const char* unused, const char* defaultExtension, const char* fileName, unsigned flags,
                     const char* filter, platform::Window* parent);
};

class XCFileSaveDialog : public XCFileDialog
{
public:
    XCFileSaveDialog(const char* defaultExtension, const char* fileName, unsigned flags, const char* filter,
                     platform::Window* parent);
    // The leading argument (a default folder) is not used.
    XCFileSaveDialog(const char* unused, const char* defaultExtension, const char* fileName, unsigned flags,
                     const char* filter, platform::Window* parent);
};
