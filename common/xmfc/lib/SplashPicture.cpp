/*
 * Keeps a Dib with the palette made from it and draws it centred. Both are set only when the file
 * was read; otherwise they stay null and Draw does nothing.
 */
#include "SplashPicture.h"

#include "Drawing.h"

SplashPicture::SplashPicture(const char* fileName)
{
    if (!fileName || !*fileName)
        return;
    auto picture = std::make_unique<Dib>(fileName);
    if (picture->IsEmpty())
        return;
    m_palette = NewPalette(*picture, 0);
    m_picture = std::move(picture);
}

void SplashPicture::EraseBackground(platform::DeviceContext& dc, const platform::Rect& client)
{
    dc.fillSolidRect(client, platform::RGB(0, 0, 0));
}

platform::Rect SplashPicture::Placement(const platform::Rect& client) const
{
    // Each half is taken on its own, as the picture has always been placed.
    const int left = client.width() / 2 - Width() / 2;
    // For heights 600 and 301 this gives 300 - 150 = 150, where halving the difference would give
    // 149. A picture taller than the client gets a negative top.
    const int top = client.height() / 2 - Height() / 2;
    return platform::rectOfSize(left, top, Width(), Height());
}

void SplashPicture::Draw(platform::DeviceContext& dc, const platform::Rect& client) const
{
    if (!m_picture)
        return;
    platform::Palette old;
    if (m_palette)
    {
        // The palette has to be in place before the pixels are drawn; the caller's own is put back
        // afterwards.
        old = dc.selectPalette(*m_palette);
        dc.realizePalette();
    }
    SetDIBitsToDeviceRect(dc, Placement(client), {0, 0}, *m_picture);
    if (m_palette)
        dc.selectPalette(old);
}
