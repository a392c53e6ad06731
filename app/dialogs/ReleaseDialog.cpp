#include "ReleaseDialog.h"

#include "DialogPlacement.h"
#include "GameNames.h"
#include "Item.h"
#include "Units.h"

namespace
{
int SideOf(const Item* organisation)
{
    return organisation ? SideOfNationality(organisation->Nationality()) : -1;
}
} // namespace

ReleaseDialog::ReleaseDialog(platform::Window* owner, const Units& engine,
                             std::unique_ptr<Callbackk> onSelect)
    : EntryListDialog(kTemplate, owner, std::move(onSelect)), m_engine(engine)
{
}

ReleaseDialog::~ReleaseDialog() = default;

void ReleaseDialog::Fill()
{
    m_organisations.clear();
    for (const ListNode<Release>* n = m_engine.Releases().First(); n; n = n->next)
    {
        const int side = SideOf(n->value.organisation);
        if (IsSide(side) && m_engine.IsAIFog(side))
            continue;
        AddLine(FormatLine(m_engine, n->value));
        m_organisations.push_back(n->value.organisation);
    }
}

void ReleaseDialog::Place()
{
    DialogPlacement::AtThreeQuarters(*this);
}

void ReleaseDialog::OnSelect(int line)
{
    SetSelectedLine(line);
    if (line < 0 || line >= static_cast<int>(m_organisations.size()))
        return;
    m_organisation = m_organisations[static_cast<std::size_t>(line)];
    RunCallback();
}

void ReleaseDialog::OnDoubleClick(int)
{
    OnOK();
}

std::string ReleaseDialog::FormatLine(const Units& engine, const Release& r)
{
    const int side = SideOf(r.organisation);
    std::string line;
    if (r.date < static_cast<const Date&>(engine))
        line += "* ";
    line += r.date.LongText().c_str();
    line += " (";
    if (engine.IsAIFog(OtherSide(side)))
        line += "??";
    else
        line += std::to_string(r.chance) + "%" + (r.triggered ? "T" : "");
    line += ")";
    line += " ";
    line += SideName(side).c_str();
    line += " ";
    if (r.organisation)
        line += r.organisation->Name().c_str();
    return line;
}
