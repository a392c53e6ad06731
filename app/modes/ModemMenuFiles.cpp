#include "ModemMenu.h"

#include "Application.h"
#include "Control.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "KeyDialog.h"
#include "Logging.h"
#include "NetworkBattleText.h"
#include "PbemFile.h"
#include "Random.h"

#include "system/Beep.h"
#include "system/Profile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
static_assert(KeyDialog::kMaxKey == PbemFile::kMaxSideKey, "a side key is typed in the key dialog");

constexpr const char* kPbemCaption = "PBEM Message";

String KeyLabel(int side)
{
    return SideName(side) + " encryption key:";
}

void LogWarning(const char* function, const char* text)
{
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, function, "%s", text);
}

// The whole file the name stands for in the game folder; false when it
// cannot be read.
bool ReadWholeFile(const char* name, std::string& text)
{
    const auto path = GameFiles::Game().Resolve(name);
    if (!path)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

// --- Keys -----------------------------------------------------------------------------------

String ModemMenu::PbemFileKey() const
{
    const std::string key = platform::Profile::getString("Options", "pbemkey", PbemFile::kDefaultFileKey);
    if (PbemFile::IsValidFileKey(key))
        return key.c_str();
    // The key itself is never written to the log.
    LogWarning("ModemMenu::PbemFileKey",
               "the setting Options/pbemkey is not 17 characters from 32 to 126: the default e-mail file key is used");
    return PbemFile::kDefaultFileKey;
}

bool ModemMenu::AskKey(const String& label, String& typed)
{
    // The key dialog shows none of the characters typed and takes only those
    // a key may hold; what is typed goes to no log.
    KeyDialog dialog(this, label.c_str());
    if (dialog.doModal() != IDOK)
        return false;
    typed = dialog.Key().c_str();
    return true;
}

// --- The action log ---------------------------------------------------------------------------

bool ModemMenu::OpenActionLog(bool append)
{
    CloseActionLog();
    if (IsEncryptedPbem())
    {
        if (!m_logInMemory)
        {
            // The records so far come along; the file that held them goes.
            std::string text;
            if (append)
                ReadWholeFile(kPbemLog, text);
            m_memoryLog = std::move(text);
            RemoveLogFile();
            m_logInMemory = true;
        }
        else if (!append)
        {
            m_memoryLog.clear();
        }
        m_memoryLogOpen = true;
        return true;
    }
    const bool fromMemory = m_logInMemory;
    std::string records;
    if (fromMemory)
    {
        records.swap(m_memoryLog);
        m_logInMemory = false;
    }
    std::string error;
    const auto path = GameFiles::Game().ResolveForWrite(kPbemLog, &error);
    if (path)
    {
        const bool keep = append && !fromMemory;
        m_actionLog.open(*path, keep ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
        if (append && fromMemory)
            m_actionLog << records;
        m_actionLog.flush();
    }
    if (!path || !m_actionLog)
    {
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_OPEN_ERROR, __FILE__, __LINE__, "ModemMenu::OpenActionLog",
                   "the action log %s cannot be opened: %s", kPbemLog, path ? "open failed" : error.c_str());
        return false;
    }
    return true;
}

void ModemMenu::CloseActionLog()
{
    m_actionLog.close();
    m_actionLog.clear();
    m_memoryLogOpen = false;
}

void ModemMenu::RemoveLogFile()
{
    if (const auto path = GameFiles::Game().ResolveForWrite(kPbemLog))
    {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
}

bool ModemMenu::WriteActionLog(const std::string& record)
{
    if (m_memoryLogOpen)
    {
        m_memoryLog += record;
        return true;
    }
    if (!m_actionLog.is_open())
        return false;
    m_actionLog.write(record.data(), static_cast<std::streamsize>(record.size()));
    m_actionLog.flush();
    return static_cast<bool>(m_actionLog);
}

bool ModemMenu::ReadActionLog(std::string& text)
{
    CloseActionLog();
    if (m_logInMemory)
    {
        text = m_memoryLog;
        return true;
    }
    return ReadWholeFile(kPbemLog, text);
}

bool ModemMenu::ReplaceActionLog(const std::string& text)
{
    CloseActionLog();
    if (IsEncryptedPbem())
    {
        if (!m_logInMemory)
            RemoveLogFile();
        m_logInMemory = true;
        m_memoryLog = text;
        return true;
    }
    std::string writeError;
    const auto path = GameFiles::Game().ResolveForWrite(kPbemLog, &writeError);
    std::ofstream log;
    if (path)
        log.open(*path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (path && log)
        log << text;
    if (!path || !log)
        return false;
    m_logInMemory = false;
    m_memoryLog.clear();
    return true;
}

void ModemMenu::AppendLogRecord(const String& message)
{
    if (!IsActionLogOpen())
        return;
    std::string text = message.c_str();
    for (char& c : text)
        if (c == '|')
            c = ' ';
    WriteActionLog(text + "|\n");
}

void ModemMenu::ResetPbemLog()
{
    m_sideKeys = {};
    m_completed = false;
    if (IsPbemOrHotSeat())
        OpenActionLog(false);
}

// --- E-mail and hot-seat files -----------------------------------------------------------------

bool ModemMenu::WritePbemBattle(std::ostream& out)
{
    static const char* const function = "ModemMenu::WritePbemBattle";
    m_pbemNotice = PbemNotice::None;
    PbemFile file;
    file.enciphered = IsEncryptedPbem();
    const String fileKey = file.enciphered ? PbemFileKey() : String();
    if (file.enciphered && m_sideKeys[m_localSide & 1].Length() == 0)
    {
        String typed;
        if (AskKey(KeyLabel(m_localSide), typed))
            m_sideKeys[m_localSide & 1] = typed;
    }
    if (file.enciphered)
        file.sideKeys = m_sideKeys;

    if (IsLocalControl())
    {
        file.replayFlag = 0;
        file.side = m_localSide;
    }
    else
    {
        file.replayFlag = 1;
        file.side = 1 - m_localSide;
    }
    std::ostringstream battle;
    if (!Engine().WriteBattleFile(battle))
    {
        LogWarning(function, "the battle cannot be written");
        return false;
    }
    file.battle = battle.str();

    // The turn's log goes into the file; the log goes on afterwards.
    const bool logRead = ReadActionLog(file.log);
    OpenActionLog(true);
    if (!logRead)
    {
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_OPEN_ERROR, __FILE__, __LINE__, function,
                   "the action log %s cannot be read", kPbemLog);
        return false;
    }

    const bool written = file.Write(out, fileKey.c_str()) && out.good();
    if (m_mode == Pbem)
    {
        if (m_completed && m_localSide != Engine().Side())
            m_pbemNotice = PbemNotice::GameOver;
        else if (written && !IsLocalControl())
            m_pbemNotice = PbemNotice::ReadyToMail;
    }
    UpdateStatusText();
    return written;
}

void ModemMenu::ShowPbemWrittenNotice()
{
    const PbemNotice notice = m_pbemNotice;
    m_pbemNotice = PbemNotice::None;
    if (notice == PbemNotice::None)
        return;
    if (IsCampaignBattle())
        SetCampaignMailReady();
    else if (notice == PbemNotice::GameOver)
        MessageBoxX("End of Play-by-Email game", kPbemCaption, MB_OK);
    else
        MessageBoxX("Battle file is ready to be E-Mailed to your opponent", kPbemCaption, MB_OK);
}

void ModemMenu::SetCampaignMailReady()
{
    if (Application* application = Application::Current())
        application->Campaign().mailFlag = 2;
}

bool ModemMenu::ReadPbemBattle(std::istream& in)
{
    static const char* const function = "ModemMenu::ReadPbemBattle";
    m_pbemReadCancelled = false;

    // The head of an enciphered file is deciphered where e-mail files are
    // enciphered: by e-mail, outside a campaign.
    const bool decipherHead = m_mode == Pbem && !IsCampaignBattle();
    PbemFile file;
    std::string error;
    if (!file.Read(in, PbemFileKey().c_str(), decipherHead, &error))
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, function,
                   "the battle file cannot be read: %s", error.c_str());
        NoteReadRefusal(error);
        return false;
    }
    const bool encrypted = decipherHead && file.enciphered;

    // The side key of the side that plays next; Cancel counts as a wrong key.
    const String& storedKey = file.sideKeys[file.side];
    if (encrypted && storedKey.Length() > 0)
    {
        String typed;
        if (!AskKey(KeyLabel(file.side), typed) || typed != storedKey)
        {
            LogWarning(function, "the battle file was not opened: the side's encryption key does not match");
            NoteReadRefusal("the encryption key typed does not match the side's key (the file itself is not damaged)",
                            false);
            return false;
        }
    }

    // The battle must read before anything is taken from the file.
    Control trial;
    trial.TakeSettingsFrom(Engine());
    {
        std::istringstream battle(file.battle);
        String readError;
        if (!ReadIntoFreshEngine(trial, [&](Control& fresh) { return fresh.ReadBattleFile(battle); }, &readError))
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, function,
                       "the battle in the file cannot be read: %s", readError.c_str());
            NoteReadRefusal(readError.c_str());
            return false;
        }
    }

    if (m_mode == HotSeat)
    {
        // The next player is greeted over a map that shows nobody's units
        // while the seat changes hands; the caption and the status bar
        // already show the battle: its title, date, side to move and turn.
        // (The file was read afresh: nothing is completed; the greeted
        // player plays the side the file names.) Neither the panel nor the
        // status bar shows the hex the last player looked at.
        ShowNoHex();
        setText(trial.Title().c_str());
        const String status =
            trial.StatusText() + (file.side == trial.Side() ? " (Local Control)" : " (Remote Control)");
        ShowStatusText(status.c_str());
        if (BeepOnError())
            platform::beep();
        const String text = String("Ready for ") + SideName(file.side) + " player";
        MessageBoxX(text.c_str(), "Hot-Seat Play", MB_OK);
    }
    // Until the battle is loaded, what is on the screen stays the battle held.
    auto showHeldBattle = [&]
    {
        setText(Engine().Title().c_str());
        UpdateStatusText();
        SyncHexInfo();
    };
    int answer = IDNO;
    if (file.replayFlag == 1)
    {
        const String question =
            String("Do you want to see the ") + SideName(1 - file.side) + " battle replay?";
        answer = MessageBoxX(question.c_str(), "Replay Message", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL && m_mode == Pbem && !IsCampaignBattle())
        {
            // Nothing is loaded: the battle on the screen stays with its name.
            m_pbemReadCancelled = true;
            showHeldBattle();
            return false;
        }
    }

    // The previous player's log becomes the replay source: kept in memory
    // when the file came enciphered or the next one will be.
    const bool wasEnciphered = m_encipheredFile;
    m_encipheredFile = file.enciphered;
    if (!ReplaceActionLog(file.log))
    {
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_WRITE_ERROR, __FILE__, __LINE__, function,
                   "the action log %s cannot be written", kPbemLog);
        NoteReadRefusal(std::string("the action log ") + kPbemLog + " cannot be written in the game folder", false);
        m_encipheredFile = wasEnciphered;
        OpenActionLog(true);
        showHeldBattle();
        return false;
    }

    m_sideKeys = file.sideKeys;
    m_completed = false;
    m_cipher.SetKey(file.enciphered ? PbemFileKey().c_str() : "");
    SetLocalSide(file.side);
    m_pbemBody = std::move(file.battle);
    // Opening the same file again draws the same results: its replay here,
    // and the battle once loaded (LoadPbemBody seeds again).
    m_pbemSeed = file.seed;
    SeedRandom(m_pbemSeed);

    bool loaded = false;
    if (file.replayFlag == 0)
        loaded = LoadPbemBody(false, false);
    else if (answer == IDYES)
        loaded = StartReplay(kPbemLog);
    else
    {
        if (answer == IDNO)
            PlayNextBackground();
        loaded = LoadPbemBody(true, true);
    }
    if (!loaded)
        showHeldBattle();
    return loaded;
}

bool ModemMenu::LoadPbemBody(bool newTurn, bool redraw)
{
    std::istringstream in(m_pbemBody);
    String error;
    // Every draw from here on follows from the file alone, whatever a replay
    // drew before: the program-wide generator starts again from the file's
    // seed, and the fresh engine's own generators (fire efficiency, path
    // ties, the scatter walks, the opponent's) take it in place of the
    // clock's while the engine is made and read.
    SeedRandom(m_pbemSeed);
    bool read = false;
    {
        const ScopedSeed fileSeed(m_pbemSeed);
        read = ReadIntoFreshEngine(Engine(), [&](Control& fresh) { return fresh.ReadBattleFile(in); }, &error);
    }
    if (!read)
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ModemMenu::LoadPbemBody",
                   "the battle cannot be read: %s", error.c_str());
        NoteReadRefusal(error.c_str());
        return false;
    }
    if (!newTurn)
    {
        OpenActionLog(true);
        OnBattleLoaded();
        return true;
    }
    OpenActionLog(false);
    // Each player sees the battle under the fog of war of their own side.
    const bool fog0 = Engine().IsAIFog(0);
    const bool fog1 = Engine().IsAIFog(1);
    Engine().SetAIFog(0, fog1);
    Engine().SetAIFog(1, fog0);
    m_completed = false;
    SendFullState();
    if (redraw)
    {
        View().SetGroundCondition(Engine().Ground(), false);
        View().ResetForScenario();
        Panel().Reset();
        HexPos centre;
        Engine().FormationCentre(centre, nullptr);
        if (Engine().Contains(centre.x, centre.y))
            JumpToHex(centre.x, centre.y, true);
    }
    else
        View().RedrawAll();
    setText(Engine().Title().c_str());
    BeginPhase();
    if (m_mode == Pbem && m_localSide != Engine().Side())
        m_completed = true;
    UpdateStatusText();
    return true;
}

// --- The network battle file --------------------------------------------------------------------

const char* ModemMenu::SessionKeyRefusal(const String& key) const
{
    // The key enciphers the network battle file: one that no key dialog can
    // produce is refused, and so is an empty one that would replace a key
    // (the next save would be written in the clear). An empty key where none
    // is held changes nothing: it is what a caller sends after Cancel, and a
    // host waiting for the key goes on without one.
    if (!KeyDialog::IsValidKey(key.c_str()))
        return "the key holds characters other than printable ones";
    if (key.Length() == 0 && m_sessionKey.Length() > 0)
        return "an empty key would replace the session key";
    return nullptr;
}

void ModemMenu::SendSessionKey(const std::string& key)
{
    const String text(("k " + key).c_str());
    SendRemoteMessage(text);
    // The player who gives the key keeps it as every receiver does: it is
    // the oldest player of its side and takes the session over when the
    // host goes, and its saves must be enciphered as the host's were.
    if (!SessionKeyRefusal(String(key.c_str())))
        m_sessionKey = key.c_str();
}

void ModemMenu::XorWithSessionKey(char* bytes, std::size_t length) const
{
    NetworkBattleText::Xor(bytes, length, m_sessionKey.c_str());
}

bool ModemMenu::CheckNetworkText(char* bytes, std::size_t length) const
{
    XorWithSessionKey(bytes, length);
    return NetworkBattleText::IsText(bytes, length);
}

bool ModemMenu::WriteNetworkBattle(std::ostream& out)
{
    std::ostringstream battle;
    if (!Engine().WriteBattleFile(battle))
        return false;
    std::string text = NetworkBattleText::Join(m_localSide, battle.str());
    XorWithSessionKey(text.data(), text.size());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

bool ModemMenu::ReadNetworkBattle(std::istream& in)
{
    static const char* const function = "ModemMenu::ReadNetworkBattle";
    std::string text;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > NetworkBattleText::kMaxSize)
        {
            LogWarning(function, "the network battle file is too large");
            NoteReadRefusal("the file is larger than any network battle file");
            return false;
        }
    }
    if (in.bad())
    {
        NoteReadRefusal("the file cannot be read to its end", false);
        return false;
    }
    if (!CheckNetworkText(text.data(), text.size()))
    {
        LogWarning(function, "the network battle file is not readable with the session key");
        NoteReadRefusal("the file is not readable with this session's key (another session's file, or damaged)",
                        false);
        return false;
    }
    int side = 0;
    std::string battle;
    if (!NetworkBattleText::Split(text, side, battle))
    {
        LogWarning(function, "the network battle file does not begin with a side");
        NoteReadRefusal("the file does not begin with the side it was saved from");
        return false;
    }
    std::istringstream battleIn(battle);
    String error;
    if (!ReadIntoFreshEngine(Engine(), [&](Control& fresh) { return fresh.ReadBattleFile(battleIn); }, &error))
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, function,
                   "the battle cannot be read: %s", error.c_str());
        NoteReadRefusal(error.c_str());
        return false;
    }
    // The side the file was saved from becomes the local side; the rosters
    // swap once with it, so that every player keeps the side it played. The
    // others learn the side from the full state that follows.
    if (side != m_localSide)
    {
        m_localSide = side;
        SwapSideRosters();
    }
    return true;
}
