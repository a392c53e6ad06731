#pragma once

#include "XCData.h"

#include "String.h"
#include "window/FrameWindow.h"

#include <filesystem>
#include <iosfwd>
#include <string>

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

    // Why a file cannot be read, in words: a folder, something that is no
    // regular file, or nothing there; else why the system refused to open it
    // (openErrno, 0 when no open was tried). cannotOpen, when given, words a
    // refused open that is not for want of permission instead of the
    // system's reason.
    static std::string WhyNotReadable(const std::filesystem::path& given, int openErrno,
                                      const char* cannotOpen = nullptr);

protected:
    // Whether the game folder (the current folder) is read-only: then no
    // change can be saved and closing never asks.
    virtual bool GameFolderIsReadOnly() const;
    // Runs when a save has put the whole new file in place: nothing here.
    virtual void OnFileWritten();
    // Reports a file whose data Read refused, with the line it reached: an
    // ERROR line in the error and program logs, and a box that says in words
    // which file and why (the reason Read noted, else the line).
    virtual void OnReadError(const char* name, int line);

    // Why the file being read is refused, in words, noted by Read (or what
    // it calls) for the box; cleared before each read. A refusal that is
    // not about the file's data (a key that does not match) says so, and
    // then no line is blamed.
    // A later note replaces an earlier one only when told to.
    void NoteReadRefusal(const std::string& reason, bool dataError = true, bool replace = false);
    void ClearReadRefusal();
    const std::string& ReadRefusal() const { return m_readRefusal; }
    bool ReadRefusalIsDataError() const { return m_readRefusalIsData; }
    // The reason a refused read gives: the noted one, else the line reached.
    std::string ReadRefusalReason(int line) const;
    // The error log's line for a file Read refused: an ERROR naming the line
    // reached for a data error, else refusalFormat (the name, then the noted
    // reason) at refusalSeverity. sourceFile, sourceLine and function are the
    // caller's, for the log.
    void LogReadRefusal(const char* sourceFile, int sourceLine, const char* function, int refusalSeverity,
                        const char* refusalFormat, const char* name, int line) const;
    // A box for a file that cannot be read: the first line, then the file
    // and the reason in words, then what the caller left as it was.
    static void ShowReadRefusal(const char* firstLine, const char* caption, const char* name, const std::string& reason,
                                const char* closing, unsigned style);

private:
    // Reads the named file; on success it becomes the current file.
    bool ReadNamedFile(const char* name);

    bool m_modified = false;
    String _filename;
    String m_defaultDirectory;
    bool m_binary = false;
    std::string m_readRefusal;
    bool m_readRefusalIsData = true;
};
