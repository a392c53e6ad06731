#pragma once

#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Static.h"
#include "window/Dialog.h"

#include <string>

// Asks for a key (the session key of a network game, a side's e-mail key):
// up to 29 characters, typed with password echo. A key may hold only the
// printable ASCII characters 32 to 126, because it travels in texts and
// files that take no others: while the field holds any other character OK
// stays disabled.
class KeyDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "KeyDialog";
    static constexpr const char* kDefaultLabel = "Encryption key:";
    static constexpr int kLabelId = 100;
    static constexpr int kKeyId = 101;
    static constexpr int kMaxKey = 29;

    explicit KeyDialog(platform::Window* owner, const std::string& label = kDefaultLabel);
    ~KeyDialog() override;

    // The key as typed at OK (empty until then).
    const std::string& Key() const { return m_key; }

    // Whether every character is printable ASCII (32 to 126).
    static bool IsValidKey(const std::string& key);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnControl(int id, platform::ControlEvent event) override;

private:
    void UpdateOk();

    std::string m_label;
    std::string m_key;
    platform::Static m_labelText;
    platform::Edit m_keyEdit;
    platform::Button m_ok;
};
