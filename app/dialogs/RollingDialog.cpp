/*
 * Lists rolling barrages as read-only text. Lines walks the engine's barrages, drops those hidden
 * by fog and formats the rest with FormatLine; OnInitDialog puts the result in the list box. Both
 * helpers are static and need no window, and the list is a snapshot taken when the dialog opens.
 */
#include "RollingDialog.h"

#include "GameNames.h"
#include "UnitItem.h"
#include "Units.h"

#include <sstream>

namespace
{
void WritePoint(std::ostream& out, const HexPos& hex)
{
    out << "(" << hex.x << ", " << hex.y << ")";
}

int BarrageSide(const RollingBarrage& barrage)
{
    // The side comes from the firing unit's nationality; without a unit it is -1, which FormatLine
    // passes on to SideName.
    return barrage.unit ? SideOfNationality(barrage.unit->Nationality()) : -1;
}
} // namespace

RollingDialog::RollingDialog(platform::Window* owner, const Units& engine)
    : platform::Dialog(kTemplate, owner), m_engine(engine), m_list(*this, kList)
{
}

RollingDialog::~RollingDialog() = default;

std::string RollingDialog::FormatLine(const RollingBarrage& b)
{
    std::ostringstream line;
    line << SideName(BarrageSide(b)).c_str() << ", From: " << b.start.ShortText().c_str() << " to "
         << b.end.ShortText().c_str() << ", Start Line: ";
    WritePoint(line, b.a1);
    line << " - ";
    WritePoint(line, b.b1);
    line << ", End Line: ";
    WritePoint(line, b.a2);
    line << " - ";
    WritePoint(line, b.b2);
    // 3 shots with 2 impacts read "3x2". Without a unit the line simply ends after the colon and
    // space.
    line << ": " << b.shots << "x" << b.impacts << ": ";
    if (b.unit)
        line << b.unit->Name().c_str();
    return line.str();
}

std::vector<std::string> RollingDialog::Lines(const Units& engine)
{
    std::vector<std::string> lines;
    for (const ListNode<RollingBarrage>* n = engine.Barrages().First(); n; n = n->next)
    {
        const int side = BarrageSide(n->value);
        // A barrage whose unit has no side belongs to nobody the fog hides.
        if (IsSide(side) && engine.IsAIFog(side))
            continue;
        lines.push_back(FormatLine(n->value));
    }
    return lines;
}

bool RollingDialog::OnInitDialog()
{
    // The lines skip hidden barrages, so a line number is not a position in the engine's barrage
    // list.
    m_list.resetContent();
    for (const std::string& line : Lines(m_engine))
        m_list.addString(line);
    centerOnOwner();
    return true;
}
