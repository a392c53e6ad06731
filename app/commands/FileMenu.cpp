#include "FileMenu.h"

#include "Application.h"
#include "ChooseDialog.h"
#include "CountingStreamBuffer.h"
#include "FileSelDialog.h"
#include "LimitedStreamBuffer.h"
#include "NewModemDialog.h"
#include "RuleDialog.h"
#include "WaitCursor.h"
#include "XCData.h"
#include "XCFileDialog.h"

#include "Control.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Logging.h"

#include "system/Beep.h"
#include "system/Profile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned kOpenFlags = 4108;
constexpr unsigned kSaveFlags = 14;

// The file a name the player chose stands for (the file dialog, the command
// line, the file selection).
std::optional<fs::path> PathOf(const char* name, std::string* error = nullptr)
{
    return GameFiles::Game().ResolveChosen(name ? name : "", error);
}

// The file opened; a refusal is logged with its reason, which is also given
// in words in why.
bool OpenForReading(const char* name, bool binary, std::ifstream& in, std::string* why = nullptr)
{
    std::string error;
    std::string reason;
    const auto path = PathOf(name, &error);
    if (path)
    {
        errno = 0;
        in.open(*path, binary ? std::ios::in | std::ios::binary : std::ios::in);
        if (!in.is_open())
        {
            reason = XCWindow::WhyNotReadable(*path, errno);
            error = path->string() + " cannot be opened for reading: " + reason;
        }
    }
    else
    {
        // The name resolver refuses what is no regular file as well as what
        // is not there: say which.
        reason = XCWindow::WhyNotReadable(fs::path(name ? name : ""), 0);
    }
    if (!in.is_open())
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_OPEN_ERROR, __FILE__, __LINE__, "FileMenu::OpenForReading",
                   "%s cannot be opened: %s", name ? name : "", error.c_str());
    if (why)
        *why = reason;
    return in.is_open();
}

// The closing sentence of the boxes for a file not read.
constexpr const char* kNothingLoaded = "Nothing was loaded; the battle on the screen is unchanged.";

// The document name of a file read: the file's own path, so that saving
// writes it in the game folder whatever the current folder is.
String DocumentName(const char* name)
{
    const auto path = PathOf(name);
    return path ? String(path->string().c_str()) : String(name ? name : "");
}

// The battle file a preset start of a scenario is saved to: the scenario's
// name with ".btl", beside it. The scenario is the player's and is never
// written over; a campaign battle's file is its own and is saved over.
String PresetBattleName(const char* scenario)
{
    const fs::path read(DocumentName(scenario).c_str());
    fs::path battle = read;
    battle.replace_extension(".btl");
    if (battle == read)
        battle += ".btl";
    return String(battle.string().c_str());
}

// Whether the reading stayed within what a battle file may hold, the limit
// it met logged when not (and given in why). A file that went beyond is
// refused, whatever the reader made of the part it saw.
bool WithinLimits(const LimitedStreamBuffer& limited, const char* function, std::string* why = nullptr)
{
    std::string reason;
    switch (limited.LimitPassed())
    {
    case LimitedStreamBuffer::Passed::None:
        return true;
    case LimitedStreamBuffer::Passed::Line:
        reason = "the file holds a line longer than " + std::to_string(FileMenu::kMaxBattleLine) +
                 " characters, which no battle writes";
        break;
    case LimitedStreamBuffer::Passed::Total:
        reason = "the file is longer than " + std::to_string(FileMenu::kMaxBattleFile) +
                 " characters, which no battle is";
        break;
    }
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, function, "%s", reason.c_str());
    if (why)
        *why = reason;
    return false;
}
} // namespace

FileMenu::FileMenu(const StartValues& start, const char* startFile)
    : m_startMode(start.startMode), m_openAsBattle(start.openAsBattle)
{
    if (startFile)
        m_startFile = startFile;
    else
    {
        m_startFile = start.scenarioName;
        // A campaign battle's file is named without its ".btc".
        if (start.campaign && m_startFile.Length() > 0)
            m_startFile += ".btc";
    }
    SetStartValues(start);
    if (m_startMode == StartHost)
        SetHostWaiting(true);
    if (m_startMode == StartPbem && start.campaign)
        if (Application* application = Application::Current())
            application->Campaign().mailFlag = 1;
}

FileMenu::~FileMenu() = default;

// --- The rule mask -----------------------------------------------------------------------------

unsigned FileMenu::ReadRuleMask()
{
    const unsigned low = static_cast<unsigned>(platform::Profile::getInt("Options", "rules", 0));
    const unsigned high = static_cast<unsigned>(platform::Profile::getInt("Options", "rules32", 0));
    return low | (high << 16);
}

void FileMenu::WriteRuleMask(unsigned mask)
{
    platform::Profile::writeInt("Options", "rules", static_cast<int>(mask));
    platform::Profile::writeInt("Options", "rules32", static_cast<int>(mask >> 16));
}

// --- Start-up ------------------------------------------------------------------------------------

void FileMenu::EnterStartMode()
{
    switch (m_startMode)
    {
    case StartHost:
        EnterHost();
        break;
    case StartCaller:
        EnterCaller();
        break;
    case StartPbem:
        EnterPbem();
        break;
    case StartHotSeat:
        EnterHotSeat();
        break;
    default:
        break;
    }
}

bool FileMenu::OpenStartFile()
{
    if (m_startMode == StartHost || m_startMode == StartCaller)
        return false;
    if (m_openAsBattle)
    {
        if (m_startFile.Length() == 0)
        {
            OnFileOpen();
            return false;
        }
        return OpenBattle(m_startFile);
    }
    return m_startFile.Length() > 0 && ReadScenario(m_startFile);
}

void FileMenu::LogShown()
{
    LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, "FileMenu::StartUp", "%s shown: %s",
               m_startFile.c_str(), Engine().Title().c_str());
}

bool FileMenu::StartUp()
{
    DisplayMenu::StartUp();
    UpdateWindow();
    if (m_promptForScenario && m_startMode == StartNormal && m_startFile.Length() == 0)
        ShowFileSelection();
    EnterStartMode();
    const bool shown = OpenStartFile();
    if (shown)
        LogShown();
    return shown;
}

bool FileMenu::ShowFileSelection()
{
    FileSelDialog dialog(this, &SoundPlayer());
    if (dialog.doModal() != IDOK)
        return false;
    m_startMode = dialog.Mode();
    m_openAsBattle = !dialog.IsNew();
    m_startFile = dialog.FileName();
    SetHostWaiting(m_startMode == StartHost);
    return true;
}

// --- The sides ----------------------------------------------------------------------------------

void FileMenu::AskSides(SideChoice& choice)
{
    choice = SideChoice{};
    const int mode = Mode();
    if (IsCampaignBattle())
    {
        choice.mask = ReadRuleMask();
        RuleDialog rules(RuleDialog::kTemplate, this, choice.mask, false);
        rules.ShowAndTake(choice.mask);
        const int side = m_campaignSide == 1 ? 1 : 0;
        choice.control[side] = 0;
        choice.fog[side] = false;
        choice.control[1 - side] = mode == Pbem ? 0 : 1;
        choice.fog[1 - side] = true;
        if (mode == Pbem)
            SetLocalSide(side);
    }
    else if (IsPreset())
        AskSidesPreset(choice);
    else if (mode == Normal || mode == Record)
    {
        ChooseDialog dialog(this);
        dialog.doModal();
        for (int side = 0; side < 2; ++side)
        {
            choice.control[side] = dialog.Control(side);
            choice.fog[side] = dialog.Fog(side);
        }
        choice.mask = dialog.RuleMask();
        SetLocalSide(choice.fog[0] ? 1 : 0);
    }
    else if (mode == HotSeat)
    {
        choice.mask = ReadRuleMask();
        RuleDialog rules(RuleDialog::kTemplate, this, choice.mask, false);
        rules.ShowAndTake(choice.mask);
        choice.fog = {true, true};
    }
    else
    {
        NewModemDialog dialog(this);
        dialog.doModal();
        SetLocalSide(dialog.LocalSide());
        choice.fog[dialog.LocalSide()] = false;
        choice.fog[1 - dialog.LocalSide()] = dialog.Fog();
        choice.mask = dialog.RuleMask();
    }
    WriteRuleMask(choice.mask);
}

void FileMenu::AskSidesPreset(SideChoice& choice)
{
    choice = SideChoice{};
    choice.control = {1, 1};
    const int preset = m_presetSide;
    if (Mode() != Host)
    {
        if (preset == 0 || preset == 1)
        {
            choice.control[preset] = 0;
            choice.fog[1 - preset] = true;
        }
        return;
    }
    choice.control = {0, 0};
    if (preset == 0 || preset == 1)
    {
        SetLocalSide(preset);
        choice.fog[1 - preset] = true;
        return;
    }
    NewModemDialog dialog(this);
    dialog.doModal();
    SetLocalSide(dialog.LocalSide());
    choice.fog[1 - dialog.LocalSide()] = dialog.Fog();
    choice.mask = dialog.RuleMask();
}

// --- Reading and writing ------------------------------------------------------------------------

bool FileMenu::ReadScenario(const char* fileName)
{
    const String name = fileName ? fileName : "";
    std::ifstream file;
    if (std::string why; !OpenForReading(name, false, file, &why))
    {
        ShowReadRefusal("Unable to open scenario file", "File Read Error", name, why, kNothingLoaded,
                        MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    LimitedStreamBuffer limited(file.rdbuf(), kMaxBattleLine, kMaxBattleFile);
    std::istream in(&limited);
    m_encipheredFile = false;
    SideChoice choice;
    AskSides(choice);
    String error;
    bool read = false;
    {
        WaitCursor wait;
        read = ReadIntoFreshEngine(
            Engine(),
            [&](Control& fresh)
            {
                return fresh.StartScenario(in, choice.mask, choice.control, choice.fog) &&
                       limited.LimitPassed() == LimitedStreamBuffer::Passed::None;
            },
            &error);
    }
    if (!read)
    {
        // The battle on the screen stays, with its name and its file.
        std::string why;
        WithinLimits(limited, "FileMenu::ReadScenario", &why);
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "FileMenu::ReadScenario",
                   "%s cannot be read: %s", name.c_str(), error.c_str());
        if (why.empty())
            why = error.Length() > 0 ? error.c_str() : "the scenario's data is damaged";
        ShowReadRefusal("Error reading scenario file", "File Read Error", name, why, kNothingLoaded,
                        MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (Mode() == HotSeat)
    {
        if (BeepOnError())
            platform::beep();
        View().RedrawAll();
        const int side = Engine().Side();
        // The first player is greeted with the battle's title in the
        // caption and its date, side to move and turn in the status bar:
        // the side to move is the side played here from now on.
        SetLocalSide(side);
        // No hex is shown until the player has taken the seat.
        ShowNoHex();
        setText(Engine().Title().c_str());
        UpdateStatusText();
        const String text = String("Ready for ") + SideName(side) + " player";
        MessageBoxX(text.c_str(), "Hot-Seat Play", MB_OK);
        Engine().SetAIFog(side, false);
        Engine().SetAIFog(1 - side, true);
    }
    if (SendsInitialState())
    {
        ResetPbemLog();
        SendFullState();
    }
    SetCompleted(false);
    // A new battle has no file of its own, but a campaign's is saved over the
    // file it started from and a preset one to a battle file beside its
    // scenario.
    if (IsCampaignBattle())
        SetFileName(DocumentName(name).c_str());
    else if (IsPreset())
        SetFileName(PresetBattleName(name).c_str());
    else
        SetFileName("");
    SetModified(true);
    if (IsCampaignBattle() || IsPreset())
        OnFileSave();
    OnBattleLoaded();
    FireBarragesAndSupport();
    ContinueAI();
    return true;
}

bool FileMenu::OpenBattle(const char* fileName)
{
    const String name = fileName ? fileName : "";
    std::ifstream in;
    if (std::string why; !OpenForReading(name, m_startMode == StartHost, in, &why))
    {
        ShowReadRefusal("Unable to open battle file", "File Open Error", name, why, kNothingLoaded,
                        MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool completed = IsCompleted();
    SetCompleted(false);
    CountingStreamBuffer counting(in.rdbuf());
    std::istream counted(&counting);
    ClearReadRefusal();
    if (!Read(counted))
    {
        SetCompleted(completed);
        OnReadError(name, counting.LineNumber());
        return false;
    }
    SetFileName(DocumentName(name));
    SetModified(false);
    return true;
}

bool FileMenu::Read(std::istream& file)
{
    LimitedStreamBuffer limited(file.rdbuf(), kMaxBattleLine, kMaxBattleFile);
    std::istream in(&limited);
    HidePopups();
    UpdateWindow();
    bool read = false;
    {
        WaitCursor wait;
        switch (Mode())
        {
        case Pbem:
        case HotSeat:
            read = ReadPbemBattle(in);
            break;
        case Host:
        case Caller:
            read = ReadNetworkBattle(in);
            break;
        default:
        {
            String error;
            read = ReadIntoFreshEngine(
                Engine(),
                [&](Control& fresh)
                { return fresh.ReadBattleFile(in) && limited.LimitPassed() == LimitedStreamBuffer::Passed::None; },
                &error);
            if (!read)
            {
                LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "FileMenu::Read",
                           "the battle cannot be read: %s", error.c_str());
                if (limited.LimitPassed() == LimitedStreamBuffer::Passed::None && error.Length() > 0)
                    NoteReadRefusal(error.c_str());
            }
            break;
        }
        }
    }
    if (!read)
    {
        // An e-mail or network reader that succeeds has stopped at its own
        // end, within the limits; one that failed may have met them.
        // A limit passed is the reason, whatever the reader saw before it.
        if (std::string why; !WithinLimits(limited, "FileMenu::Read", &why))
            NoteReadRefusal(why, true, true);
        return false;
    }
    if (!IsPreset() && Engine().AIControl(0) != 0)
        Engine().SetManual(1);
    if (Mode() == Host || Mode() == Record)
        SendFullState();
    if (!IsPbemOrHotSeat())
        OnBattleLoaded();
    return true;
}

void FileMenu::OnReadError(const char* name, int line)
{
    if (IsPbemOrHotSeat() && PbemReadCancelled())
        return;
    // What the reader refused, and why, is in the program log already; a
    // refusal that is no fault of the file's data blames no line.
    LogReadRefusal(__FILE__, __LINE__, "FileMenu::OpenBattle", LOG_WARNING, "%s is not opened: %s", name, line);
    ShowReadRefusal("Error reading battle file", "File Read Error", name, ReadRefusalReason(line), kNothingLoaded,
                    MB_OK | MB_ICONEXCLAMATION);
}

bool FileMenu::Write(std::ostream& out)
{
    WaitCursor wait;
    DropPbemWrittenNotice();
    switch (Mode())
    {
    case Pbem:
    case HotSeat:
        return WritePbemBattle(out);
    case Host:
    case Caller:
        return WriteNetworkBattle(out);
    default:
        return Engine().WriteBattleFile(out);
    }
}

void FileMenu::OnFileWritten()
{
    ShowPbemWrittenNotice();
}

void FileMenu::FillBattleData(XCData& data, int mode, unsigned flags)
{
    data.SetFlags(flags);
    switch (mode)
    {
    case Pbem:
        data.SetFilter("PBEM Battle Files (*.bte)|*.bte|");
        data.SetDefaultExtension("bte");
        data.SetFileName("battle.bte");
        data.SetBinary(false);
        break;
    case HotSeat:
        data.SetFilter("Hot Seat Battle Files (*.btt)|*.btt|");
        data.SetDefaultExtension("btt");
        data.SetFileName("battle.btt");
        data.SetBinary(false);
        break;
    case Host:
    case Caller:
        data.SetFilter("Encrypted Battle Files (*.btx)|*.btx|");
        data.SetDefaultExtension("btx");
        data.SetFileName("battle.btx");
        data.SetBinary(true);
        break;
    default:
        data.SetFilter("Battle Files (*.btl)|*.btl|");
        data.SetDefaultExtension("btl");
        data.SetFileName("battle.btl");
        data.SetBinary(false);
        break;
    }
}

void FileMenu::GetOpenData(XCData& data)
{
    FillBattleData(data, Mode(), kOpenFlags);
}

void FileMenu::GetSaveData(XCData& data)
{
    FillBattleData(data, Mode(), kSaveFlags);
}

void FileMenu::NewFile()
{
    XCFileOpenDialog dialog("scn", "", kOpenFlags, "Scenario Files (*.scn)|*.scn|", this);
    if (dialog.DoModal() == IDOK)
        ReadScenario(dialog.GetPathName());
}

// --- The commands --------------------------------------------------------------------------------

bool FileMenu::OnCommand(unsigned id)
{
    switch (id)
    {
    case 101:
        OnFileNewCommand();
        return true;
    case 102:
        OnFileOpenCommand();
        return true;
    case 103:
        OnFileSave();
        return true;
    case 104:
        OnFileSaveAs();
        return true;
    case 105:
        OnSelection();
        return true;
    case 106:
        OnSnapshot();
        return true;
    case 107:
        OnReplay();
        return true;
    default:
        return DisplayMenu::OnCommand(id);
    }
}

void FileMenu::OnFileNewCommand()
{
    StopAI();
    if (IsCampaignBattle())
    {
        ShowMessage("New battle cannot be started during campaign battle");
        return;
    }
    if (IsHostWaiting())
    {
        ShowMessage("Waiting for connection from Modem Caller");
        return;
    }
    if (Mode() == Caller)
    {
        ShowMessage("Modem host is responsible for starting scenario");
        return;
    }
    if (!(IsLocalControl() || Mode() == Pbem || Mode() == Host))
    {
        ShowMessage("Cannot start new scenario while under Remote Control");
        return;
    }
    // The name goes with the battle it belongs to: ReadScenario replaces
    // both only when the new scenario has been read.
    if (!CanClose())
        return;
    NewFile();
}

void FileMenu::OnFileOpenCommand()
{
    StopAI();
    if (IsHostWaiting())
    {
        ShowMessage("Waiting for connection from Modem Caller");
        return;
    }
    if (Mode() == Caller)
    {
        ShowMessage("Modem host is responsible for reading battle file");
        return;
    }
    if (!(IsLocalControl() || Mode() == Pbem || Mode() == Host))
    {
        ShowMessage("Cannot read battle file while under Remote Control");
        return;
    }
    OnFileOpen();
}

void FileMenu::OnFileSave()
{
    if (Mode() == Caller)
    {
        ShowMessage("Modem host is responsible for saving battle file");
        return;
    }
    DisplayMenu::OnFileSave();
}

void FileMenu::OnFileSaveAs()
{
    if (Mode() == Caller)
    {
        ShowMessage("Modem host is responsible for saving battle file");
        return;
    }
    XCData data(0, "", "", "", "", false);
    GetSaveData(data);
    XCFileSaveDialog dialog(data.DefaultExtension(), data.FileName(), data.Flags(), data.Filter(), this);
    if (dialog.DoModal() != IDOK)
        return;
    // A failed save keeps the battle's own name: the file named last still
    // holds what it held.
    const String previous = GetFileName() ? GetFileName() : "";
    const bool modified = IsModified();
    SetFileName(dialog.GetPathName());
    // The save clears the changed flag only when the file was written.
    XCWindow::SetModified(true);
    DisplayMenu::OnFileSave();
    if (IsModified())
    {
        SetFileName(previous);
        XCWindow::SetModified(modified);
    }
}

void FileMenu::OnSelection()
{
    const String file = m_startFile;
    const int mode = m_startMode;
    const bool openAsBattle = m_openAsBattle;
    const bool waiting = IsHostWaiting();
    if (!ShowFileSelection())
        return;
    if (!LeaveMode())
    {
        // The player kept the battle: nothing chosen takes effect.
        m_startFile = file;
        m_startMode = mode;
        m_openAsBattle = openAsBattle;
        SetHostWaiting(waiting);
        return;
    }
    EnterStartMode();
    if (m_startMode == StartHost || m_startMode == StartCaller)
        return;
    if (m_openAsBattle)
    {
        if (m_startFile.Length() > 0)
            OpenBattle(m_startFile);
        else
            OnFileOpen();
    }
    else if (m_startFile.Length() > 0)
        ReadScenario(m_startFile);
}

void FileMenu::OnSnapshot()
{
    XCFileSaveDialog dialog("bmp", "snapshot.bmp", kSaveFlags, "BMP Files (*.bmp)|*.bmp|", this);
    if (dialog.DoModal() != IDOK)
        return;
    if (!View().SaveSnapshot(dialog.GetPathName()))
        MessageBoxX("Error writing snapshot file", "Snapshot Error", MB_OK | MB_ICONEXCLAMATION);
}

void FileMenu::OnReplay()
{
    if (Mode() != Normal)
    {
        MessageBoxX("Cannot replay while using Special modes", "Replay Error", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!CanClose())
        return;
    XCFileOpenDialog dialog("btr", "", kOpenFlags, "Replay Files (*.btr)|*.btr|", this);
    if (dialog.DoModal() == IDOK)
        StartReplay(dialog.GetPathName(), true);
}

// --- Main-window operations ------------------------------------------------------------------------

bool FileMenu::CanClose()
{
    if ((IsCampaignBattle() || IsPreset()) && GetFileName() && *GetFileName())
    {
        OnFileSave();
        // A save that failed leaves the battle changed: then the player is
        // asked as for any other battle.
        if (!IsModified())
            return true;
    }
    return DisplayMenu::CanClose();
}

bool FileMenu::OnBattleLoaded()
{
    const bool loaded = DisplayMenu::OnBattleLoaded();
    if (!IsLocalControl() && Mode() == Pbem && !IsReplaying())
        EndPbemTurn();
    return loaded;
}

bool FileMenu::NextPhase(bool forced)
{
    if (!DisplayMenu::NextPhase(forced))
        return false;
    EndPbemTurn();
    if (Mode() == HotSeat && !IsLocalControl() && !IsReplaying())
    {
        // The hot-seat file hands the turn over: written, then read back for
        // the next player.
        OnFileSave();
        if (CanClose())
        {
            const String name = GetFileName() ? GetFileName() : "";
            ResetView();
            if (name.Length() > 0)
                OpenBattle(name);
        }
    }
    return true;
}

void FileMenu::OnKeyReceived()
{
    if (IsHostWaiting())
    {
        SetHostWaiting(false);
        if (m_openAsBattle)
        {
            if (m_startFile.Length() > 0)
                OpenBattle(m_startFile);
            else
                OnFileOpen();
        }
        else if (m_startFile.Length() > 0)
            ReadScenario(m_startFile);
        else
            OnFileNewCommand();
        return;
    }
    if (Mode() == Host)
        MessageBoxX("New encryption key has been received", "Modem Message", MB_OK);
}
