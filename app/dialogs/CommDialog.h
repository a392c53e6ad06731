#pragma once

#include "Callback.h"
#include "String.h"

#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "window/Dialog.h"

#include <memory>

// The chat of a network game (modeless, template "CommDialog"). Enter takes
// the typed text (up to 1023 characters) from the input field 101 and
// empties it; with the box 103 "Send to my side only" checked the line is
// "(" name "): " text, else name ": " text; the line goes into the log 102
// and the send callback is invoked, which reads Line() and SideOnly(). An
// empty input sends nothing.
//
// The log keeps its lines with a carriage return and line feed between
// them, and only its last 1023 characters. Adding a line shows the dialog,
// shows the end of the log and flashes the window for the player's
// attention: the flash ends on timer 7 after 100 ms.
class CommDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "CommDialog";
    static constexpr int kInputEdit = 101;
    static constexpr int kLogEdit = 102;
    static constexpr int kSideOnlyBox = 103;
    static constexpr int kFlashTimer = 7;
    static constexpr int kFlashMilliseconds = 100;
    static constexpr int kMaxInput = 1023;
    static constexpr int kMaxLog = 1023;

    // The callback is owned by the dialog.
    CommDialog(platform::Window* owner, const String& playerName, std::unique_ptr<Callbackk> send);
    ~CommDialog() override;

    void SetPlayerName(const String& name) { m_playerName = name; }
    const String& PlayerName() const { return m_playerName; }
    // The line last composed from the input.
    const String& Line() const { return m_line; }
    // Whether the line last composed goes to the sender's side only.
    bool SideOnly() const { return m_sideOnly; }

    // Adds a line to the log (a received line, or the player's own).
    void AddLine(const String& line);
    // The log as the dialog keeps it (cut at a character boundary, so that
    // a log of several-byte characters may hold a few bytes less).
    const String& LogText() const { return m_log; }
    bool IsFlashing() const { return m_flashing; }

    bool OnInitDialog() override;
    // Enter: composes, logs and sends the line; the dialog stays open.
    void OnOK() override;
    void OnTimer(int id) override;

private:
    void Flash();

    String m_playerName;
    String m_line;
    String m_log;
    bool m_sideOnly = false;
    bool m_flashing = false;
    std::unique_ptr<Callbackk> m_send;
    platform::Edit m_input;
    platform::Edit m_logEdit;
    platform::CheckBox m_sideOnlyBox;
};
