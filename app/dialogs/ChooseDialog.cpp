/*
 * Six radio buttons are turned into a control flag and a fog flag per side. While the dialog is
 * open the buttons themselves hold the choice: OnCommand only keeps the two rows consistent, and
 * TakeChoices reads them in OnDestroy, so Control and Fog give their defaults until then. The rule
 * mask goes its own way, handed to the rules dialog as soon as its button is pressed.
 */
#include "ChooseDialog.h"

#include "FileMenu.h"
#include "GameNames.h"
#include "RuleDialog.h"

#include "controls/Static.h"

ChooseDialog::ChooseDialog(platform::Window* owner) : platform::Dialog(kTemplate, owner), m_mask(FileMenu::ReadRuleMask())
{
    for (int side = 0; side < 2; ++side)
        for (int choice = 0; choice < 3; ++choice)
            m_radios[side][choice].attach(*this, kButtons[side][choice]);
}

ChooseDialog::~ChooseDialog() = default;

// The outputs serve as the loop counters. For id 109 they end as side 1 and choice 1; after a
// false return they are 2 and 3 and must not be used as indexes.
bool ChooseDialog::ChoiceOf(int id, int& side, int& choice)
{
    for (side = 0; side < 2; ++side)
        for (choice = 0; choice < 3; ++choice)
            if (kButtons[side][choice] == id)
                return true;
    return false;
}

bool ChooseDialog::OnInitDialog()
{
    platform::Static(*this, kGroup0).setText(std::string(SideName(0).c_str()) + " A/I");
    platform::Static(*this, kGroup1).setText(std::string(SideName(1).c_str()) + " A/I");
    m_radios[0][0].setCheck(1);
    m_radios[1][0].setCheck(1);
    centerOnOwner();
    return true;
}

bool ChooseDialog::OnCommand(int id)
{
    int side = 0;
    int choice = 0;
    if (ChoiceOf(id, side, choice))
    {
        // One automatic side at most: the other side goes back to manual.
        if (choice != 0)
            m_radios[1 - side][0].setCheck(1);
        return true;
    }
    if (id == kRules)
    {
        RuleDialog rules(RuleDialog::kTemplate, this, m_mask, false);
        rules.ShowAndTake(m_mask);
        return true;
    }
    return platform::Dialog::OnCommand(id);
}

void ChooseDialog::TakeChoices()
{
    for (int side = 0; side < 2; ++side)
    {
        // Choices 1 and 2 both make the side automatic, and choice 2 alone adds fog, so a manual
        // side never carries the fog flag.
        m_control[side] = m_radios[side][1].getCheck() || m_radios[side][2].getCheck() ? 1 : 0;
        m_fog[side] = m_radios[side][2].getCheck() != 0;
    }
}

void ChooseDialog::OnDestroy()
{
    // The choices shown when the dialog goes are the ones taken: the dialog
    // has no Cancel.
    TakeChoices();
    platform::Dialog::OnDestroy();
}
