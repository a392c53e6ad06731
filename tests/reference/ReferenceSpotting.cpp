/*
 * Rebuilds what each side has spotted by clearing both grids and then visiting the hexes column by
 * column. A hex held by a side is compared with the hexes in its visibility square, in both
 * directions when the other one is hostile; a flagged hex held by neither side is compared with
 * the whole map. Results are written while later tests still read the grids, so the order of the
 * loops is part of the result.
 */
#include "ReferenceSpotting.h"

#include "GameNames.h"
#include "Spotted.h"
#include "Units.h"

namespace
{

int SideAt(const Spotted& e, int x, int y)
{
    return SideOfNationality(e.HexNationality(x, y));
}

int Mode(const Spotted& e, int x, int y, int airborneMode)
{
    return e.IsAirborneHex(x, y) ? airborneMode : 0;
}

// A hex in a zone can be seen from any distance, so its square must cover the whole map.
void Square(const Spotted& e, int x, int y, int& x0, int& x1, int& y0, int& y1)
{
    if (e.InZone(x, y))
    {
        x0 = 0, x1 = e.Width() - 1, y0 = 0, y1 = e.Height() - 1;
        return;
    }
    e.ClampSquare(x, y, e.Visibility(), x0, x1, y0, y1);
}

}  // namespace

void ReferenceRecomputeSpotting(Spotted& e)
{
    // Both grids are emptied before anything is judged, because the SpottedValue test further down
    // would take an old value for a fresh one.
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
        {
            e.SetSpotted(0, x, y, 0);
            e.SetSpotted(1, x, y, 0);
        }
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
        {
            const int b = SideAt(e, x, y);
            if (b == 0 || b == 1)
            {
                const int c = OtherSide(b);
                const bool active = e.HexHasActiveUnit(x, y);
                // An active unit gives its side the full value here, which is why friendly
                // observers are consulted below only when there is none.
                if (active)
                    e.SetSpotted(b, x, y, 2);
                int x0, x1, y0, y1;
                Square(e, x, y, x0, x1, y0, y1);
                for (int i = x0; i <= x1; ++i)
                    for (int j = y0; j <= y1; ++j)
                    {
                        const int s = SideAt(e, i, j);
                        const bool observerActive = e.HexHasActiveUnit(i, j);
                        if (s == b && !active && observerActive)
                        {
                            if (e.CanSee(i, j, x, y, Mode(e, i, j, 2)))
                            {
                                // An observing hex with a visible unit gives 2. Otherwise 1 is
                                // written, and only where no enemy value is present.
                                if (e.HexHasVisibleUnit(i, j))
                                    e.SetSpotted(b, x, y, 2);
                                else if (e.EnemyValueAt(x, y) == 0)
                                    e.SetSpotted(b, x, y, 1);
                            }
                        }
                        else if (s == c)
                        {
                            if (observerActive && e.CanSee(i, j, x, y, Mode(e, i, j, 2)))
                            {
                                if (e.HexHasVisibleUnit(i, j))
                                    e.SetSpotted(c, x, y, 2);
                                else if (e.EnemyValueAt(x, y) == 0)
                                    e.SetSpotted(c, x, y, 1);
                            }
                            // The same pair the other way round: what the unit on the outer hex
                            // sees of the hostile one.
                            if (active && e.CanSee(x, y, i, j, Mode(e, x, y, 1)))
                            {
                                if (e.HexHasVisibleUnit(x, y))
                                    e.SetSpotted(b, i, j, 2);
                                else if (e.EnemyValueAt(i, j) == 0)
                                    e.SetSpotted(b, i, j, 1);
                            }
                        }
                    }
            }
            else if ((e.HexFlags(x, y) & 0x499FE) != 0)
            {
                for (int i = 0; i < e.Width(); ++i)
                    for (int j = 0; j < e.Height(); ++j)
                    {
                        const int a = SideAt(e, i, j);
                        if (a != 0 && a != 1)
                            continue;
                        // The zero test comes first, so a side that already has a value here costs
                        // no further sight tests.
                        if (e.SpottedValue(a, x, y) == 0 && e.CanSee(i, j, x, y, Mode(e, i, j, 2)))
                            e.SetSpotted(a, x, y, e.HexHasVisibleUnit(i, j) ? 2 : 1);
                    }
            }
        }
}
