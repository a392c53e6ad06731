// From a drawn picture to the pixels of a file: binary transparency, the 50 % size, the palette.
#pragma once

#include "Art.h"

#include <cstdint>
#include <vector>

namespace artgen
{

// A picture as it is stored: 8-bit indexed (with its palette) or 24-bit.
struct StoredImage
{
    int width = 0, height = 0;
    int bitsPerPixel = 8;          // 8 or 24
    std::vector<QRgb> palette;     // 8 bits: at most 256 entries
    std::vector<uint8_t> pixels;   // 8 bits: one index per pixel; 24 bits: R, G, B per pixel; top row first
    QRgb rgbAt(int x, int y) const;
};

// The transparent colour of a mask (none for plain pictures).
QRgb transparentColour(Mask mask);

// Makes every pixel either fully opaque or the transparent colour (plain pictures are laid on
// black), keeps the transparent colour out of the art, and for keyed sheets puts it at (0,0).
QImage finish(const QImage& drawn, Mask mask);

// The 50 % picture: each cell of the grid halved on its own (integer halves of every position
// and size), a 2x2 block keeping its colour when at least two of its pixels are opaque.
QImage halve(const QImage& finished, const Grid& grid, Mask mask);

// Reduces a finished picture to at most 256 colours (the transparent colour kept exact), or
// keeps all its colours at 24 bits.
StoredImage store(const QImage& finished, Mask mask, bool trueColour);

} // namespace artgen
