#include "Application.h"

#include "EditionIdentity.h"
#include "GameFiles.h"
#include "GameFolderCheck.h"
#include "GameNames.h"
#include "Logging.h"
#include "PlayerGameFolder.h"
#include "WaitCursor.h"
#include "sound/AudioOutput.h"
#include "system/Profile.h"
#include "system/Shell.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace
{
Application* g_current = nullptr;

// The game folder as the current directory gives it, without a trailing
// separator (the root stays "/").
std::string GameFolderOf(const std::string& directory)
{
    std::string folder = directory.empty() ? std::string(".") : directory;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folder the program's file lies in; empty when the module path has none.
std::string ProgramFolderOf(const std::string& moduleFileName)
{
    const fs::path folder = fs::path(moduleFileName).parent_path();
    return folder.empty() ? std::string() : GameFolderOf(folder.string());
}

// A log file left from the last run; one that is not there is no error.
void RemoveOldLog(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!ec && fs::exists(status) && !fs::is_directory(status))
        fs::remove(path, ec);
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
    {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}
} // namespace

Application::Startup Application::StartupOf(int argc, const char* const* argv)
{
    Startup startup;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        startup.moduleFileName = self.string();
    else if (argc > 0 && argv[0])
        startup.moduleFileName = argv[0];
    else
        startup.moduleFileName = "torvale";
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i])
            arguments.emplace_back(argv[i]);
    startup.commandLine = Joined(arguments);
    const fs::path current = fs::current_path(ec);
    startup.currentDirectory = ec ? std::string(".") : current.string();
    return startup;
}

Application::Application(Startup startup)
    : m_startup(std::move(startup)), m_dataFolder(PlayerGameFolder::DataFolderOfEnvironment()),
      m_previous(g_current)
{
    g_current = this;
}

Application::~Application()
{
    if (g_current == this)
        g_current = m_previous;
}

Application* Application::Current()
{
    return g_current;
}

std::string Application::StartFileOf(const std::string& name, const std::string& startFolder) const
{
    // A campaign battle's file is the name with ".btc" (the name itself is
    // what the launcher is handed back).
    const std::string file = m_start.campaign ? name + ".btc" : name;
    const fs::path typed = fs::path(startFolder) / name;
    std::error_code ec;
    if (fs::exists(fs::path(startFolder) / file, ec))
        return typed.string();
    // A relative name stays a name of the game folder, where the window
    // looks for it (in any case, as for every game-folder name).
    if (GameFiles(m_gameFolder).ResolveChosen(file))
        return name;
    // A file of neither folder (one still to be written, or a mistyped
    // name) is the one the player typed.
    return typed.string();
}

bool Application::InitInstance(const MainWindowMaker& makeMainWindow)
{
    static const char* const name = "Application::InitInstance";

    InitProgramName(m_startup.moduleFileName);

    // The settings live under the company word and the program name.
    platform::Profile::setOrganisation(CompanyWord);
    platform::Profile::setApplicationName(ProgramName());
    // The sound server lists the program's sound by the edition's title.
    platform::AudioOutput::setClientName(Edition().title);

    // The game folder is the folder the program was started in when it holds
    // the game; a program started from elsewhere finds the game in its own
    // folder. When neither holds it the start-up says so and ends.
    const std::string startFolder = GameFolderOf(m_startup.currentDirectory);
    const std::string ownFolder = ProgramFolderOf(m_startup.moduleFileName);
    m_gameFolder = startFolder;
    bool gameFound = GameFolderCheck::HoldsTheGame(GameFiles(startFolder));
    if (!gameFound && !ownFolder.empty() && GameFolderCheck::HoldsTheGame(GameFiles(ownFolder)))
    {
        m_gameFolder = ownFolder;
        gameFound = true;
    }
    // An installed program ("<prefix>/bin/torvale") finds the game in
    // "<prefix>/share/torvale" and plays in the player's own game folder,
    // linked to it, where what it writes is the player's. Without one it
    // plays in the installed folder itself.
    std::string playerFolderProblem;
    const std::string installedFolder = PlayerGameFolder::InstalledFolderOf(ownFolder);
    if (!gameFound && !installedFolder.empty() && GameFolderCheck::HoldsTheGame(GameFiles(installedFolder)))
    {
        const std::string playerFolder = PlayerGameFolder::In(m_dataFolder);
        m_gameFolder = installedFolder;
        if (playerFolder.empty())
            playerFolderProblem = "neither XDG_DATA_HOME nor HOME is set";
        else if (PlayerGameFolder::Update(installedFolder, playerFolder, &playerFolderProblem))
            m_gameFolder = playerFolder;
        gameFound = true;
    }
    SetGameHomeDirectory(m_gameFolder);
    GameFiles::SetGameFolder(m_gameFolder);

    // The program log and the opponent's log start afresh; the error log
    // keeps growing.
    SetLogFolder(m_gameFolder);
    RemoveOldLog(ProgramLogPath());
    RemoveOldLog(AILogPath());

    SetLogLevel(1);

    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name, "%s %s startup",
                   ProgramFileName(), Edition().version);
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "_GameHomeDirectory is %s", m_gameFolder.c_str());
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "command line parameters: %s", m_startup.commandLine.c_str());
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, name,
                   "_loglevel is % d, _ai_loglevel is % d", _loglevel, _ai_loglevel);

    if (!playerFolderProblem.empty())
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, name,
                   "no game folder of the player's (%s); playing in %s", playerFolderProblem.c_str(),
                   m_gameFolder.c_str());

    if (!gameFound)
    {
        const std::string report = GameFolderCheck::NotFoundReport(GameFiles(startFolder), GameFiles(ownFolder));
        LogMessage(LOG_TO_PROGRAM, false, LOG_ERROR, ID_NOT_FOUND, __FILE__, __LINE__, name,
                   "the game's files are neither in %s nor in %s", startFolder.c_str(), ownFolder.c_str());
        MessageBoxX(report.c_str(), GameFolderCheck::kCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    m_3DAvailable = GameFiles(m_gameFolder).Exists("Map/3DSymbols100.bmp");

    SetGameIdentity();
    ParseCommandLine(m_startup.commandLine.c_str());
    // A file name the player typed stands for a file of the folder it was
    // typed in, also when the game is found in another; one that is not
    // there is looked for in the game folder, where the scenarios lie.
    if (m_gameFolder != startFolder && m_start.scenarioName.Length() > 0 &&
        fs::path(m_start.scenarioName.c_str()).is_relative())
        m_start.scenarioName = StartFileOf(m_start.scenarioName.c_str(), startFolder).c_str();

    const bool made = makeMainWindow && makeMainWindow(m_start);
    if (_loglevel > 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_TRACE, ID_EXITING, __FILE__, __LINE__, name, "exiting %s()",
                   name);
    return made;
}

void Application::SetGameIdentity()
{
    const EditionIdentity& edition = Edition();
    SetSideNames(edition.sideNames[0], edition.sideNames[1]);
    SetSpecialChargeNations(edition.chargeNations);
    SetSpecialChargeWord(edition.chargeWord);
    SetNationalitySideSwap(edition.alternativeSides);
    m_helpFile = edition.manual;
}

int Application::ExitInstance(int exitCode)
{
    if (m_start.campaign)
    {
        WaitCursor wait;
        if (m_campaign.battleResult != -1 || m_campaign.mailFlag != 0 || m_campaign.score != 0)
            ReturnToCampaign();
        else
            StartLauncher({});
    }
    return exitCode;
}

void Application::ReturnToCampaign()
{
    // A lost campaign character: an e-mail battle is reported as ready.
    if (m_campaign.battleResult == 5)
        m_campaign.mailFlag = m_campaign.mailFlag != 0 ? 2 : 0;
    std::vector<std::string> arguments{"-k", std::to_string(m_campaign.battleResult),
                                       std::to_string(m_campaign.mailFlag), std::to_string(m_campaign.score)};
    // The name as the command line gave it: one argument, blanks and all.
    if (m_start.scenarioName.Length() > 0)
        arguments.emplace_back(m_start.scenarioName.c_str());
    StartLauncher(arguments);
}

bool Application::StartLauncher(const std::vector<std::string>& arguments)
{
    static const char* const name = "Application::ReturnToCampaign";
    std::string error;
    const std::optional<fs::path> launcher = GameFiles(m_gameFolder).Resolve(LauncherName, &error);
    const std::string command =
        arguments.empty() ? std::string(LauncherName) : std::string(LauncherName) + " " + Joined(arguments);
    if (!launcher)
    {
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, name,
                   "the campaign launcher cannot be started: %s; it was to be run as: %s", error.c_str(),
                   command.c_str());
        return false;
    }
    if (!platform::startDetached(launcher->string(), arguments, m_gameFolder))
    {
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_OPEN_ERROR, __FILE__, __LINE__, name,
                   "the campaign launcher %s did not start; it was to be run as: %s",
                   launcher->string().c_str(), command.c_str());
        return false;
    }
    return true;
}

void Application::Problem(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_problems.emplace_back(text);
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_INFO, __FILE__, __LINE__,
               "Application::ParseCommandLine", "command line: %s", text);
}
