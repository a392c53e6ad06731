#pragma once

#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Types.h"

// A save-under: a free-list device context with its own bitmap that saves one
// rectangle of another device context and puts it back.
class XCBackingDC : public XCMemoryDC
{
public:
    XCBackingDC(platform::DeviceContext& dc, int width, int height);
    ~XCBackingDC();

    // Remembers the rectangle and copies it from the device context.
    void Save(platform::DeviceContext& dc, const platform::Rect& rect);
    // Copies what was saved back into the remembered rectangle.
    void Restore(platform::DeviceContext& dc);

    int Width() const { return m_backing.width(); }
    int Height() const { return m_backing.height(); }
    const platform::Rect& SavedRect() const { return m_saved; }

private:
    platform::Bitmap m_backing;
    platform::Rect m_saved;
};
