/*
 * Applies one check, IsValidKey, at two points: on each text change to enable or disable OK, and
 * again in OnOK before the key is stored. A refused key leaves the dialog open and the stored key
 * as it was.
 */
#include "KeyDialog.h"

#include "Logging.h"

KeyDialog::KeyDialog(platform::Window* owner, const std::string& label)
    : platform::Dialog(kTemplate, owner), m_label(label)
{
    m_labelText.attach(*this, kLabelId);
    m_keyEdit.attach(*this, kKeyId);
    m_ok.attach(*this, IDOK);
}

KeyDialog::~KeyDialog() = default;

bool KeyDialog::IsValidKey(const std::string& key)
{
    for (const char c : key)
    {
        // Without the cast, bytes above 127 would be negative where char is signed. An empty key
        // passes, as the loop finds nothing to refuse.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126)
            return false;
    }
    return true;
}

bool KeyDialog::OnInitDialog()
{
    m_labelText.setText(m_label);
    m_keyEdit.limitText(kMaxKey);
    m_keyEdit.setPasswordEcho(true);
    m_keyEdit.setText("");
    UpdateOk();
    centerOnOwner();
    return true;
}

void KeyDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id == kKeyId && event == platform::ControlEvent::TextChanged)
        UpdateOk();
}

void KeyDialog::UpdateOk()
{
    m_ok.enable(IsValidKey(m_keyEdit.text()));
}

void KeyDialog::OnOK()
{
    // Enter reaches here even while the button is disabled.
    const std::string key = m_keyEdit.text();
    if (!IsValidKey(key))
        return;
    m_key = key.substr(0, kMaxKey);
    platform::Dialog::OnOK();
}
