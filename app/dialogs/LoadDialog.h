#pragma once

#include "String.h"

#include "controls/ListBox.h"
#include "window/Dialog.h"

#include <vector>

class LoadType;
class WeaponType;

// Chooses the load a weapon fires ("LOADDIALOG"): every load of the weapon
// type in order, the current one selected. A load the side has no allowance
// for is marked "X " and can still be chosen.
class LoadDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "LOADDIALOG";
    static constexpr int kList = 101;

    // current: the weapon's load index (from 0); the allowances are those of
    // the side that holds the weapon.
    LoadDialog(platform::Window* owner, const WeaponType& weapon, int current, int smokeAllowance,
               int illuminationAllowance, int chemicalAllowance);
    ~LoadDialog() override;

    // The load chosen when the dialog ended with OK (the current one before).
    int Selected() const { return m_selected; }
    const std::vector<String>& Entries() const { return m_entries; }

    // The line of a load: "X " when the side lacks the allowance the load
    // needs (and, for a targeted mission not flown by a helicopter or an
    // aircraft, when the load does not fire indirectly), the name, then the
    // kind: " (Smoke/Illum)", " (Illumination)" or " (Smoke)", " (Chemical)";
    // the load dialog adds " (Indirect Fire)" and " (Vehicle Only)".
    static String EntryText(const LoadType& load, int smokeAllowance, int illuminationAllowance,
                            int chemicalAllowance, bool forTargeting, bool flownMission);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<String> m_entries;
    int m_selected;
    platform::ListBox m_list;
};
