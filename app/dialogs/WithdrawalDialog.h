#pragma once

#include "OrganisationListDialog.h"

#include <string>

class Withdrawal;

// The scheduled withdrawals ("WITHDRAWALDIALOG"), in list order.
class WithdrawalDialog : public OrganisationListDialog
{
public:
    static constexpr const char* kTemplate = "WITHDRAWALDIALOG";

    // The engine is not owned and must outlive the dialog.
    WithdrawalDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~WithdrawalDialog() override;

    static std::string FormatLine(const Units& engine, const Withdrawal& entry);

protected:
    void FillEntries() override;
};
