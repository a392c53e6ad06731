#pragma once

#include "EntryListDialog.h"

#include <string>
#include <vector>

class Item;
class Units;

// A unit list whose lines each name an organisation (the releases, the
// withdrawals): the entries of a side the computer plays under fog of war
// are left out; a selection change keeps the line's organisation and runs
// the callback (the owner highlights it and jumps the map to it); a double
// click acts as OK. The dialog stands at three quarters of its owner.
class OrganisationListDialog : public EntryListDialog
{
public:
    // The engine is not owned and must outlive the dialog.
    OrganisationListDialog(const char* templateName, platform::Window* owner, const Units& engine,
                           std::unique_ptr<Callbackk> onSelect);
    ~OrganisationListDialog() override;

    // The organisation of the line looked at last (null before any).
    const Item* Organisation() const { return m_organisation; }

protected:
    // Adds the entry's line unless its side is hidden by fog.
    void AddEntry(const Item* organisation, const std::string& line);
    static int SideOf(const Item* organisation);
    const Units& Engine() const { return m_engine; }

    void Fill() override;
    // The entries, each through AddEntry.
    virtual void FillEntries() = 0;
    void Place() override;
    void OnSelect(int line) override;
    void OnDoubleClick(int line) override;

private:
    const Units& m_engine;
    std::vector<const Item*> m_organisations;
    const Item* m_organisation = nullptr;
};
