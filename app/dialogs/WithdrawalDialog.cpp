#include "WithdrawalDialog.h"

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

WithdrawalDialog::WithdrawalDialog(platform::Window* owner, const Units& engine,
                                   std::unique_ptr<Callbackk> onSelect)
    : EntryListDialog(kTemplate, owner, std::move(onSelect)), m_engine(engine)
{
}

WithdrawalDialog::~WithdrawalDialog() = default;

void WithdrawalDialog::Fill()
{
    m_organisations.clear();
    for (const ListNode<Withdrawal>* n = m_engine.Withdrawals().First(); n; n = n->next)
    {
        const int side = SideOf(n->value.organisation);
        if (IsSide(side) && m_engine.IsAIFog(side))
            continue;
        AddLine(FormatLine(m_engine, n->value));
        m_organisations.push_back(n->value.organisation);
    }
}

void WithdrawalDialog::Place()
{
    DialogPlacement::AtThreeQuarters(*this);
}

void WithdrawalDialog::OnSelect(int line)
{
    SetSelectedLine(line);
    if (line < 0 || line >= static_cast<int>(m_organisations.size()))
        return;
    m_organisation = m_organisations[static_cast<std::size_t>(line)];
    RunCallback();
}

void WithdrawalDialog::OnDoubleClick(int)
{
    OnOK();
}

std::string WithdrawalDialog::FormatLine(const Units& engine, const Withdrawal& w)
{
    const int side = SideOf(w.organisation);
    std::string line;
    if (w.turn < engine.TurnNumber())
        line += "*";
    line += "Turn " + std::to_string(w.turn);
    line += " (";
    line += engine.IsAIFog(OtherSide(side)) ? std::string("??") : std::to_string(w.chance) + "%";
    line += ")";
    line += " ";
    line += SideName(side).c_str();
    line += " ";
    if (w.organisation)
        line += w.organisation->Name().c_str();
    return line;
}
