// Shared types of the art generator: a drawn picture on its way to the game folder.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

namespace artgen
{

// How the game reads a picture's transparency.
enum class Mask
{
    Key,   // every pixel of the colour at (0,0) is transparent; we always use magenta
    Plain, // opaque, copied as it is
    White  // image lists: white is transparent
};

// The cell layout of a sheet, used to halve it cell by cell. An empty grid means the whole
// picture is halved as one piece.
struct Grid
{
    int cellW = 0, cellH = 0;   // cell size at 100 %
    int cols = 0, rows = 0;     // number of cells
    int pitchX = 0, pitchY = 0; // distance between cells (0 = the cell size)
    int originX = 0, originY = 0;

    bool empty() const { return cellW <= 0 || cellH <= 0 || cols <= 0 || rows <= 0; }
    int stepX() const { return pitchX > 0 ? pitchX : cellW; }
    int stepY() const { return pitchY > 0 ? pitchY : cellH; }
};

struct Artwork
{
    std::string name;   // path below the game folder; with `pair` the size and ".bmp" are appended
    bool pair = true;   // written as <name>100<suffix>.bmp and <name>50<suffix>.bmp
    std::string pairSuffix;
    Mask mask = Mask::Key;
    Grid grid;
    bool trueColour = false; // written at 24 bits instead of 8
    QImage image;            // ARGB32 (premultiplied or not) at 100 %
    // Repaints what halving cannot make (such as a checkerboard) in the finished 50 % picture.
    std::function<void(QImage& half)> fixHalf;
};

// Colours that mean something to the game's readers.
constexpr QRgb kKey = 0xffff00ff;   // transparent colour of keyed sheets
constexpr QRgb kWhite = 0xffffffff; // transparent colour of image lists

} // namespace artgen
