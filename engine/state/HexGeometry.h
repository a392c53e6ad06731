#pragma once

#include "Direction.h"
#include "HexPos.h"

// The geometry of the grid of flat-topped hexes in columns, even columns half
// a hex lower than odd ones. In the plane of these functions the centre of hex
// (x, y) lies at X = x * sqrt(3)/2 and Y = y + 0.5 (even x) or y (odd x); Y
// grows downwards and the hex height is 1.

// The neighbour of (x, y) across side d, whether or not it lies on a map;
// no hex (-1, -1) when d is not a single side.
HexPos NeighbourHex(int x, int y, Direction d);

double HexCentreX(int x, int y);
double HexCentreY(int x, int y);

// The rows above and below (x1, y1) at which the corner lines of that hex
// cross column x2: d + (d + p) / 2 and d + (d + 1 - p) / 2, d the column
// distance and p the parity of x1.
int HexSectorRowsAbove(int x1, int x2);
int HexSectorRowsBelow(int x1, int x2);

// The number of hex steps between the two hexes.
int HexDistance(int x1, int y1, int x2, int y2);

// The 60-degree sector of the first hex that holds the second. A hex whose
// centre lies on the boundary between two sectors gets both, the
// counter-clockwise one first; otherwise both results are the one sector.
// The same hex gives None twice.
void DirectionsToward(int x1, int y1, int x2, int y2, Direction& first, Direction& second);

// Whether the second hex lies in the 120-degree arc of the first centred on
// the given side (the boundary lines included).
bool InDirectionSector(int x1, int y1, Direction direction, int x2, int y2);

// Of a and b, the one reached first when turning from c, a clockwise and b
// counter-clockwise (a on a tie): for the two sides of a sector boundary, the
// one nearer to c. c when any of the three is None.
Direction NearerDirection(Direction a, Direction b, Direction c);

// Slope m and intercept k of the line Y = m X + k through the two hex centres.
// The hexes must lie in different columns.
void LineThroughHexes(int x1, int y1, int x2, int y2, double& m, double& k);

// Whether the line Y = m X + k crosses the given side of hex (x, y), its end
// corners included; a line parallel to the side never does.
bool LineCrossesHexside(Direction direction, int x, int y, double m, double k);

// The hex at fraction t of the way from the first hex to the second, stepping
// in column and row units (t is held to 0..1).
HexPos PointBetweenHexes(double t, int x1, int y1, int x2, int y2);
