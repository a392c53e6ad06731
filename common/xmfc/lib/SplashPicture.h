#pragma once

#include "Dib.h"

#include "gdi/DeviceContext.h"
#include "gdi/Palette.h"
#include "gdi/Types.h"

#include <memory>

// The picture of a splash screen: read only when its file exists (a
// game-folder name or an absolute path), drawn centred on a black client
// area straight from the DIB with its palette.
class SplashPicture
{
public:
    explicit SplashPicture(const char* fileName);

    bool IsEmpty() const { return !m_picture; }
    int Width() const { return m_picture ? m_picture->Width() : 0; }
    int Height() const { return m_picture ? m_picture->Height() : 0; }

    // Erasing the background: the client area black.
    static void EraseBackground(platform::DeviceContext& dc, const platform::Rect& client);
    // The picture centred in the client area.
    void Draw(platform::DeviceContext& dc, const platform::Rect& client) const;
    // Where the picture goes in a client area of the size given.
    platform::Rect Placement(const platform::Rect& client) const;

private:
    std::unique_ptr<Dib> m_picture;
    std::unique_ptr<platform::Palette> m_palette;
};
