/*
 * Stores the settings of a file dialog, taking a null text as an empty string.
 */
#include "XCData.h"

XCData::XCData(unsigned flags, const char* filter, const char* title, const char* initialDirectory,
               const char* defaultExtension, bool binary)
    : m_flags(flags), m_filter(filter ? filter : ""), m_title(title ? title : ""),
      m_initialDirectory(initialDirectory ? initialDirectory : ""),
      m_defaultExtension(defaultExtension ? defaultExtension : ""), m_binary(binary)
{
}
