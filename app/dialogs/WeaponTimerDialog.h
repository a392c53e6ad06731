#pragma once

#include "Counter.h"
#include "controls/Edit.h"
#include "window/Dialog.h"

#include <string>

// Asks for the number of turns a timed weapon waits ("WEAPONTIMERDIALOG").
// The edit starts with "1"; on OK its text (at most 255 characters) is read
// as a decimal number, and a negative number or a text that is no number
// gives 0.
class WeaponTimerDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "WEAPONTIMERDIALOG";
    static constexpr int kTurnsId = 1019;
    static constexpr int kMaxTurns = Counter::kMaxTimer;

    explicit WeaponTimerDialog(platform::Window* owner);
    ~WeaponTimerDialog() override;

    // The turns read when the dialog ended with OK.
    int Turns() const { return m_turns; }

    // The turns a text stands for: leading blanks, a sign and the digits up
    // to the first other character; negative or no digits give 0, a number
    // beyond kMaxTurns gives kMaxTurns.
    static int ParseTurns(const std::string& text);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_turns = 1;
    platform::Edit m_turnsEdit;
};
