#include "Logging.h"

#include "GameFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

int _loglevel = 1;
int _ai_loglevel = 1;

namespace
{
constexpr std::size_t kLineBuffer = 16384;

struct LogState
{
    std::string programFile;
    std::string programBase;
    std::string gameHome;
    std::string programLog;
    std::string errorLog;
    std::string aiLog;
    PromptFunction prompt;
    LogClock clock;
    // The log files whose last line could not be written.
    std::vector<std::string> failing;
};

LogState& State()
{
    static LogState state;
    return state;
}

// Lines come from the user-interface thread, the network thread and the
// sound thread: one lock makes each line whole, in one file after another,
// and keeps the paths and the clock steady while a line is written. It is
// recursive because LogFatal ends the program, whose exit handlers may log
// once more on the same thread; it is never held while a box is shown.
std::recursive_mutex& LineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

int DefaultPrompt(const char* text, const char* caption, unsigned)
{
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return IDOK;
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

// The source file's name after its last folder separator.
const char* BaseName(const char* path)
{
    if (!path)
        return "";
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

// A log file that cannot take its line must not end or stop the program:
// the reason goes to standard error once for each file that fails (and
// again after it has worked in between), and the line itself goes there in
// place of the file.
// Records whether the file failed this time; answers whether its failure
// had been reported already.
bool FailureNoted(const std::string& path, std::vector<std::string>& failing, bool failed)
{
    const auto it = std::find(failing.begin(), failing.end(), path);
    const bool noted = it != failing.end();
    if (failed && !noted)
        failing.push_back(path);
    else if (!failed && noted)
        failing.erase(it);
    return noted;
}

// True when the line reached the file.
bool AppendLine(const std::string& path, const char* caller, const char* line, std::size_t length,
                std::vector<std::string>& failing)
{
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const char* failure = nullptr;
    if (!f)
        failure = "open";
    else
    {
        const bool written = std::fwrite(line, 1, length, f) == length;
        const bool flushed = std::fflush(f) == 0;
        if (std::fclose(f) != 0 || !written || !flushed)
            failure = "close";
    }
    const bool noted = FailureNoted(path, failing, failure != nullptr);
    if (!failure)
        return true;
    if (!noted)
    {
        if (std::strcmp(failure, "open") == 0)
            std::fprintf(stderr, "in %s() (called from %s()): %s file open error\n", "logit", caller ? caller : "",
                         path.c_str());
        else
            std::fprintf(stderr, "in %s(): %s file close error\n", "logit", path.c_str());
    }
    return false;
}

// Writes the line to each file given; standard error gets it when one of
// them could not take it.
void AppendToFiles(std::initializer_list<const std::string*> paths, const char* caller, const char* line,
                   std::size_t length, std::vector<std::string>& failing)
{
    bool lost = false;
    for (const std::string* path : paths)
        if (!path->empty() && !AppendLine(*path, caller, line, length, failing))
            lost = true;
    if (lost)
    {
        std::fwrite(line, 1, length, stderr);
        std::fflush(stderr);
    }
}
} // namespace

const char* SeverityName(int severity)
{
    static const char* const names[] = {"DEBUG", "INFO", "NOTICE", "WARNING", "ERROR", "TRACE"};
    return severity >= 0 && severity <= 5 ? names[severity] : "";
}

void SetGameHomeDirectory(const std::string& folder)
{
    std::lock_guard lock(LineMutex());
    State().gameHome = folder;
}

const std::string& GameHomeDirectory()
{
    return State().gameHome;
}

void SetLogFolder(const std::string& folder)
{
    const std::string prefix = folder.empty() ? std::string(".") : folder;
    const std::string base = State().programBase.empty() ? std::string("torvale") : State().programBase;
    SetLogPaths(prefix + "/" + base + ".log", prefix + "/error.log", prefix + "/ai.log");
}

void SetLogPaths(const std::string& programLog, const std::string& errorLog, const std::string& aiLog)
{
    std::lock_guard lock(LineMutex());
    State().programLog = programLog;
    State().errorLog = errorLog;
    State().aiLog = aiLog;
}

const std::string& ProgramLogPath()
{
    return State().programLog;
}
const std::string& ErrorLogPath()
{
    return State().errorLog;
}
const std::string& AILogPath()
{
    return State().aiLog;
}

void SetPromptFunction(PromptFunction prompt)
{
    State().prompt = std::move(prompt);
}

void SetLogClock(LogClock clock)
{
    std::lock_guard lock(LineMutex());
    State().clock = std::move(clock);
}

static int ShowPrompt(const char* text, const char* caption, unsigned style)
{
    const PromptFunction& prompt = State().prompt;
    return prompt ? prompt(text, caption, style) : DefaultPrompt(text, caption, style);
}

void logit(int destination, bool showBox, int severity, int id, const char* sourceFile, int line,
           const char* function, const char* format, va_list args)
{
    LogState& state = State();
    char buffer[kLineBuffer];
    std::unique_lock lock(LineMutex());
    const std::tm tm = state.clock ? state.clock() : LocalNow();
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    const char* name = SeverityName(severity);
    const char* fn = function ? function : "";
    std::size_t used = static_cast<std::size_t>(n);
    if (severity == LOG_DEBUG || severity == LOG_ERROR || severity == LOG_TRACE)
        n = std::snprintf(buffer + used, sizeof buffer - used, " %s: [%s ID %d] (%s, line %d, %s()) ",
                          state.programFile.c_str(), name, id, BaseName(sourceFile), line, fn);
    else
        n = std::snprintf(buffer + used, sizeof buffer - used, " %s: [%s ID %d] ", state.programFile.c_str(), name,
                          id);
    used = std::min(used + static_cast<std::size_t>(n > 0 ? n : 0), sizeof buffer - 1);
    // A message longer than the line buffer is cut; the line always ends in a line feed.
    n = std::vsnprintf(buffer + used, sizeof buffer - used, format ? format : "", args);
    used = std::min(used + static_cast<std::size_t>(n > 0 ? n : 0), sizeof buffer - 2);
    buffer[used++] = '\n';
    buffer[used] = '\0';

    switch (destination)
    {
    case LOG_TO_STDERR:
        std::fwrite(buffer, 1, used, stderr);
        std::fflush(stderr);
        break;
    case LOG_TO_ERROR:
        AppendToFiles({&state.errorLog, &state.programLog}, fn, buffer, used, state.failing);
        break;
    case LOG_TO_PROGRAM:
        AppendToFiles({&state.programLog}, fn, buffer, used, state.failing);
        break;
    case LOG_TO_AI:
        AppendToFiles({&state.aiLog}, fn, buffer, used, state.failing);
        break;
    default:
        break;
    }
    lock.unlock();

    if (showBox)
    {
        buffer[used - 1] = '\0';
        ShowPrompt(buffer, name, MB_OK);
    }
}

void LogMessage(int destination, bool showBox, int severity, int id, const char* sourceFile, int line,
                const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logit(destination, showBox, severity, id, sourceFile, line, function, format, args);
    va_end(args);
}

void LogFatal(int destination, bool showBox, int severity, int id, const char* sourceFile, int line,
              const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logit(destination, showBox, severity, id, sourceFile, line, function, format, args);
    va_end(args);
    std::exit(1);
}

void SetLogLevel(int level)
{
    static const char* const name = "SetLogLevel";
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_ENTERING, __FILE__, __LINE__, name, "entering %s()", name);
    if (level != _loglevel)
    {
        const int old = _loglevel;
        _loglevel = level;
        LogMessage(LOG_TO_PROGRAM, true, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "in %s(), old log level %d, new log level %d", name, old, level);
    }
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_EXITING, __FILE__, __LINE__, name, "exiting %s()", name);
}

void InitProgramName(const std::string& moduleFileName)
{
    const std::string file = BaseName(moduleFileName.c_str());
    const std::size_t dot = file.rfind('.');
    std::lock_guard lock(LineMutex());
    State().programFile = file;
    State().programBase = dot == std::string::npos ? file : file.substr(0, dot);
}

void InitProgramName()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    InitProgramName(ec ? std::string("torvale") : self.filename().string());
}

const char* ProgramName()
{
    return State().programBase.c_str();
}

const char* ProgramFileName()
{
    return State().programFile.c_str();
}

bool GameFileExists(const char* name)
{
    if (!name || !*name)
        return false;
    std::string given(name);
    for (char& c : given)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    if (std::filesystem::is_regular_file(given, ec))
        return true;
    const std::string& home = State().gameHome;
    if (home.empty())
        return false;
    return GameFiles(home).Resolve(name).has_value();
}

int MessageBoxX(const char* text, const char* caption, unsigned style)
{
    static const char* const name = "MessageBoxX";
    if (_loglevel > 2)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_BOX_ENTERING, __FILE__, __LINE__, name, "entering %s()",
                   name);
    const int answer = ShowPrompt(text, caption, style);
    if (_loglevel > 2)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_BOX_EXITING, __FILE__, __LINE__, name, "exiting %s()",
                   name);
    return answer;
}
