#pragma once

#include <string>
#include <vector>

namespace platform
{

// Opens a document (a manual, a text) in the program the desktop has chosen
// for its type. The path is handed over as a file URL, never through a
// command line, so no character in it can change what is run. False when the
// path is empty or names no regular file, or the desktop refused it.
bool openDocument(const std::string& path);

// The file URL a document is handed over as ("file:///..." with every
// character outside the unreserved set percent-encoded).
std::string documentUrl(const std::string& absolutePath);

// Starts a program on its own and does not wait for it. The program is the
// path of an executable file, used as it is (never looked up in PATH); the
// arguments reach it one by one, never through a shell, so no character in
// them can change what is run. It runs in the working directory when one is
// given. False when the path names no regular file or the start failed.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory = std::string());

// A program start that a recorder took instead of running it.
struct StartedProgram
{
    std::string program;
    std::vector<std::string> arguments;
    std::string workingDirectory;
};

// For tests: while one exists, documents are recorded instead of opened and
// programs instead of started. One at a time.
class ShellRecorder
{
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    // The absolute paths of the documents that would have been opened, in order.
    const std::vector<std::string>& documents() const { return m_documents; }
    // What openDocument answers for a document it records (true at first).
    void setResult(bool result) { m_result = result; }
    // The programs that would have been started (absolute paths), in order.
    const std::vector<StartedProgram>& programs() const { return m_programs; }
    // What startDetached answers for a program it records (true at first).
    void setStartResult(bool result) { m_startResult = result; }

    static ShellRecorder* current();

private:
    friend bool openDocument(const std::string& path);
    friend bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingDirectory);

    // The file URL a document is handed over as ("file:///..." with every
    // character outside the unreserved set percent-encoded).
    std::string documentUrl(const std::string& absolutePath);
    std::vector<std::string> m_documents;
    bool m_result = true;
    std::vector<StartedProgram> m_programs;
    bool m_startResult = true;
};

} // namespace platform
