#pragma once

#include "controls/CheckBox.h"
#include "controls/RadioButton.h"
#include "window/Dialog.h"

// Asks, before a scenario starts in network or e-mail play, which side this
// machine plays and whether the other side is hidden under fog of war.
// "Rules..." edits the optional-rule mask, read from the settings when the
// dialog is made.
class NewModemDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "NewModemDialog";
    static constexpr const char* kCaption = "New Scenario Dialog";
    static constexpr int kSide0 = 101;
    static constexpr int kSide1 = 102;
    static constexpr int kFog = 103;
    static constexpr int kRules = 107;

    explicit NewModemDialog(platform::Window* owner);
    ~NewModemDialog() override;

    // After the dialog: the side chosen (0 while 101 is checked) and the box.
    int LocalSide() const { return m_localSide; }
    bool Fog() const { return m_fog; }
    unsigned RuleMask() const { return m_mask; }

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnDestroy() override;

private:
    platform::RadioButton m_side0;
    platform::RadioButton m_side1;
    platform::CheckBox m_fogBox;
    int m_localSide = 0;
    bool m_fog = false;
    unsigned m_mask = 0;
};
