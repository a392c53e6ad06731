/*
 * Carries a name and a check box state into a dialog and back. OnInitDialog copies the members to
 * the controls, and only OnOK copies them back, so closing the dialog in another way leaves the
 * constructor's values, the name cut to kMaxName.
 */
#include "PlayerDialog.h"

PlayerDialog::PlayerDialog(platform::Window* owner, const std::string& name, bool sameSide, bool sameSideEnabled)
    : platform::Dialog(kTemplate, owner), m_name(name.substr(0, kMaxName)), m_sameSide(sameSide),
      m_sameSideEnabled(sameSideEnabled)
{
    m_nameEdit.attach(*this, kNameId);
    m_sameSideBox.attach(*this, kSameSideId);
}

PlayerDialog::~PlayerDialog() = default;

bool PlayerDialog::OnInitDialog()
{
    m_nameEdit.limitText(kMaxName);
    m_nameEdit.setText(m_name);
    m_sameSideBox.setCheck(m_sameSide ? 1 : 0);
    m_sameSideBox.enable(m_sameSideEnabled);
    centerOnOwner();
    return true;
}

void PlayerDialog::OnOK()
{
    m_name = m_nameEdit.text().substr(0, kMaxName);
    m_sameSide = m_sameSideBox.getCheck() == 1;
    platform::Dialog::OnOK();
}
