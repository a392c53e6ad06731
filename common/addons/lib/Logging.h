#pragma once

#include <cstdarg>
#include <ctime>
#include <functional>
#include <string>

// Severities: the name is written in the line and captions the message box.
enum LogSeverity
{
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_NOTICE = 2,
    LOG_WARNING = 3,
    LOG_ERROR = 4,
    LOG_TRACE = 5,
};

// Destinations: 0 standard error; 1 the error log, then the program log;
// 2 the program log; 3 the opponent log.
enum LogDestination
{
    LOG_TO_STDERR = 0,
    LOG_TO_ERROR = 1,
    LOG_TO_PROGRAM = 2,
    LOG_TO_AI = 3,
};

// Message ids in use.
enum LogId
{
    ID_DETAIL = 0,
    ID_INFO = 1,
    ID_NOT_FOUND = 100,
    ID_OPEN_ERROR = 102,
    ID_CLOSE_ERROR = 103,
    ID_WRITE_ERROR = 108,
    ID_MEMORY = 200,
    ID_DATA_ERROR = 1000,
    ID_ENTERING = 2011,
    ID_EXITING = 2012,
    ID_BOX_ENTERING = 2021,
    ID_BOX_EXITING = 2022,
};

// Message-box styles and answers, as the prompt function takes and returns them.
enum PromptStyle : unsigned
{
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum PromptAnswer
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

extern int _loglevel;
extern int _ai_loglevel;

// The game folder (the current directory at start-up) and the log paths;
// the application sets them. A path that is not set is skipped.
void SetGameHomeDirectory(const std::string& folder);
const std::string& GameHomeDirectory();
// The program log ("<base>.log"), "error.log" and "ai.log" in the given folder.
void SetLogFolder(const std::string& folder);
void SetLogPaths(const std::string& programLog, const std::string& errorLog, const std::string& aiLog);
const std::string& ProgramLogPath();
const std::string& ErrorLogPath();
const std::string& AILogPath();

// The function through which logging and MessageBoxX show their boxes. The
// default writes the text to standard error and answers IDOK; the platform
// installs the real message box at start-up. An empty function restores it.
using PromptFunction = std::function<int(const char* text, const char* caption, unsigned style)>;
void SetPromptFunction(PromptFunction prompt);

// The local time each line is stamped with; tests install a fixed one.
using LogClock = std::function<std::tm()>;
void SetLogClock(LogClock clock);

// Writes one line to the destination and shows it in a box when asked. A
// log file that cannot be written never ends the program: the line goes to
// standard error instead, after the reason the first time that file fails.
void logit(int destination, bool showBox, int severity, int id, const char* sourceFile, int line,
           const char* function, const char* format, va_list args);
void LogMessage(int destination, bool showBox, int severity, int id, const char* sourceFile, int line,
                const char* function, const char* format, ...) __attribute__((format(printf, 8, 9)));
[[noreturn]] void LogFatal(int destination, bool showBox, int severity, int id, const char* sourceFile,
                           int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 8, 9)));

void SetLogLevel(int level);

// Takes the program's file name from the running executable (or the given
// module path) and its base name up to the last ".".
void InitProgramName();
void InitProgramName(const std::string& moduleFileName);
const char* ProgramName();
const char* ProgramFileName();

// Whether a regular file exists as named (absolute, or relative to the
// current directory) or in the game folder.
bool GameFileExists(const char* name);

// A message box through the prompt function.
int MessageBoxX(const char* text, const char* caption, unsigned style);

// The severity's name: "DEBUG", "INFO", ... ("" outside 0-5).
const char* SeverityName(int severity);
