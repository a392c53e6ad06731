#pragma once

#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <string>
#include <vector>

class RollingBarrage;
class Units;

// The rolling barrages of the battle, one line each in list box 1018
// ("RollingDialog"); those fired by a side the computer plays under fog of
// war are left out.
class RollingDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "RollingDialog";
    static constexpr int kList = 1018;

    // The engine is not owned and must outlive the dialog.
    RollingDialog(platform::Window* owner, const Units& engine);
    ~RollingDialog() override;

    // "<side>, From: <start> to <end>, Start Line: (x, y) - (x, y), End Line:
    // (x, y) - (x, y): <shots>x<impacts>: <unit>".
    static std::string FormatLine(const RollingBarrage& barrage);
    // The lines the dialog lists, in barrage order.
    static std::vector<std::string> Lines(const Units& engine);

    bool OnInitDialog() override;

private:
    const Units& m_engine;
    platform::ListBox m_list;
};
