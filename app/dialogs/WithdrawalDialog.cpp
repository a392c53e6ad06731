/*
 * Turns the engine's scheduled withdrawals into list entries, each pairing an organisation with
 * its line of text; the base dialog class supplies the engine and takes the entries.
 */
#include "WithdrawalDialog.h"

#include "GameNames.h"
#include "Item.h"
#include "Units.h"

WithdrawalDialog::WithdrawalDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect)
    : OrganisationListDialog(kTemplate, owner, engine, std::move(onSelect))
{
}

WithdrawalDialog::~WithdrawalDialog() = default;

void WithdrawalDialog::FillEntries()
{
    for (const ListNode<Withdrawal>* n = Engine().Withdrawals().First(); n; n = n->next)
        AddEntry(n->value.organisation, FormatLine(Engine(), n->value));
}

std::string WithdrawalDialog::FormatLine(const Units& engine, const Withdrawal& w)
{
    const int side = SideOf(w.organisation);
    std::string line;
    // Marks a withdrawal whose turn has passed: on turn 6, one of turn 5 starts with "*Turn 5",
    // while one of turn 6 has no mark.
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
