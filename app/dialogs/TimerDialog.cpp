/*
 * Edits a number of minutes and keeps it between 0 and kMaxMinutes. ParseMinutes judges the text
 * both while it is typed, to switch the OK button, and once more in OnOK, which stores the result.
 */
#include "TimerDialog.h"

#include "Logging.h"

#include <cctype>

TimerDialog::TimerDialog(platform::Window* owner, int minutes)
    : platform::Dialog(kTemplate, owner), m_minutes(minutes < 0 || minutes > kMaxMinutes ? 0 : minutes)
{
    m_minutesEdit.attach(*this, kMinutesId);
    m_ok.attach(*this, IDOK);
}

TimerDialog::~TimerDialog() = default;

// "90x" gives 90, "-5" and an empty text give 0, and "1441" gives -1.
int TimerDialog::ParseMinutes(const std::string& text)
{
    // Leading blanks and a sign, then the digits up to the first other
    // character, as a decimal read takes them.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        // Stopping here also keeps a long row of digits from overflowing: value never passes
        // 14409.
        if (value > kMaxMinutes)
            return negative ? 0 : -1;
    }
    return negative ? 0 : static_cast<int>(value);
}

bool TimerDialog::OnInitDialog()
{
    m_minutesEdit.setText(std::to_string(m_minutes));
    m_ok.enable(true);
    centerOnOwner();
    return true;
}

void TimerDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id == kMinutesId && event == platform::ControlEvent::TextChanged)
        m_ok.enable(ParseMinutes(m_minutesEdit.text()) >= 0);
}

void TimerDialog::OnOK()
{
    const int minutes = ParseMinutes(m_minutesEdit.text());
    // A refused text leaves both the dialog open and m_minutes unchanged.
    if (minutes < 0)
        return;
    m_minutes = minutes;
    platform::Dialog::OnOK();
}
