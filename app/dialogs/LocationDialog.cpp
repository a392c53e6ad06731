/*
 * Fills the hex list with one line for each map label whose size is not 0, in the order of the
 * map's label list.
 */
#include "LocationDialog.h"

#include "Map.h"

#include <sstream>

LocationDialog::LocationDialog(platform::Window* owner, const Map& map, std::unique_ptr<Callbackk> onChoose)
    : HexListDialog(kTemplate, owner, std::move(onChoose)), m_map(map)
{
}

LocationDialog::~LocationDialog() = default;

void LocationDialog::Fill()
{
    for (const ListNode<MapLabel>* n = m_map.Labels().First(); n; n = n->next)
    {
        const MapLabel& label = n->value;
        if (label.size == 0)
            continue;
        // The whole parts of the label's anchor.
        const int column = static_cast<int>(label.position.x);
        const int row = static_cast<int>(label.position.y);
        // The casts cut the fraction off and do not round: a label "Bridge" at 12.5, 7.9 reads
        // "Bridge (12, 7)".
        std::ostringstream line;
        line << label.text.c_str() << " (" << column << ", " << row << ")";
        AddLine(line.str(), column, row);
    }
}
