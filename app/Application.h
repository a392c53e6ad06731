#pragma once

#include "StartValues.h"
#include "String.h"

#include <functional>
#include <string>
#include <vector>

// What a campaign battle hands back to the campaign launcher at exit. The
// main window sets them during play.
struct CampaignResults
{
    // -1 until the battle ends; 0 to 4 the victory level; 5 the campaign
    // character was lost.
    int battleResult = -1;
    // 0 none; 1 a campaign battle played by e-mail; 2 its e-mail battle file
    // is ready.
    int mailFlag = 0;
    // Raised by the results that concern the campaign character.
    int score = 0;
};

// The program's one application object: start-up (program name, settings
// key, game folder, logs, edition identity, command line, main window) and
// exit (back to the campaign launcher when it started the program).
class Application
{
public:
    // What start-up reads from the process: the executable's path, the
    // arguments after the program name joined by blanks, and the current
    // directory.
    struct Startup
    {
        std::string moduleFileName;
        std::string commandLine;
        std::string currentDirectory;
    };
    static Startup StartupOf(int argc, const char* const* argv);

    // Makes the main window from the start values; false when it cannot.
    using MainWindowMaker = std::function<bool(const StartValues&)>;

    explicit Application(Startup startup);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application made last and still alive, or null.
    static Application* Current();

    // Start-up in its fixed order; true when the main window exists, false
    // to end the program at once (also after the box that says the game's
    // files are in neither folder).
    bool InitInstance(const MainWindowMaker& makeMainWindow);
    // Exit, after the main window is gone: a campaign battle starts the
    // campaign launcher again. Returns the exit code it is given.
    int ExitInstance(int exitCode);

    void SetGameIdentity();
    // Reads the command line into the start values. Every problem (a refused
    // option, a missing number, a name too long or holding a line break) is
    // logged as a warning and kept in CommandLineProblems; none ends the
    // program. The file name is kept as given: the window opens it wherever
    // it is, or says why it cannot.
    void ParseCommandLine(const char* text);
    // Starts the launcher with the campaign results.
    void ReturnToCampaign();

    const StartValues& Start() const { return m_start; }
    const std::vector<std::string>& CommandLineProblems() const { return m_problems; }
    // The game folder; every game file is found in it: the folder the program
    // was started in when it holds the game's data files, else the program's
    // own folder when that holds them.
    const std::string& GameFolder() const { return m_gameFolder; }
    // The player's data folder the start-up takes; the environment's at first.
    void SetDataFolder(const std::string& folder) { m_dataFolder = folder; }
    // Whether the 3D art is there ("Map/3DSymbols100.bmp").
    bool Is3DAvailable() const { return m_3DAvailable; }
    // Whether the Getting Started manual opens with the main window.
    bool OpensGettingStarted() const { return m_gettingStarted; }
    // The manual the Help buttons open.
    const String& HelpFilePath() const { return m_helpFile; }
    CampaignResults& Campaign() { return m_campaign; }
    const CampaignResults& Campaign() const { return m_campaign; }

    // The launcher's file name in the game folder.
    static constexpr const char* LauncherName = "cp_start.exe";
    // The company word of the settings key.
    static constexpr const char* CompanyWord = "Kelmarsh";

private:
    // Where a relative start file named from a folder that does not hold
    // the game lies: in that folder when it is there, else in the game
    // folder when it is there, else in that folder.
    std::string StartFileOf(const std::string& name, const std::string& startFolder) const;
    void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Starts the launcher in the game folder with the arguments. A launcher
    // that is not there or does not start ends nothing: the error log keeps
    // the command line it would have had.
    bool StartLauncher(const std::vector<std::string>& arguments);

    Startup m_startup;
    // The player's data folder ($XDG_DATA_HOME, else ~/.local/share): an
    // installed game is played in a game folder of the player's there.
    std::string m_dataFolder;
    StartValues m_start;
    std::vector<std::string> m_problems;
    std::string m_gameFolder;
    bool m_3DAvailable = false;
    bool m_gettingStarted = false;
    String m_helpFile;
    CampaignResults m_campaign;
    Application* m_previous = nullptr;
};
