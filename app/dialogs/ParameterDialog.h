#pragma once

#include "controls/Edit.h"
#include "window/Dialog.h"

#include <string>

class Parameters;

// The parameter data report: every value of the scenario's parameter block
// with its caption and unit, as tab-separated text lines (carriage return and
// line feed) in the read-only edit 101 of "ParameterDataDialog".
class ParameterDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "ParameterDataDialog";
    static constexpr int kEdit = 101;
    // The edit's tab stop, in dialog units.
    static constexpr int kTabStop = 96;

    // The block is not owned and must outlive the dialog.
    ParameterDialog(platform::Window* parent, const Parameters& parameters);
    ~ParameterDialog() override;

    // The whole report for the block.
    static std::string BuildReport(const Parameters& parameters);

    // The text the dialog shows (empty before it is shown).
    const std::string& Text() const { return m_text; }

    bool OnInitDialog() override;

private:
    const Parameters& m_parameters;
    platform::Edit m_edit;
    std::string m_text;
};
