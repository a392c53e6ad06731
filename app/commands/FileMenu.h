#pragma once

#include "DisplayMenu.h"

#include "StartValues.h"
#include "String.h"

#include <array>
#include <cstdint>
#include <iosfwd>

// The main-window layer of the File menu: it keeps the start values of the
// command line, runs the start-up action once the window first painted,
// and carries New, Open, Save, Save As, the file selection, the map
// snapshot, the replay and Exit. It reads and writes the battle file of
// the play mode (plain battles, e-mail and hot-seat files, network files)
// and asks how the sides are played before a scenario starts.
//
// Every read goes into a fresh engine: a file that cannot be opened or read
// shows its box and leaves the battle, its document name and its file as
// they were, with nothing sent, saved or started.
class FileMenu : public DisplayMenu
{
public:
    // The start values of the command line. startFile, when given, is the
    // file to start with as it stands; otherwise the start values' name, with
    // ".btc" added for a named campaign battle.
    explicit FileMenu(const StartValues& start = StartValues{}, const char* startFile = nullptr);
    ~FileMenu() override;

    // The optional-rule mask in the settings ("Options": "rules" holds the
    // low 16 bits, "rules32" the high ones).
    static unsigned ReadRuleMask();
    static void WriteRuleMask(unsigned mask);

    // What AskSides gives for the scenario about to start.
    struct SideChoice
    {
        std::array<int, 2> control{0, 0};
        std::array<bool, 2> fog{false, false};
        unsigned mask = 0;
    };
    void AskSides(SideChoice& choice);
    void AskSidesPreset(SideChoice& choice);

    // Starts the scenario of the file; false, after its box, when it cannot
    // be opened or read.
    bool ReadScenario(const char* fileName);
    // Reads the battle file of the play mode; false, after its box, when it
    // cannot be opened or read (or, in play by e-mail, when the player
    // cancelled the replay question: then without a box).
    bool OpenBattle(const char* fileName);
    // The file selection dialog; true when it was closed with OK.
    bool ShowFileSelection();

    const String& StartFile() const { return m_startFile; }
    int StartMode() const { return m_startMode; }
    bool OpensAsBattle() const { return m_openAsBattle; }

    // The File menu's commands.
    void OnFileNewCommand();
    void OnFileOpenCommand();
    void OnSelection();
    void OnSnapshot();
    void OnReplay();

    // --- Main-window operations --------------------------------------------------

    bool CanClose() override;
    void OnFileSave() override;
    void OnFileSaveAs() override;
    void NewFile() override;
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) override;
    void GetOpenData(XCData& data) override;
    void GetSaveData(XCData& data) override;
    bool OnBattleLoaded() override;
    bool NextPhase(bool forced) override;
    bool StartUp() override;
    void OnKeyReceived() override;
    bool OnCommand(unsigned id) override;

    // What a battle, scenario or e-mail file may hold, so that a damaged one
    // is refused in bounded time and memory: the longest line any of them
    // holds is a remote message of the largest size a frame carries (an
    // e-mail file's log) with its "|" and a carriage return; and no file is
    // read beyond 64 times the largest battle network play carries.
    static constexpr std::int64_t kMaxBattleLine = (std::int64_t{1} << 20) + 2;
    static constexpr std::int64_t kMaxBattleFile = std::int64_t{64} << 20;

protected:
    // The file dialog description of a mode's battle files.
    static void FillBattleData(XCData& data, int mode, unsigned flags);
    // A battle file that Read refused, by the command line, the file
    // selection or the Open command alike: where the reading stopped goes to
    // the error log, and the player gets "Error reading battle file". A
    // replay question the player cancelled is no error and says nothing.
    void OnReadError(const char* name, int line) override;
    // Tells what an e-mail file means once it is in place.
    void OnFileWritten() override;

private:
    // Enters the start mode (host, caller, e-mail, hot seat).
    void EnterStartMode();
    // Opens the start file as a battle, or the Open command without one;
    // else reads it as a scenario. True when a battle was read.
    bool OpenStartFile();
    void LogShown();

    String m_startFile;
    int m_startMode = StartNormal;
    bool m_openAsBattle = false;
};
