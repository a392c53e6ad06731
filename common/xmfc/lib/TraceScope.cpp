/*
 * Writes log lines when a scope begins and ends, and formatted detail lines between.
 */
#include "TraceScope.h"

#include "Logging.h"

#include <cstdarg>

// The name and file pointers are kept, not copied, so the strings must outlive the scope.
TraceScope::TraceScope(const char* name, const char* sourceFile, int line)
    : m_name(name), m_file(sourceFile), m_line(line)
{
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_ENTERING, m_file, m_line, m_name, "entering %s()",
                   m_name);
}

TraceScope::~TraceScope()
{
    // The level is tested again here, so a change during the scope can leave one line without its
    // partner.
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_EXITING, m_file, m_line, m_name, "exiting %s()",
                   m_name);
}

void TraceDetail(const char* name, const char* sourceFile, int line, const char* format, ...)
{
    if (_loglevel <= 1)
        return;
    va_list args;
    va_start(args, format);
    logit(LOG_TO_PROGRAM, false, LOG_DEBUG, ID_DETAIL, sourceFile, line, name, format, args);
    va_end(args);
}
