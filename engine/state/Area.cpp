/*
 * Grows a rectangle hex by hex, the first hex setting all four bounds.
 */
#include "Area.h"

void Area::Extend(int x, int y)
{
    if (IsEmpty())
    {
        minX = maxX = x;
        minY = maxY = y;
        return;
    }
    if (x < minX)
        minX = x;
    if (x > maxX)
        maxX = x;
    if (y < minY)
        minY = y;
    if (y > maxY)
        maxY = y;
}
