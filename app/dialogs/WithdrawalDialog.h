#pragma once

#include "EntryListDialog.h"

#include <string>
#include <vector>

class Item;
class Withdrawal;
class Units;

// The scheduled withdrawals ("WITHDRAWALDIALOG"), in list order; those of a side the computer
// plays under fog of war are not listed. A selection change keeps the
// line's organisation and runs the callback (the owner highlights it and
// jumps the map to it); a double click acts as OK.
class WithdrawalDialog : public EntryListDialog
{
public:
    static constexpr const char* kTemplate = "WITHDRAWALDIALOG";

    // The engine is not owned and must outlive the dialog.
    WithdrawalDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~WithdrawalDialog() override;

    static std::string FormatLine(const Units& engine, const Withdrawal& entry);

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
