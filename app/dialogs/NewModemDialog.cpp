/*
 * Copies the side buttons and the fog box into plain fields when the window is destroyed, so that
 * the answers can be read once the controls are gone. The rule mask goes another way: it is read
 * at construction and passed to RuleDialog when the rules button is pressed.
 */
#include "NewModemDialog.h"

#include "FileMenu.h"
#include "GameNames.h"
#include "RuleDialog.h"

NewModemDialog::NewModemDialog(platform::Window* owner)
    : platform::Dialog(kTemplate, owner), m_mask(FileMenu::ReadRuleMask())
{
    m_side0.attach(*this, kSide0);
    m_side1.attach(*this, kSide1);
    m_fogBox.attach(*this, kFog);
}

NewModemDialog::~NewModemDialog() = default;

bool NewModemDialog::OnInitDialog()
{
    m_side0.setText(SideName(0).c_str());
    m_side1.setText(SideName(1).c_str());
    // Side 0 is the preset; with neither button checked OnDestroy would take side 1.
    m_side0.setCheck(1);
    centerOnOwner();
    return true;
}

bool NewModemDialog::OnCommand(int id)
{
    if (id == kSide0 || id == kSide1 || id == kFog)
        return true;
    if (id == kRules)
    {
        RuleDialog rules(RuleDialog::kTemplate, this, m_mask, false);
        rules.ShowAndTake(m_mask);
        return true;
    }
    return platform::Dialog::OnCommand(id);
}

void NewModemDialog::OnDestroy()
{
    // The dialog has no Cancel: what it shows when it goes is taken.
    m_localSide = m_side0.getCheck() ? 0 : 1;
    m_fog = m_fogBox.getCheck() != 0;
    platform::Dialog::OnDestroy();
}
