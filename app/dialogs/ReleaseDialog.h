#pragma once

#include "OrganisationListDialog.h"

#include <string>

class Release;

// The scheduled releases of fixed units ("RELEASEDIALOG"), in list order.
class ReleaseDialog : public OrganisationListDialog
{
public:
    static constexpr const char* kTemplate = "RELEASEDIALOG";

    // The engine is not owned and must outlive the dialog.
    ReleaseDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~ReleaseDialog() override;

    static std::string FormatLine(const Units& engine, const Release& entry);

protected:
    void FillEntries() override;
};
