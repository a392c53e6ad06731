#pragma once

#include "controls/Button.h"
#include "controls/Edit.h"
#include "window/Dialog.h"

#include <string>

// Asks for the turn time of a network game in minutes, 0 for none. The text
// is read as a decimal number when the dialog closes: a text that is not a
// number, and a negative number, read as 0; a number above a day (1440
// minutes) keeps OK disabled.
class TimerDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "TimerDialog";
    static constexpr int kMinutesId = 101;
    static constexpr int kMaxMinutes = 1440;

    TimerDialog(platform::Window* owner, int minutes);
    ~TimerDialog() override;

    // The minutes shown, and after OK the minutes read.
    int Minutes() const { return m_minutes; }

    // The minutes a text stands for; -1 for a number above kMaxMinutes.
    static int ParseMinutes(const std::string& text);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnControl(int id, platform::ControlEvent event) override;

private:
    int m_minutes;
    platform::Edit m_minutesEdit;
    platform::Button m_ok;
};
