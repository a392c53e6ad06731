#pragma once

#include <memory>

namespace platform
{

// The program's one application object: it must exist before any window,
// font or timer. The program makes it first thing in main.
class Application
{
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the message loop until quit; returns the exit code.
    int exec();
    static void quit(int exitCode = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// For tests and tools: makes the application object when none exists
// (offscreen when no platform was chosen). It lives to the end of the process.
void ensureApplication();
bool applicationExists();

// For tests: handles every waiting event and posted message now, including
// input.
void processEvents();
// For tests: handles every waiting event, then lets the loop fall idle once
// as the program's loop does when nothing is left (the frames' idle work,
// such as the toolbar's command states, runs then).
void processEventsUntilIdle();
// For tests: the window system's notice that the program became the active
// application (active) or that another program did, as every frame hears it.
void simulateApplicationActivation(bool active);

} // namespace platform
