#pragma once

#include "controls/Button.h"
#include "controls/RadioButton.h"
#include "window/Dialog.h"

#include <array>

// Asks how each side is played before a scenario starts: by the player
// ("Manual"), by the automatic opponent ("Automatic"), or by the automatic
// opponent with the player's view under fog of war ("Automatic with FOW").
// At most one side is automatic: choosing an automatic play for one side
// makes the other manual. "Rules..." edits the optional-rule mask, read from
// the settings when the dialog is made.
class ChooseDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "ChooseDialog";
    static constexpr const char* kCaption = "A/I Selection Dialog";
    static constexpr int kGroup0 = 101;
    static constexpr int kGroup1 = 106;
    // Per side: Manual, Automatic, Automatic with FOW.
    static constexpr std::array<std::array<int, 3>, 2> kButtons{{{102, 104, 105}, {107, 109, 110}}};
    static constexpr int kRules = 112;

    explicit ChooseDialog(platform::Window* owner);
    ~ChooseDialog() override;

    // After the dialog: 0 manual, 1 automatic; the fog flag is set only for
    // "Automatic with FOW".
    int Control(int side) const { return m_control[side & 1]; }
    bool Fog(int side) const { return m_fog[side & 1]; }
    unsigned RuleMask() const { return m_mask; }

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnDestroy() override;

private:
    // The side and choice (0 manual, 1 automatic, 2 with fog) of a button id,
    // or false for another id.
    static bool ChoiceOf(int id, int& side, int& choice);
    void TakeChoices();

    std::array<std::array<platform::RadioButton, 3>, 2> m_radios;
    std::array<int, 2> m_control{0, 0};
    std::array<bool, 2> m_fog{false, false};
    unsigned m_mask = 0;
};
