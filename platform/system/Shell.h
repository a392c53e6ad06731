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

// For tests: while one exists, documents are recorded instead of opened.
// One at a time.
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

    static ShellRecorder* current();

private:
    friend bool openDocument(const std::string& path);

    // The file URL a document is handed over as ("file:///..." with every
    // character outside the unreserved set percent-encoded).
    std::string documentUrl(const std::string& absolutePath);
    std::vector<std::string> m_documents;
    bool m_result = true;
};

} // namespace platform
