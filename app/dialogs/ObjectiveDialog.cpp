/*
 * Visits every hex of the map, column by column, and adds a formatted line for each objective the
 * engine reports as visible.
 */
#include "ObjectiveDialog.h"

#include "GameNames.h"
#include "Units.h"

#include <cstdio>
#include <cstring>

ObjectiveDialog::ObjectiveDialog(platform::Window* owner, const Units& engine,
                                 std::unique_ptr<Callbackk> onChoose)
    : HexListDialog(kTemplate, owner, std::move(onChoose)), m_engine(engine)
{
}

ObjectiveDialog::~ObjectiveDialog() = default;

std::string ObjectiveDialog::FormatLine(const char* ownerName, int column, int row, int points)
{
    std::string line = ownerName ? ownerName : "";
    line += '\t';
    // The size already counts the first tab, hence the 1 taken off: a name of 8 characters gives 9
    // - 1 = 8 and a second tab, a name of 9 gets none.
    if (line.size() - 1 < 9)
        line += '\t';
    char numbers[64];
    // Column 5, row 12 and 30 points give "(   5,   12) ", a tab and "value =  30".
    std::snprintf(numbers, sizeof numbers, "(%4d, %4d) \tvalue = %3d", column, row, points);
    return line + numbers;
}

void ObjectiveDialog::Fill()
{
    for (int x = 0; x < m_engine.Width(); ++x)
        for (int y = 0; y < m_engine.Height(); ++y)
        {
            const Objective& objective = m_engine.ObjectiveAt(x, y);
            if (!m_engine.IsObjectiveVisible(objective, x, y))
                continue;
            AddLine(FormatLine(NationalityName(objective.owner).c_str(), x, y, objective.points), x, y);
        }
}
