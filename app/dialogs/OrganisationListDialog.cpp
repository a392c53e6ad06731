/*
 * Fills a list box with one line per organisation and reports the one picked. AddEntry appends to
 * m_organisations exactly when it adds a line, so a line number is also the index into that
 * vector. Subclasses must therefore add their lines through AddEntry.
 */
#include "OrganisationListDialog.h"

#include "DialogPlacement.h"
#include "GameNames.h"
#include "Item.h"
#include "Units.h"

OrganisationListDialog::OrganisationListDialog(const char* templateName, platform::Window* owner,
                                               const Units& engine, std::unique_ptr<Callbackk> onSelect)
    : EntryListDialog(templateName, owner, std::move(onSelect)), m_engine(engine)
{
}

OrganisationListDialog::~OrganisationListDialog() = default;

int OrganisationListDialog::SideOf(const Item* organisation)
{
    return organisation ? SideOfNationality(organisation->Nationality()) : -1;
}

void OrganisationListDialog::AddEntry(const Item* organisation, const std::string& line)
{
    // An entry without an organisation has side -1, passes the fog test and is listed with a null
    // pointer.
    const int side = SideOf(organisation);
    if (IsSide(side) && m_engine.IsAIFog(side))
        return;
    AddLine(line);
    m_organisations.push_back(organisation);
}

void OrganisationListDialog::Fill()
{
    m_organisations.clear();
    FillEntries();
}

void OrganisationListDialog::Place()
{
    DialogPlacement::AtThreeQuarters(*this);
}

void OrganisationListDialog::OnSelect(int line)
{
    SetSelectedLine(line);
    // An out-of-range line leaves the previous organisation in place and runs no callback.
    if (line < 0 || line >= static_cast<int>(m_organisations.size()))
        return;
    m_organisation = m_organisations[static_cast<std::size_t>(line)];
    RunCallback();
}

void OrganisationListDialog::OnDoubleClick(int)
{
    OnOK();
}
