#include "ModemMenu.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"
#include "ReplayRecordReader.h"

#include "window/WindowTypes.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{
constexpr const char* kReplayErrorCaption = "Replay Error";
// The stop icon of a message box.
constexpr unsigned kIconStop = 0x10;
// The key data's bit that says the key was already down: an auto-repeat.
constexpr unsigned kRepeatedKey = 0x4000;
} // namespace

void ModemMenu::CloseReplay()
{
    m_pendingRecordedView.reset();
    m_recordedView.reset();
    m_replay.close();
    m_replay.clear();
    m_memoryReplay.str(std::string());
    m_memoryReplay.clear();
    m_replayFromMemory = false;
}

bool ModemMenu::StartReplay(const char* fileName, bool recording)
{
    CloseReplay();
    if (m_logInMemory && fileName && std::string(fileName) == kPbemLog)
    {
        // The log kept in memory is replayed from a copy: the next turn's
        // log may start while the replay runs.
        m_memoryReplay.str(m_memoryLog);
        m_replayFromMemory = true;
        setTimer(kReplayTimer, 0);
        return true;
    }
    // The recording the player chose, or the program's own action log in the
    // game folder.
    std::string error;
    std::string reason;
    const std::string name = fileName ? fileName : "";
    const auto path = GameFiles::Game().ResolveChosen(name, &error);
    if (path)
    {
        errno = 0;
        m_replay.open(*path, std::ios::in | std::ios::binary);
        if (!m_replay.is_open())
        {
            reason = WhyNotReadable(*path, errno, "it cannot be opened");
            error = path->string() + " cannot be opened for reading: " + reason;
        }
        else if (recording && !ReplayRecordReader::BeginsAsRecording(m_replay, &reason))
            error = path->string() + " is not a recording: " + reason;
        else
        {
            // Back to the start, for the first record.
            m_replay.clear();
            m_replay.seekg(0);
        }
    }
    else
    {
        if (error.empty())
            error = name + " not found";
        // A regular file the resolver refused is, for a replay, worded as
        // no regular file.
        std::error_code ec;
        reason = std::filesystem::is_regular_file(name, ec) ? "it is not a regular file (a device, pipe or socket)"
                                                            : WhyNotReadable(name, 0);
    }
    if (!error.empty())
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_OPEN_ERROR, __FILE__, __LINE__, "ModemMenu::StartReplay",
                   "the replay file %s cannot be opened: %s", name.c_str(), error.c_str());
        CloseReplay();
        ShowReadRefusal("Error opening replay file", kReplayErrorCaption, name.c_str(), reason,
                        "Nothing was replayed; the battle on the screen is unchanged.", MB_OK);
        return false;
    }
    setTimer(kReplayTimer, 0);
    return true;
}

std::optional<ModemMenu::RecordedView> ModemMenu::RecordedViewOf(const std::string& record)
{
    // "s" side LF battle, the battle ending with one "control fog" line per
    // side.
    std::istringstream head(record);
    char letter = 0;
    RecordedView view;
    if (!(head >> letter >> view.side) || letter != 's' || (view.side != 0 && view.side != 1))
        return std::nullopt;
    std::size_t end = record.size();
    std::array<std::string, 2> lines;
    for (int i = 1; i >= 0; --i)
    {
        while (end > 0 && (record[end - 1] == '\n' || record[end - 1] == '\r' || record[end - 1] == ' '))
            --end;
        const std::size_t begin = record.rfind('\n', end == 0 ? 0 : end - 1);
        if (begin == std::string::npos || end == 0)
            return std::nullopt;
        lines[static_cast<std::size_t>(i)] = record.substr(begin + 1, end - begin - 1);
        end = begin;
    }
    for (int side = 0; side < 2; ++side)
    {
        std::istringstream line(lines[static_cast<std::size_t>(side)]);
        int control = 0, fog = 0;
        if (!(line >> control >> fog))
            return std::nullopt;
        line >> std::ws;
        if (!line.eof())
            return std::nullopt;
        view.control[static_cast<std::size_t>(side)] = control;
        view.fog[static_cast<std::size_t>(side)] = fog != 0;
    }
    return view;
}

void ModemMenu::DispatchReplayRecord(const String& record)
{
    // A recording's full state is the recorder's battle as the recording
    // side saw it: the battle it loads is shown to the recording side, under
    // its fog, not handed across as the other player's turn (e-mail and
    // hot-seat logs are).
    if (!IsPbemOrHotSeat() && !IsHostOrCaller())
        m_pendingRecordedView = RecordedViewOf(record.c_str());
    DispatchRemoteMessage(record);
    m_pendingRecordedView.reset();
}

void ModemMenu::TakeRecordedView()
{
    if (!m_pendingRecordedView || !IsReplaying())
        return;
    const RecordedView view = *m_pendingRecordedView;
    m_pendingRecordedView.reset();
    if (view.side != m_localSide)
    {
        SwapSideRosters();
        m_localSide = view.side;
    }
    // Both sides stay manual while the replay runs; the fog is the
    // recorder's.
    for (int side = 0; side < 2; ++side)
        Engine().SetAIFog(side, view.fog[static_cast<std::size_t>(side)]);
    m_recordedView = view;
}

void ModemMenu::RestoreRecordedControl()
{
    if (!m_recordedView || IsPbemOrHotSeat() || IsHostOrCaller())
        return;
    Control& engine = Engine();
    for (int side = 0; side < 2; ++side)
    {
        const bool fog = m_recordedView->fog[static_cast<std::size_t>(side)];
        if (m_recordedView->control[static_cast<std::size_t>(side)] != 0)
            engine.SetAIControl(side, fog);
        else
        {
            engine.SetManual(side);
            engine.SetAIFog(side, fog);
        }
    }
    m_recordedView.reset();
}

void ModemMenu::RestoreReplayCursor()
{
    if (!m_hasSavedCursor)
        return;
    setCursor(m_savedCursor);
    m_hasSavedCursor = false;
}

void ModemMenu::ReplayStep()
{
    RestoreReplayCursor();
    if (m_inReplayStep)
    {
        // Asked for from inside a dispatch: the running loop takes the next
        // record.
        m_replayContinues = true;
        return;
    }
    m_inReplayStep = true;
    // The dispatcher continues a zero-delay replay by setting
    // m_replayContinues (through ContinueReplay(0)); the records follow one
    // another here, never by nested calls.
    for (;;)
    {
        std::string record;
        const ReplayRecordReader::Result result =
            !IsReplaying()      ? ReplayRecordReader::End
            : m_replayFromMemory ? ReplayRecordReader::Next(m_memoryReplay, record)
                                 : ReplayRecordReader::Next(m_replay, record);
        if (result == ReplayRecordReader::Unreadable)
        {
            m_inReplayStep = false;
            OnReplayReadError();
            return;
        }
        if (result != ReplayRecordReader::Good || record.empty())
        {
            m_inReplayStep = false;
            EndReplay();
            return;
        }
        m_replayContinues = false;
        DispatchReplayRecord(record.c_str());
        if (!m_replayContinues || !IsReplaying())
            break;
    }
    m_inReplayStep = false;
}

void ModemMenu::EndReplay()
{
    // A recording ends in the battle its recorder ended in, the sides'
    // control as recorded.
    RestoreRecordedControl();
    if (!IsMinimised())
        MessageBoxX("End of Battle Replay", "Replay Message", MB_OK);
    View().RedrawAll();
    UpdateStatusText();
    CloseReplay();
    if (IsPbemOrHotSeat())
        LoadPbemBody(true, false);
}

void ModemMenu::ContinueReplay(int milliseconds)
{
    if (IsHostOrCaller() || !IsReplaying())
        return;
    if (milliseconds > 0)
    {
        if (!m_hasSavedCursor)
        {
            m_savedCursor = cursor();
            m_hasSavedCursor = true;
        }
        setCursor(platform::CursorShape::wait());
        setTimer(kReplayTimer, milliseconds);
        return;
    }
    m_hasSavedCursor = false;
    ReplayStep();
}

void ModemMenu::OnReplayReadError()
{
    if (IsHostOrCaller())
        return;
    CloseReplay();
    const std::string text = "Error reading from replay file\n\nReason: a record is longer than " +
                             std::to_string(ReplayRecordReader::kMaxRecord) +
                             " characters or holds a NUL byte, which no recording does.\n\nThe replay ends here.";
    MessageBoxX(text.c_str(), kReplayErrorCaption, MB_OK | kIconStop);
    setTimer(kReplayTimer, 0);
}

void ModemMenu::OnTimer(int id)
{
    OptionsMenu::OnTimer(id);
    if (id != kReplayTimer)
        return;
    killTimer(kReplayTimer);
    ReplayStep();
}

void ModemMenu::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    OptionsMenu::OnKeyDown(key, repeatCount, flags);
    if (key != platform::VK_ESCAPE || (flags & kRepeatedKey) != 0 || !IsReplaying())
        return;
    RestoreReplayCursor();
    killTimer(kReplayTimer);
    if (IsPbemOrHotSeat())
    {
        CloseReplay();
        LoadPbemBody(true, false);
    }
}
