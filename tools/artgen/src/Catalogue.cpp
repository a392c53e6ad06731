/*
 * Builds the list of entries once, on the first call, by passing one vector through the add
 * functions in turn.
 */
#include "Generator.h"
#include "Sheets.h"

namespace artgen
{

const std::vector<Entry>& catalogue()
{
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e;
        addTerrain2D(e);
        addTerrain3D(e);
        addSymbols(e);
        addUnits(e);
        addNations(e);
        addPanel(e);
        addResources(e);
        addSounds(e);
        return e;
    }();
    return entries;
}

} // namespace artgen
