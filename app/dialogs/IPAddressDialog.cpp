/*
 * Presets an edit field with an address and takes the text back at OK, cut to 255 characters both
 * ways; without OK the preset address stays.
 */
#include "IPAddressDialog.h"

IPAddressDialog::IPAddressDialog(platform::Window* owner, const std::string& address)
    : platform::Dialog(kTemplate, owner), m_address(address.substr(0, kMaxAddress))
{
    m_addressEdit.attach(*this, kAddressId);
}

IPAddressDialog::~IPAddressDialog() = default;

bool IPAddressDialog::OnInitDialog()
{
    m_addressEdit.limitText(kMaxAddress);
    m_addressEdit.setText(m_address);
    centerOnOwner();
    return true;
}

void IPAddressDialog::OnOK()
{
    m_address = m_addressEdit.text().substr(0, kMaxAddress);
    platform::Dialog::OnOK();
}
