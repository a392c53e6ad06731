/*
 * Typed and received chat lines meet in AddLine, which appends to a bounded log, rewrites the log
 * field and starts a flash. OnOK composes the player's line, stores it with its side-only flag,
 * logs it and then invokes the send callback; the callback gets no arguments, so both values must
 * be stored first. m_log is the master copy and the field is rebuilt from it each time.
 */
#include "CommDialog.h"

#include "MultiDialog.h"

#include "window/FrameWindow.h"

#include <string>

CommDialog::CommDialog(platform::Window* owner, const String& playerName, std::unique_ptr<Callbackk> send)
    : platform::Dialog(kTemplate, owner), m_playerName(playerName), m_send(std::move(send))
{
    m_input.attach(*this, kInputEdit);
    m_logEdit.attach(*this, kLogEdit);
    m_sideOnlyBox.attach(*this, kSideOnlyBox);
}

CommDialog::~CommDialog() = default;

bool CommDialog::OnInitDialog()
{
    m_input.limitText(kMaxInput);
    m_logEdit.setReadOnly(true);
    m_logEdit.setText(std::string());
    MultiDialog::PlaceLikeRoster(*this);
    return true;
}

void CommDialog::OnOK()
{
    // The field holds at most kMaxInput characters.
    const std::string text = m_input.text();
    m_input.setText(std::string());
    if (text.empty())
        return;
    m_sideOnly = m_sideOnlyBox.getCheck() == 1;
    m_line = m_sideOnly ? "(" + m_playerName + "): " + String(text.c_str())
                        : m_playerName + ": " + String(text.c_str());
    AddLine(m_line);
    if (m_send)
        m_send->Invoke();
}

void CommDialog::AddLine(const String& line)
{
    if (isCreated())
        show(true);
    std::string log = m_log.c_str();
    if (!log.empty())
        log += "\r\n";
    log += line.c_str();
    // The limit counts bytes, and the oldest ones go. A log of 1030 bytes is 7 over; if the bytes
    // at 7 and 8 continue a UTF-8 character, the cut moves to 9 and 1021 bytes stay.
    if (log.size() > static_cast<std::size_t>(kMaxLog))
    {
        std::size_t cut = log.size() - static_cast<std::size_t>(kMaxLog);
        // Never half a character: the cut moves past the rest of one.
        while (cut < log.size() && (static_cast<unsigned char>(log[cut]) & 0xC0) == 0x80)
            ++cut;
        log.erase(0, cut);
    }
    m_log = log.c_str();
    // The field shows one line per log line.
    std::string shown;
    shown.reserve(log.size());
    // A carriage return is left out just where a line feed follows it; one standing alone is
    // shown. m_log keeps both.
    for (std::size_t i = 0; i < log.size(); ++i)
        if (!(log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n'))
            shown += log[i];
    m_logEdit.setText(shown);
    m_logEdit.scrollToEnd();
    Flash();
}

void CommDialog::Flash()
{
    m_flashing = true;
    // The cast gives null for a missing owner or one that is not a frame window, and the window
    // flash is then skipped.
    if (auto* frame = dynamic_cast<platform::FrameWindow*>(owner()))
        frame->flash();
    if (isCreated())
        setTimer(kFlashTimer, kFlashMilliseconds);
}

void CommDialog::OnTimer(int id)
{
    if (id != kFlashTimer)
    {
        platform::Dialog::OnTimer(id);
        return;
    }
    // The flash ends, and the timer stops.
    m_flashing = false;
    // Killing the timer on its first tick keeps the flash to a single one.
    killTimer(kFlashTimer);
}
