#pragma once

#include "controls/CheckBox.h"
#include "window/Dialog.h"

#include <array>
#include <string>

// The dialog of the seven optional rules, one check box per bit of the
// rule mask (bits 0 to 6 on the template's boxes 101 to 107). A box the
// template lacks (the layout "AltRuleDialog" has no 103) stays unattached:
// its bit is never shown and the mask the dialog returns has it clear, as
// it has every bit above 6. Read-only, it shows the mask and answers every
// click on a box with a message, the box left as it was.
class RuleDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "AltRuleDialog";
    static constexpr const char* kCaption = "Optional Rules Dialog";
    static constexpr const char* kRefusal =
        "Optional rules can only be changed at the beginning of a scenario";
    static constexpr const char* kRefusalCaption = "Optional Rule Dialog";
    static constexpr int kFirstBox = 101;
    static constexpr int kBoxCount = 7;

    RuleDialog(const char* templateName, platform::Window* parent, unsigned mask, bool readOnly);
    ~RuleDialog() override;

    // Whether the dialog's layout file is in the game folder; a missing one
    // is logged as an ERROR naming it.
    bool HasTemplate() const;
    // Shows the dialog modally; -1, with the error logged, when its layout
    // is missing or the window cannot be made.
    int Show();
    // Shows the dialog on the mask it was given; the caller's mask becomes
    // the dialog's only when the player ends it with OK (a dialog closed or
    // escaped changes nothing). Whether it did.
    bool ShowAndTake(unsigned& mask);

    // The box with the id exists in the dialog's window.
    bool HasBox(int id) const;
    bool IsChecked(int id) const;
    bool IsReadOnly() const { return m_readOnly; }

    // The mask as the dialog returns it: rebuilt from the boxes when the
    // window goes; until then the mask it was given.
    unsigned Mask() const { return m_mask; }

    bool OnInitDialog() override;
    // A click on a box: the box toggles itself, or in read-only mode the
    // refusal is shown and the box keeps its state.
    bool OnCommand(int id) override;
    void OnDestroy() override;

private:
    std::string m_template;
    unsigned m_mask = 0;
    bool m_readOnly = false;
    std::array<platform::CheckBox, kBoxCount> m_boxes;
};
