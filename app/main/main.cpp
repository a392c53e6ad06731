// The program: the application starts up (its command line, settings key,
// game folder and logs) and opens the main window, which starts the battle
// the command line names (a path as given, taken in the folder the program
// was started in), or offers the file selection. At exit a campaign
// battle goes back to the campaign launcher.
#include "Application.h"
#include "EditionIdentity.h"
#include "Logging.h"
#include "MainWindow.h"
#include "prompt/Prompts.h"
#include "window/Application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int)
{
    g_stopRequested = 1;
}

// Whether a window system is there to show the window on.
bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

// Makes the main window. A problem of the command line is a warning: the
// window opens all the same, and a start file it cannot open is refused
// there with its box. False, with the reason on standard error, only when
// there is no display or the window cannot be made.
bool MakeMainWindow(const Application& application, const StartValues& start, bool display,
                    std::unique_ptr<MainWindow>& window)
{
    const char* program = ProgramFileName();
    for (const std::string& problem : application.CommandLineProblems())
        std::fprintf(stderr, "%s: warning: %s\n", program, problem.c_str());
    if (!display)
    {
        std::fprintf(stderr, "%s: no display to show the game window on\n", program);
        return false;
    }
    window = std::make_unique<MainWindow>(start);
    if (!window->CreateMainWindow(Edition().title))
    {
        std::fprintf(stderr, "%s: the game window cannot be made\n", program);
        window.reset();
        return false;
    }
    window->WatchForStopRequest(&g_stopRequested);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line belongs to the game: it is taken before anything else
    // and the window system sees none of it.
    Application application(Application::StartupOf(argc, argv));

    std::unique_ptr<platform::Application> windowSystem;
    int windowArgc = 1;
    char* windowArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    const bool display = HasDisplay() && windowArgv[0];
    if (display)
    {
        windowSystem = std::make_unique<platform::Application>(windowArgc, windowArgv);
        platform::installPrompts();
    }

    // A termination request closes the window as its close button does, so
    // that the settings are written.
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);

    std::unique_ptr<MainWindow> window;
    const bool started = application.InitInstance(
        [&](const StartValues& start) { return MakeMainWindow(application, start, display, window); });
    int code = started ? 0 : 1;
    if (started)
        code = windowSystem->exec();
    window.reset();
    return application.ExitInstance(code);
}
