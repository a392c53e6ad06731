#pragma once

#include "String.h"

// Flags of a file dialog's description.
enum XCFileDialogFlags : unsigned
{
    OFN_OVERWRITEPROMPT = 0x2,  // save: ask before replacing a file
    OFN_HIDEREADONLY = 0x4,     // no read-only box (there is none here)
    OFN_NOCHANGEDIR = 0x8,      // keep the current folder (it never changes here)
    OFN_FILEMUSTEXIST = 0x1000, // open: only an existing file
};

// The description of one file dialog, filled by the application before Open,
// Save and Save As: the flags, the filter (pairs of a description and a file
// pattern, each followed by "|": "Battle Files (*.btl)|*.btl|"), the title,
// the initial folder, the default extension, the proposed file name (empty at
// first) and whether the file is read and written in binary mode.
class XCData
{
public:
    XCData(unsigned flags, const char* filter, const char* title, const char* initialDirectory,
           const char* defaultExtension, bool binary);

    unsigned Flags() const { return m_flags; }
    const char* Filter() const { return m_filter; }
    const char* Title() const { return m_title; }
    const char* InitialDirectory() const { return m_initialDirectory; }
    const char* DefaultExtension() const { return m_defaultExtension; }
    const char* FileName() const { return m_fileName; }
    bool IsBinary() const { return m_binary; }

    void SetFlags(unsigned flags) { m_flags = flags; }
    void SetFilter(const char* filter) { m_filter = filter ? filter : ""; }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    void SetInitialDirectory(const char* folder) { m_initialDirectory = folder ? folder : ""; }
    void SetDefaultExtension(const char* extension) { m_defaultExtension = extension ? extension : ""; }
    void SetFileName(const char* name) { m_fileName = name ? name : ""; }
    void SetBinary(bool binary) { m_binary = binary; }

private:
    unsigned m_flags;
    String m_filter;
    String m_title;
    String m_initialDirectory;
    String m_defaultExtension;
    String m_fileName;
    bool m_binary;
};
