#pragma once

// The window library's free drawing functions. Rectangles are left, top,
// right, bottom.

#include "Dib.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/Palette.h"
#include "gdi/Pen.h"
#include "gdi/Types.h"

#include <cstdint>
#include <memory>
#include <string>

bool BltRect(platform::DeviceContext& dest, const platform::Rect& rect, const platform::DeviceContext* source,
             platform::Point sourcePoint, std::uint32_t rop);
bool StretchBltRect(platform::DeviceContext& dest, const platform::Rect& rect, const platform::DeviceContext* source,
                    const platform::Rect& sourceRect, std::uint32_t rop);
// Sets the bitmap's pixels from the DIB.
bool SetBitmapFromDib(platform::Bitmap& bitmap, const Dib& dib, const platform::Palette* palette = nullptr);
// Makes the bitmap a new one initialised from the DIB (null for an empty or
// refused DIB).
bool CreateBitmapFromDib(platform::Bitmap& bitmap, const Dib& dib, const platform::Palette* palette = nullptr);
// Draws the DIB's pixels directly, from the source point (top-left origin).
bool SetDIBitsToDeviceRect(platform::DeviceContext& dc, const platform::Rect& rect, platform::Point source,
                           const Dib& dib);
bool StretchDIBitsRect(platform::DeviceContext& dc, const platform::Rect& rect, const platform::Rect& source,
                       const Dib& dib, std::uint32_t rop);
// Reads the bitmap's pixels into the DIB's pixel rows.
bool GetDibFromBitmap(platform::DeviceContext& dc, const platform::Bitmap& bitmap, Dib& dib);

std::unique_ptr<platform::Font> NewFont(const std::string& face, int height, int width, int escapement,
                                        int orientation, int weight, int pitchAndFamily, bool italic, bool underline,
                                        bool strikeOut, int charSet, int outputPrecision, int clipPrecision,
                                        int quality);
std::unique_ptr<platform::Pen> NewPen(int style, int width, platform::ColorRef color);
// A palette of the DIB's colour table: the colours used, or the depth's
// count when that is 0; empty without entries. The flags are kept by no
// colour at 32 bits a pixel.
std::unique_ptr<platform::Palette> NewPalette(const Dib& dib, int entryFlags);

int BitmapWidth(const platform::Bitmap& bitmap);
int BitmapHeight(const platform::Bitmap& bitmap);

// Whether the path exists and this program may not write it.
bool IsReadOnlyFile(const char* path);

// Handles every waiting message (paints, timers, posted messages) and
// returns when none is left; user input and window closes wait until the
// long action that pumps has returned.
void PumpMessages();
