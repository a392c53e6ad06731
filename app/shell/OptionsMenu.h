#pragma once

#include "ApplWindow.h"

// The main-window layer of the Settings menu: each of the commands 1201 to
// 1222 flips one setting and shows it as a check mark; 1223 shows the
// optional rules read-only; 1301 starts the next session in the view used
// last and 1302 to 1305 in a chosen view.
class OptionsMenu : public ApplWindow
{
public:
    OptionsMenu();
    ~OptionsMenu() override;

    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;

protected:
    // The optional rules of the battle, shown read-only.
    virtual void ShowOptionalRules();

private:
    // Whether the setting of a command is on; false for other ids.
    bool SettingOf(int id);
};
