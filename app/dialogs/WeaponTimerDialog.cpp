/*
 * Asks for a turn count; OnOK parses the edit before it hands over to the base class, so Turns is
 * already set when the dialog ends.
 */
#include "WeaponTimerDialog.h"

#include <cctype>

WeaponTimerDialog::WeaponTimerDialog(platform::Window* owner) : platform::Dialog(kTemplate, owner)
{
    m_turnsEdit.attach(*this, kTurnsId);
}

WeaponTimerDialog::~WeaponTimerDialog() = default;

int WeaponTimerDialog::ParseTurns(const std::string& input)
{
    const std::string text = input.substr(0, 255);
    std::size_t i = 0;
    // The cast matters: a negative char passed to isspace or isdigit is undefined behaviour.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        // Capping after each digit keeps value small, so a long run of digits cannot overflow it.
        value = value * 10 + (text[i] - '0');
        if (value > kMaxTurns)
            value = kMaxTurns;
    }
    return negative ? 0 : static_cast<int>(value);
}

bool WeaponTimerDialog::OnInitDialog()
{
    m_turnsEdit.setText("1");
    centerOnOwner();
    return true;
}

void WeaponTimerDialog::OnOK()
{
    m_turns = ParseTurns(m_turnsEdit.text());
    platform::Dialog::OnOK();
}
