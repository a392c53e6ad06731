// Building sheets cell by cell, and the pieces that several sheets share.
#pragma once

#include "Draw.h"
#include "Generator.h"

#include <functional>

namespace artgen
{

// A sheet of cols x rows cells, each drawn on its own canvas (so nothing spills into the next cell).
Artwork gridSheet(const std::string& name, int cols, int rows, int cellW, int cellH,
                  const std::function<void(QImage& cell, int col, int row)>& drawCell);

// The connection tables: cell i of a 2D connection sheet shows the sides of T2D[i], of a 3D one T3D[i].
extern const int kT2D[67];
extern const int kT3D[63];

// The building blocks of each module, registered into the catalogue.
void addTerrain2D(std::vector<Entry>& entries);
void addTerrain3D(std::vector<Entry>& entries);
void addSymbols(std::vector<Entry>& entries);
void addUnits(std::vector<Entry>& entries);
void addNations(std::vector<Entry>& entries);
void addPanel(std::vector<Entry>& entries);
void addResources(std::vector<Entry>& entries);
void addSounds(std::vector<Entry>& entries);

// Feature looks shared by the 2D and 3D connection pieces.
enum class Way
{
    Trail,
    Secondary,
    Primary,
    Rail,
    Stream,
    Gully,
    Trench
};
// Draws a linear feature from the centre `c` out through the given side midpoints (each extended
// a little past the side), scaled by `scale` (1 for 2D, larger for 3D).
void drawWay(QPainter& p, Way way, QPointF c, const std::vector<QPointF>& ends, double scale, double squash = 1.0);

// The 3D shore sheet's bands: which source pixels are painted (their depth into the band), how
// many were left out because another piece would show them in open water, and per piece how many
// painted pixels fall outside its hex.
struct ShoreReport
{
    std::vector<double> painted;
    int thinned = 0;
    std::vector<int> strayPerPiece;
};
ShoreReport shoreReport();

// Ground colours of the four ground conditions by elevation level.
QColor groundColour(int condition, int level);

} // namespace artgen
