#pragma once

#include "gdi/Types.h"

#include <array>
#include <string>
#include <vector>

// The pictures of the hex information panel. The frames exist once per
// nationality; the sheets from Units on are transparent, the rest plain.
enum class PanelPicture
{
    None,
    BlankTile,
    TerrainBox,
    WreckBox,
    UnitName,
    WeaponName,
    ArrowLeftUp,
    ArrowLeftDown,
    ArrowLeftOff,
    ArrowRightUp,
    ArrowRightDown,
    ArrowRightOff,
    UnitFrame,
    LeaderFrame,
    WeaponFrame,
    VehicleFrame,
    // Transparent sheets.
    Units,
    UnitsAlt,
    Vehicles,
    Weapons,
    VehWeapons,
    HvyWeapons,
    Guns,
    Misc,
    Symbols,
};

// The panel's four fonts.
enum class PanelFont
{
    Numbers,      // "Arial" 12: name plates, arrow counts
    TerrainText,  // "MS Sans Serif" 14 bold: the terrain box
    BoxText,      // "MS Sans Serif" 14 bold: state lines and labels
    DetailsText,  // "Arial" 12: the terrain box in details mode
};

// How a text is set off from the picture below it.
enum class TextEffect
{
    Plain,
    Shadow,   // a black copy one pixel right and down, then the text
    Outline,  // four black copies one pixel off diagonally, then the text
};

// One step of the panel's picture, in the order it is drawn: a picture (a
// rectangle of a sheet or bitmap), a text in a rectangle, or the hexagon of
// the terrain box's details drawing. The composition decides every step; the
// drawing only carries them out, so what the panel shows can be read without
// reading pixels.
struct PanelDraw
{
    enum Op
    {
        Picture,
        Text,
        Hexagon,
    };

    Op op = Picture;
    // Picture: which one (and the nationality of a frame), the destination
    // and the source point of the same size.
    PanelPicture picture = PanelPicture::None;
    int nationality = -1;
    platform::Rect dest;
    platform::Point source;
    // Text: the rectangle (dest), the text, its colour, font, effect and the
    // DrawText format; clip, when not empty, limits it.
    std::string text;
    platform::ColorRef colour = 0;
    PanelFont font = PanelFont::Numbers;
    TextEffect effect = TextEffect::Plain;
    unsigned format = 0;
    // A text wider than its rectangle in its font is set in a smaller or
    // narrower one: the cell height of that smaller font and the average
    // character width of that narrower font (0 for the font's own).
    int fontHeight = 0;
    int fontWidth = 0;
    platform::Rect clip;
    // Hexagon: the closed outline, drawn with a black two-pixel pen.
    std::array<platform::Point, 7> points{};
};

using PanelDrawList = std::vector<PanelDraw>;
