#pragma once

#include "controls/Edit.h"
#include "window/Dialog.h"

#include <string>

// Asks for the address of the host a caller joins: a host name or address,
// with or without a port.
class IPAddressDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "IPAddressDialog";
    static constexpr int kAddressId = 101;
    static constexpr int kMaxAddress = 255;

    explicit IPAddressDialog(platform::Window* owner, const std::string& address = std::string());
    ~IPAddressDialog() override;

    // The address as typed at OK.
    const std::string& Address() const { return m_address; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_address;
    platform::Edit m_addressEdit;
};
