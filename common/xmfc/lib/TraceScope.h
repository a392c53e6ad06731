#pragma once

// The entry and exit trace lines of a window-library operation: "entering
// %s()" when made and "exiting %s()" when it goes, severity TRACE, to the
// program log, while the log level is above 0. The name is the class, two
// colons and the operation ("XCWindow::ReadFile").
class TraceScope
{
public:
    TraceScope(const char* name, const char* sourceFile, int line);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

    const char* Name() const { return m_name; }

private:
    const char* m_name;
    const char* m_file;
    int m_line;
};

// A detail line ("in %s(), ...", DEBUG, ID 0) to the program log, written
// only while the log level is above 1.
void TraceDetail(const char* name, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
