/*
 * Lists the engine's scheduled releases as text lines. FillEntries formats each one and passes it
 * to AddEntry, which decides whether it is shown.
 */
#include "ReleaseDialog.h"

#include "GameNames.h"
#include "Item.h"
#include "Units.h"

ReleaseDialog::ReleaseDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect)
    : OrganisationListDialog(kTemplate, owner, engine, std::move(onSelect))
{
}

ReleaseDialog::~ReleaseDialog() = default;

void ReleaseDialog::FillEntries()
{
    for (const ListNode<Release>* n = Engine().Releases().First(); n; n = n->next)
        AddEntry(n->value.organisation, FormatLine(Engine(), n->value));
}

std::string ReleaseDialog::FormatLine(const Units& engine, const Release& r)
{
    const int side = SideOf(r.organisation);
    std::string line;
    // A release dated exactly at the engine's current date gets no mark.
    if (r.date < static_cast<const Date&>(engine))
        line += "* ";
    line += r.date.LongText().c_str();
    line += " (";
    // This tests the opposing side, unlike the filter in AddEntry. Otherwise a triggered release
    // with chance 40 reads "(40%T)".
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
