#pragma once

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

// An off-screen device context taken from a process-wide free list (first
// in, first out) and given back to it on destruction, with whatever is
// selected in it: an owner selects the initial bitmap back (RestoreBitmap)
// before it lets go of a bitmap it selected. User-interface thread only.
class XCMemoryDC : public platform::DeviceContext
{
public:
    XCMemoryDC();
    ~XCMemoryDC();
    XCMemoryDC(const XCMemoryDC&) = delete;
    XCMemoryDC& operator=(const XCMemoryDC&) = delete;

    void RestoreBitmap();

    // Deletes every context of the free list; once, at program exit.
    static void DeletePool();
    static int PoolSize();

private:
    platform::Bitmap m_initialBitmap;
};
