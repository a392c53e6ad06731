// The map counters' pictures as flat silhouettes: a dark shape with a light rim that reads on any
// counter colour at both map sizes. Each kind of team shows what tells it apart at a glance (a
// squad's three riflemen, the machine gun on its tripod, the mortar's tube on its baseplate, the
// anti-tank rifle on its bipod), and a weapon on its own shows its own silhouette without a crew.
#pragma once

#include "Art.h"
#include "Models.h"
#include "Pictures.h"

#include <QImage>

#include <functional>

namespace artgen
{

// The look of a counter picture's figures.
struct CounterStyle
{
    bool gasMask = false;
    bool alternative = false; // the alternative art set: lighter cloth
};

// Whether a team or leader picture is drawn flat (the others keep their rendered figures).
bool hasFlatTeam(const UnitPicture& pic);
// Draws a team or leader picture into a 44 x 36 cell (scale 1) or a 22 x 18 cell (scale 0.5).
void drawFlatTeam(QImage& cell, const UnitPicture& pic, const CounterStyle& style, double scale);

// Whether a weapon on its own is drawn flat in a cell of this size at 100 %.
bool hasFlatWeapon(Arm arm, int cellW, int cellH);
// Draws a weapon on its own into a cell of the given 100 % size times the scale.
void drawFlatWeapon(QImage& cell, Arm arm, int cellW, int cellH, double scale);

// A light rim around whatever a cell holds: every transparent pixel next to an opaque one.
void addRim(QImage& cell);

// Redraws the flat cells of a sheet in its finished 50 % picture: `draw` paints cell (col, row)
// into a half-size canvas and answers false when the cell is not drawn flat (it keeps its
// halved pixels).
std::function<void(QImage&)> flatHalves(const Grid& grid, const std::function<bool(QImage&, int, int)>& draw);

} // namespace artgen
