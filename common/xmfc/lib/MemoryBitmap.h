#pragma once

#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Palette.h"
#include "gdi/Types.h"

#include <memory>

// A picture read from a BMP file, kept selected in its own memory device
// context and drawn by plain copies. A file that cannot be read gives an
// empty picture that draws nothing.
class MemoryBitmap
{
public:
    explicit MemoryBitmap(const char* fileName, const platform::Palette* palette = nullptr);
    ~MemoryBitmap();
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    void Draw(platform::DeviceContext& dc, const platform::Rect& dest, platform::Point source) const;
    void StretchDraw(platform::DeviceContext& dc, const platform::Rect& dest, const platform::Rect& source) const;
    int Width() const { return m_bitmap.width(); }
    int Height() const { return m_bitmap.height(); }
    bool IsEmpty() const { return m_bitmap.isNull(); }
    XCMemoryDC& DC() { return *m_dc; }

private:
    platform::Bitmap m_bitmap;
    std::unique_ptr<XCMemoryDC> m_dc;
};
