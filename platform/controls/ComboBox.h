#pragma once

#include "controls/Control.h"
#include "window/WindowTypes.h"

#include <string>

namespace platform
{

// A drop-down list of text lines (indexes from 0) with item values, in the
// order they are added; one line selected (-1: none).
class ComboBox : public Control
{
public:
    using Control::Control;
    int addString(const std::string& text);
    void resetContent();
    int getCount() const;
    std::string getText(int index) const;
    // Silent; false for an index out of range, which changes nothing.
    bool setCurSel(int index);
    int getCurSel() const;
    bool setItemData(int index, LParam data);
    LParam getItemData(int index) const;
    // The player's choice of a line: selects it and notifies the dialog.
    bool choose(int index);
};

} // namespace platform
