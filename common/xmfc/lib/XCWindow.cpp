#include "XCWindow.h"

#include "CountingStreamBuffer.h"
#include "Drawing.h"
#include "TraceScope.h"
#include "XCFileDialog.h"

#include "GameFiles.h"
#include "Logging.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The closing sentence of this window's boxes for a file not read.
constexpr const char* kNothingRead = "Nothing was read; what is on the screen is unchanged.";

// A name the player chose, as given wherever it is, else a game-folder name.
std::optional<fs::path> PathForReading(const char* name)
{
    return GameFiles::Game().ResolveChosen(name);
}

std::optional<fs::path> PathForWriting(const char* name)
{
    const fs::path given(name);
    std::error_code ec;
    const fs::path folder = given.parent_path();
    if (given.is_absolute() || folder.empty() || fs::is_directory(folder, ec))
        return given;
    return GameFiles::Game().ResolveForWrite(name);
}

// The file a save replaces: a regular file this program may write (through
// a link, the file linked to), or a new one in an existing folder. A file
// the player protected against writing stays protected. When there is none,
// error is the system's reason.
std::optional<fs::path> FileToReplace(const char* name, int& error)
{
    auto target = PathForWriting(name);
    if (!target)
    {
        error = ENOENT;
        return std::nullopt;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(*target, ec);
    if (!fs::exists(status))
    {
        if (fs::is_symlink(fs::symlink_status(*target, ec)))
        {
            error = ENOENT;
            return std::nullopt;
        }
        return target;
    }
    if (fs::is_directory(status))
    {
        error = EISDIR;
        return std::nullopt;
    }
    if (!fs::is_regular_file(status))
    {
        error = EINVAL;
        return std::nullopt;
    }
    if (::access(target->c_str(), W_OK) != 0)
    {
        error = errno;
        return std::nullopt;
    }
    if (fs::is_symlink(fs::symlink_status(*target, ec)))
    {
        const fs::path linked = fs::canonical(*target, ec);
        if (ec)
        {
            error = ec.value();
            return std::nullopt;
        }
        return linked;
    }
    return target;
}

// A new file beside the target, open for writing, with the permissions a new
// file gets; -1 (and the system's reason in error) when the folder takes no
// new file.
int MakeTemporaryBeside(const fs::path& target, fs::path& temp, int& error)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temp = target;
        temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        error = errno;
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// Writes all of text to the open file and puts it on the disk; false with
// the system's reason in error when the file system refuses any of it.
bool WriteAll(int fd, const std::string& text, int& error)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // A file system may report a full disk only when the data reach it.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    {
        error = errno;
        return false;
    }
    return true;
}

bool CloseFile(int fd, int& error)
{
    if (::close(fd) != 0 && errno != EINTR)
    {
        error = errno;
        return false;
    }
    return true;
}

void RemoveQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// A file that could not be read: the log line of its kind with the reason
// after it; the box is the caller's, in words.
void LogFileError(int id, const char* function, const char* format, const char* name, const std::string& reason)
{
    const std::string line = std::string(format) + ": %s";
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, id, __FILE__, __LINE__, function, line.c_str(), name, reason.c_str());
}

// The file a chosen name stands for, when it is a regular file that is
// there; else nothing, and why in words.
std::optional<fs::path> PathOfReadable(const char* name, std::string* why, bool* missing)
{
    *missing = true;
    if (!name || !*name)
    {
        *why = "no file name was given";
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path given(name);
    const fs::file_status status = fs::status(given, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
    {
        *missing = false;
        *why = XCWindow::WhyNotReadable(given, 0);
        return std::nullopt;
    }
    if (!GameFileExists(name))
    {
        *why = fs::is_symlink(fs::symlink_status(given, ec)) ? "it is a link to nothing" : "there is no such file";
        return std::nullopt;
    }
    auto path = PathForReading(name);
    if (!path)
        *why = "there is no such file in the game folder";
    return path;
}

// A log line's format with the file name put in, for a box's first line.
std::string Formatted(const char* format, const char* name)
{
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name ? name : "");
    return text;
}

// A save that failed: the log gets the whole detail, the player a box that
// says in words which file could not be written and why.
void ReportWriteError(int id, const char* what, const char* name, const char* reason)
{
    LogMessage(LOG_TO_ERROR, false, LOG_ERROR, id, __FILE__, __LINE__, "XCWindow::WriteFile", "%s file %s: %s",
               name, what, reason);
    const std::string text = std::string("The file could not be saved:\n") + name + "\n\n" + reason +
                             ".\n\nNothing was written; a file already there is left as it was.";
    MessageBoxX(text.c_str(), "File Write Error", MB_OK | MB_ICONEXCLAMATION);
}

void ReportSystemWriteError(int id, const char* what, const char* name, int error)
{
    ReportWriteError(id, what, name, std::strerror(error));
}
} // namespace

XCWindow::XCWindow(const char* fileName) : _filename(fileName ? fileName : "") {}

XCWindow::~XCWindow() = default;

bool XCWindow::GameFolderIsReadOnly() const
{
    return IsReadOnlyFile(".");
}

bool XCWindow::CanClose()
{
    TraceScope trace("XCWindow::CanClose", __FILE__, __LINE__);
    if (GameFolderIsReadOnly())
        return true;
    if (!m_modified)
        return true;
    const int answer = MessageBoxX("Do you want to save the current file?", "File Has Changed",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    UpdateWindow();
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
    {
        OnFileSave();
        // A failed or abandoned save keeps the window open.
        return !m_modified;
    }
    m_modified = false;
    return true;
}

void XCWindow::OnFileNew()
{
    TraceScope trace("XCWindow::OnFileNew", __FILE__, __LINE__);
    if (!CanClose())
        return;
    SetFileName("");
    m_modified = false;
    NewFile();
}

void XCWindow::OnFileOpen()
{
    TraceScope trace("XCWindow::OnFileOpen", __FILE__, __LINE__);
    if (!CanClose())
        return;
    XCData data(0, "", "", "", "", false);
    GetOpenData(data);
    m_binary = data.IsBinary();
    data.SetInitialDirectory(m_defaultDirectory);
    UpdateWindow();
    XCFileOpenDialog dialog(data.InitialDirectory(), data.DefaultExtension(), data.FileName(), data.Flags(),
                            data.Filter(), this);
    const int answer = dialog.DoModal();
    UpdateWindow();
    if (answer == IDOK)
        ReadNamedFile(dialog.GetPathName());
}

void XCWindow::OnFileSave()
{
    TraceScope trace("XCWindow::OnFileSave", __FILE__, __LINE__);
    if (_filename.Length() == 0)
    {
        OnFileSaveAs();
        return;
    }
    XCData data(0, "", "", "", "", false);
    GetSaveData(data);
    m_binary = data.IsBinary();
    WriteFile();
}

void XCWindow::OnFileSaveAs()
{
    TraceScope trace("XCWindow::OnFileSaveAs", __FILE__, __LINE__);
    XCData data(0, "", "", "", "", false);
    GetSaveData(data);
    m_binary = data.IsBinary();
    // The proposed name is the description's, not the current file's.
    XCFileSaveDialog dialog(data.DefaultExtension(), data.FileName(), data.Flags(), data.Filter(), this);
    if (dialog.DoModal() != IDOK)
        return;
    SetFileName(dialog.GetPathName());
    WriteFile();
}

void XCWindow::OnFileExit()
{
    TraceScope trace("XCWindow::OnFileExit", __FILE__, __LINE__);
    postClose();
}

void XCWindow::OnClose()
{
    TraceScope trace("XCWindow::OnClose", __FILE__, __LINE__);
    if (CanClose())
        FrameWindow::OnClose();
}

bool XCWindow::Read(std::istream&)
{
    TraceScope trace("XCWindow::Read", __FILE__, __LINE__);
    return true;
}

bool XCWindow::Write(std::ostream&)
{
    TraceScope trace("XCWindow::Write", __FILE__, __LINE__);
    return true;
}

void XCWindow::NewFile()
{
    TraceScope trace("XCWindow::NewFile", __FILE__, __LINE__);
}

void XCWindow::GetOpenData(XCData&)
{
    TraceScope trace("XCWindow::GetOpenData", __FILE__, __LINE__);
}

void XCWindow::GetSaveData(XCData&)
{
    TraceScope trace("XCWindow::GetSaveData", __FILE__, __LINE__);
}

bool XCWindow::ReadFile()
{
    const String name = _filename;
    return ReadNamedFile(name);
}

bool XCWindow::ReadNamedFile(const char* name)
{
    static const char* const function = "XCWindow::ReadFile";
    TraceScope trace(function, __FILE__, __LINE__);
    TraceDetail(function, __FILE__, __LINE__, "in %s(), _filename is %s", function, name);
    std::string why;
    bool missing = true;
    const auto path = PathOfReadable(name, &why, &missing);
    if (!path)
    {
        // Something that is there but is no file to read is an open error,
        // not a missing file.
        const char* format = missing ? "%s not found" : "%s file open error";
        LogFileError(missing ? ID_NOT_FOUND : ID_OPEN_ERROR, function, format, name, why);
        ShowReadRefusal(Formatted(format, name).c_str(), "ERROR", name, why, kNothingRead, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, function,
               "in %s(), opening %s for reading", function, name);
    std::filebuf file;
    errno = 0;
    if (!file.open(*path, m_binary ? std::ios::in | std::ios::binary : std::ios::in))
    {
        const std::string reason = WhyNotReadable(*path, errno);
        LogFileError(ID_OPEN_ERROR, function, "%s file open error", name, reason);
        ShowReadRefusal(Formatted("%s file open error", name).c_str(), "ERROR", name, reason, kNothingRead,
                        MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CountingStreamBuffer counting(&file);
    std::istream in(&counting);
    ClearReadRefusal();
    const bool ok = Read(in);
    file.close();
    if (!ok)
    {
        OnReadError(name, counting.LineNumber());
        return false;
    }
    SetFileName(name);
    m_modified = false;
    return true;
}

bool XCWindow::WriteFile()
{
    static const char* const function = "XCWindow::WriteFile";
    TraceScope trace(function, __FILE__, __LINE__);
    const String name = _filename;
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, function,
               "in %s(), opening %s for writing", function, name.c_str());
    int error = ENOENT;
    const auto target = name.Length() > 0 ? FileToReplace(name, error) : std::nullopt;
    fs::path temp;
    const int fd = target ? MakeTemporaryBeside(*target, temp, error) : -1;
    if (fd < 0)
    {
        ReportSystemWriteError(ID_OPEN_ERROR, "open error", name, error);
        return false;
    }
    // The document is written whole first, so that every refusal of the
    // file system is seen where it happens, with its reason. Text and binary
    // files are the same bytes here.
    std::ostringstream out(std::ios::out | std::ios::binary);
    if (!Write(out))
    {
        ::close(fd);
        RemoveQuietly(temp);
        ReportWriteError(ID_WRITE_ERROR, "write error", name, "the program could not write out its contents");
        return false;
    }
    if (out.fail())
    {
        ::close(fd);
        RemoveQuietly(temp);
        ReportWriteError(ID_CLOSE_ERROR, "close error", name, "the program could not write out its contents");
        return false;
    }
    if (!WriteAll(fd, out.str(), error))
    {
        ::close(fd);
        RemoveQuietly(temp);
        ReportSystemWriteError(ID_WRITE_ERROR, "write error", name, error);
        return false;
    }
    if (!CloseFile(fd, error))
    {
        RemoveQuietly(temp);
        ReportSystemWriteError(ID_CLOSE_ERROR, "close error", name, error);
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    std::error_code ec;
    if (fs::exists(*target, ec))
        fs::permissions(temp, fs::status(*target, ec).permissions(), ec);
    fs::rename(temp, *target, ec);
    if (ec)
    {
        RemoveQuietly(temp);
        ReportSystemWriteError(ID_CLOSE_ERROR, "close error", name, ec.value());
        return false;
    }
    m_modified = false;
    OnFileWritten();
    return true;
}

void XCWindow::OnFileWritten() {}

void XCWindow::OnReadError(const char* name, int line)
{
    LogReadRefusal(__FILE__, __LINE__, "XCWindow::ReadFile", LOG_ERROR, "%s is not read: %s", name, line);
    const std::string first = m_readRefusalIsData ? "%s file data error, at or before line " + std::to_string(line)
                                                  : std::string("%s cannot be read");
    ShowReadRefusal(Formatted(first.c_str(), name).c_str(), "ERROR", name, ReadRefusalReason(line), kNothingRead,
                    MB_OK | MB_ICONEXCLAMATION);
}

void XCWindow::LogReadRefusal(const char* sourceFile, int sourceLine, const char* function, int refusalSeverity,
                              const char* refusalFormat, const char* name, int line) const
{
    if (m_readRefusalIsData)
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, sourceFile, sourceLine, function,
                   "%s file data error, at or before line %d", name, line);
    else
        LogMessage(LOG_TO_ERROR, false, refusalSeverity, ID_DATA_ERROR, sourceFile, sourceLine, function,
                   refusalFormat, name, m_readRefusal.c_str());
}

void XCWindow::ClearReadRefusal()
{
    m_readRefusal.clear();
    m_readRefusalIsData = true;
}

void XCWindow::NoteReadRefusal(const std::string& reason, bool dataError, bool replace)
{
    // The first reason noted is the one that stopped the read.
    if (!m_readRefusal.empty() && !replace)
        return;
    m_readRefusal = reason;
    m_readRefusalIsData = dataError;
}

std::string XCWindow::ReadRefusalReason(int line) const
{
    if (!m_readRefusal.empty())
        return m_readRefusal;
    return "the file's data is damaged at or before line " + std::to_string(line);
}

std::string XCWindow::WhyNotReadable(const fs::path& given, int openErrno, const char* cannotOpen)
{
    std::error_code ec;
    const fs::file_status status = fs::status(given, ec);
    if (fs::is_directory(status))
        return "it is a folder, not a file";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return "it is not a regular file (a device, pipe or socket)";
    // Without an open's reason, a name that stands for nothing is missing.
    if (openErrno == 0 && !fs::exists(status))
        return "there is no such file";
    if (openErrno == EACCES || openErrno == EPERM)
        return "no permission to read it";
    if (cannotOpen)
        return cannotOpen;
    return std::string("it cannot be opened (") + (openErrno != 0 ? std::strerror(openErrno) : "unknown reason") + ")";
}

void XCWindow::ShowReadRefusal(const char* firstLine, const char* caption, const char* name, const std::string& reason,
                               const char* closing, unsigned style)
{
    const std::string text = std::string(firstLine) + "\n\nFile: " + (name ? name : "") + "\nReason: " + reason +
                             ".\n\n" + closing;
    MessageBoxX(text.c_str(), caption, style);
}

void XCWindow::SetFileName(const char* name)
{
    TraceScope trace("XCWindow::SetFileName", __FILE__, __LINE__);
    const char* text = name ? name : "";
    if (_filename == text)
        return;
    _filename = text;
}

void XCWindow::SetDefaultDirectory(const char* folder)
{
    TraceScope trace("XCWindow::SetDefaultDirectory", __FILE__, __LINE__);
    const char* text = folder ? folder : "";
    if (m_defaultDirectory == text)
        return;
    m_defaultDirectory = text;
}
