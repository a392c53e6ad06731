#pragma once

#include "String.h"

#include "controls/Button.h"
#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <vector>

class SupportEntry;
class UnitItem;
class Units;

// The support missions of the side to move ("SUPPORTDIALOG"): each line an
// entry with its shots, delays, missions left and status. The second button
// follows the selected line: "Target" takes a mission of the current turn
// for targeting and ends the dialog; "Cancel" withdraws a called mission;
// "Call" calls one for a turn in its delay window. A double click does what
// the button would do and ends the dialog.
class SupportDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "SUPPORTDIALOG";
    static constexpr int kList = 101;
    static constexpr int kButton = 102;

    enum class Action
    {
        None,
        Target,
        Cancel,
        Call,
    };

    // The engine is not owned and must outlive the dialog.
    SupportDialog(platform::Window* owner, Units& engine);
    ~SupportDialog() override;

    // "<nationality> (x<shots>) <name>, Min Delay = a, Max Delay = b,
    // Missions = n" and ", <status>" when it has one.
    static String FormatLine(const Units& engine, const SupportEntry& entry);
    // "CALLED", "AVAILABLE", "RANDOM" or "".
    static const char* Status(const Units& engine, const SupportEntry& entry);
    // What the button does for the entry, and whether it is enabled.
    static Action ButtonAction(const Units& engine, const SupportEntry& entry, bool& enabled);

    // The mission taken for targeting (null for none) and its shots.
    const UnitItem* ChosenItem() const { return m_item; }
    int ChosenShots() const { return m_shots; }
    // The lines as they stand.
    std::vector<std::string> Lines() const;

    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnControl(int id, platform::ControlEvent event) override;

private:
    void Fill();
    void UpdateButton();
    // Does what the button stands for; true when a mission was taken.
    bool Press();
    SupportEntry* SelectedEntry() const;

    Units& m_engine;
    const UnitItem* m_item = nullptr;
    int m_shots = 0;
    std::vector<SupportEntry*> m_lineEntries;
    platform::ListBox m_list;
    platform::Button m_button;
};
