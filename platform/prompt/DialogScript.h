#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class Dialog;

// For tests: what the player does in a modal dialog, step by step, on the
// dialog's real controls by id; ScriptedPrompts plays it when the dialog
// comes. Build it with the calls in order, e.g.
//   DialogScript().select(101, 2).check(102).type(1202, "Rifle").click(1203).ok()
class DialogScript
{
public:
    // Clicks line n (from 0) of a list, combo box or tree (the tree's lines
    // counted depth-first from its top line).
    DialogScript& select(int id, int line);
    DialogScript& doubleClick(int id, int line);
    // Clicks a check box until it shows the state; clicks a radio button.
    DialogScript& check(int id, bool checked = true);
    // Types into an edit field (its text replaced).
    DialogScript& type(int id, std::string text);
    DialogScript& click(int id);
    // Anything else the test wants to do with the shown dialog.
    DialogScript& run(std::function<void(Dialog&)> step);
    // The OK (1) or Cancel (2) button; Enter or Escape without one.
    DialogScript& ok();
    DialogScript& cancel();

    // Plays the steps in order, stopping at the first that cannot be done
    // (no such control, line out of range, disabled button) or when the
    // dialog has ended; the reason, or nullopt when every step was done.
    std::optional<std::string> play(Dialog& dialog) const;

private:
    struct Step
    {
        enum Kind
        {
            Select,
            DoubleClick,
            Check,
            Type,
            Click,
            Run,
            Ok,
            Cancel,
        } kind;
        int id = 0;
        int value = 0;
        std::string text;
        std::function<void(Dialog&)> function;
    };
    std::vector<Step> m_steps;
};

} // namespace platform
