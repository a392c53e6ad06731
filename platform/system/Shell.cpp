/*
 * Opens documents and starts programs through Qt, or notes them in the current ShellRecorder. Both
 * first make the path absolute and check that it names a regular file, so a recorder receives only
 * requests that passed the same checks as real ones.
 */
#include "system/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <filesystem>

namespace platform
{

namespace
{
ShellRecorder* g_recorder = nullptr;
}

ShellRecorder::ShellRecorder()
{
    if (g_recorder)
        std::fprintf(stderr, "ShellRecorder: a second recorder replaces the first\n");
    g_recorder = this;
}

ShellRecorder::~ShellRecorder()
{
    // A recorder that was replaced by a later one must not clear the pointer to it.
    if (g_recorder == this)
        g_recorder = nullptr;
}

ShellRecorder* ShellRecorder::current()
{
    return g_recorder;
}

std::string documentUrl(const std::string& absolutePath)
{
    return QUrl::fromLocalFile(QString::fromStdString(absolutePath)).toEncoded().toStdString();
}

bool openDocument(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::is_regular_file(absolute, ec))
        return false;
    // Tidies the text of the path only: "/a/./b/../c" becomes "/a/c".
    const std::string name = absolute.lexically_normal().string();
    if (g_recorder)
    {
        g_recorder->m_documents.push_back(name);
        return g_recorder->m_result;
    }
    // Checked after the recorder, so a test can record documents without an application object.
    if (!QCoreApplication::instance())
        return false;
    return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(documentUrl(name))));
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingDirectory)
{
    if (program.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(program, ec);
    if (ec || !std::filesystem::is_regular_file(absolute, ec))
        return false;
    const std::string name = absolute.lexically_normal().string();
    if (g_recorder)
    {
        g_recorder->m_programs.push_back(StartedProgram{name, arguments, workingDirectory});
        return g_recorder->m_startResult;
    }
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    // With an empty working directory the new program starts in this program's own.
    return QProcess::startDetached(QString::fromStdString(name), list,
                                   QString::fromStdString(workingDirectory));
}

} // namespace platform
