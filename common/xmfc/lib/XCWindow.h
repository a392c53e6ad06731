#pragma once

#include "XCData.h"

#include "String.h"
#include "window/FrameWindow.h"

#include <iosfwd>

// The document frame: a frame window that knows one current file and
// whether it has unsaved changes, and runs New, Open, Save, Save As and Exit
// around the operations the application overrides (Read and Write get the
// open stream). Every failure is logged (error and program logs) and shown
// in a box; a data error names its line, a failed save the file and the
// system's reason in words (the log line keeps the detail).
//
// A read sets the current name only when it succeeds, so that a failed Open
// leaves the document and its name together; a write goes to a temporary
// file beside the target that replaces it only when complete, so that a
// failed save leaves the old file whole.
class XCWindow : public platform::FrameWindow
{
public:
    // The current file name (none for null), not modified, text mode.
    explicit XCWindow(const char* fileName = nullptr);
    ~XCWindow() override;

    // Whether the window may close: asks to save unsaved changes.
    virtual bool CanClose();
    // Saves to the current file, or asks for a name when there is none.
    virtual void OnFileSave();
    // Asks for a name and saves.
    virtual void OnFileSaveAs();
    // A new document: nothing here.
    virtual void NewFile();
    // Reads or writes the document; false on a data or write error.
    virtual bool Read(std::istream& in);
    virtual bool Write(std::ostream& out);
    // Fill the Open and the Save dialogs' descriptions: nothing here.
    virtual void GetOpenData(XCData& data);
    virtual void GetSaveData(XCData& data);

    // The File menu commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileExit();

    // Reads or writes the current file through Read and Write.
    bool ReadFile();
    bool WriteFile();

    void SetFileName(const char* name);
    const char* GetFileName() const { return _filename; }
    void SetDefaultDirectory(const char* folder);
    const char* GetDefaultDirectory() const { return m_defaultDirectory; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsBinary() const { return m_binary; }

    // The close message: closes only when CanClose agrees.
    void OnClose() override;

protected:
    // Whether the game folder (the current folder) is read-only: then no
    // change can be saved and closing never asks.
    virtual bool GameFolderIsReadOnly() const;
    // Runs when a save has put the whole new file in place: nothing here.
    virtual void OnFileWritten();
    // Reports a file whose data Read refused, with the line it reached: an
    // ERROR line in the error and program logs, shown in a box.
    virtual void OnReadError(const char* name, int line);

private:
    // Reads the named file; on success it becomes the current file.
    bool ReadNamedFile(const char* name);

    bool m_modified = false;
    String _filename;
    String m_defaultDirectory;
    bool m_binary = false;
};
