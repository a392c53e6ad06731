#pragma once

#include <string>

namespace platform
{

enum FontWeight
{
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

// A logical font as the drawing calls describe it. Every face is drawn with
// one installed sans face (DejaVu Sans) without anti-aliasing. A positive
// height is the cell height (the line spacing), a negative one the character
// height without the internal leading, 0 the default size.
struct Font
{
    std::string face = "System";
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    Font() = default;
    Font(std::string fontFace, int fontHeight, int fontWeight = FW_NORMAL)
        : face(std::move(fontFace)), height(fontHeight), weight(fontWeight)
    {
    }
    friend bool operator==(const Font&, const Font&) = default;
};

} // namespace platform
