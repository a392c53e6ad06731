// Top-down terrain pieces of the 2D views, drawn around a hex centre in 100 % pixels. The same
// pieces serve the 2D sheets and, stretched, some 3D overlays.
#pragma once

#include "Draw.h"

namespace artgen
{

// Distance from p to the nearest lane (centre to side midpoint) of the sides in `mask`.
double laneDistance(const HexShape& hex, QPointF p, int mask);

enum class Forest
{
    Trees,
    Conifers,
    Jungle,
    Burnt,
    BurntJungle
};
// A wood filling the hex, with open lanes through the sides in `lanes`.
void drawForest(QImage& cell, QPointF centre, Forest kind, int lanes, int variant);

enum class Settlement
{
    Village,
    Town,
    City,
    CityAlt,
    Industrial
};
// Buildings of a settlement; `lanes` are kept free (towns and cities always keep all six streets).
void drawSettlement(QImage& cell, QPointF centre, Settlement kind, int lanes, int variant, bool destroyed,
                    QPointF mustCover = QPointF(1e9, 1e9));

void drawOrchard(QImage& cell, QPointF centre, int variant, bool destroyed);

} // namespace artgen
