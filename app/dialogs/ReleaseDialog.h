#pragma once

#include "EntryListDialog.h"

#include <string>
#include <vector>

class Item;
class Release;
class Units;

// The scheduled releases of fixed units ("RELEASEDIALOG"), in list order; those of a side the computer
// plays under fog of war are not listed. A selection change keeps the
// line's organisation and runs the callback (the owner highlights it and
// jumps the map to it); a double click acts as OK.
class ReleaseDialog : public EntryListDialog
{
public:
    static constexpr const char* kTemplate = "RELEASEDIALOG";

    // The engine is not owned and must outlive the dialog.
    ReleaseDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~ReleaseDialog() override;

    static std::string FormatLine(const Units& engine, const Release& entry);

    // The organisation of the line looked at last (null before any).
    const Item* Organisation() const { return m_organisation; }

protected:
    void Fill() override;
    void Place() override;
    void OnSelect(int line) override;
    void OnDoubleClick(int line) override;

private:
    const Units& m_engine;
    std::vector<const Item*> m_organisations;
    const Item* m_organisation = nullptr;
};
