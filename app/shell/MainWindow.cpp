#include "MainWindow.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"

#include "system/Clock.h"
#include "window/Application.h"
#include "window/MessagePump.h"

#include <cstdint>
#include <fstream>

MainWindow::MainWindow(const StartValues& start, const char* startFile) : FileMenu(start, startFile)
{
    InstallMapCallbacks();
}

MainWindow::~MainWindow()
{
    if (m_stopFlag)
        platform::cutPausesShortWhen(nullptr);
}

bool MainWindow::ReadStartBattle()
{
    const std::string name = StartFile().c_str();
    std::string error;
    const auto path = GameFiles::Game().Resolve(name, &error);
    if (!path)
    {
        m_startError = "cannot open " + name + ": " + error;
        return false;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in)
    {
        m_startError = "cannot open " + name;
        return false;
    }
    String readError;
    const std::uint32_t rules = Engine().RuleFlags();
    const bool read = ReadIntoFreshEngine(
        Engine(),
        [&](Control& fresh) { return OpensAsBattle() ? fresh.ReadBattleFile(in) : fresh.StartScenario(in, rules); },
        &readError);
    if (!read)
    {
        m_startError = name + " cannot be read: " + readError.c_str();
        return false;
    }
    SetFileName(name.c_str());
    m_startError.clear();
    return true;
}

void MainWindow::WatchForStopRequest(const volatile std::sig_atomic_t* flag)
{
    m_stopFlag = flag;
    // A long action under way (the phase start's barrage, the opponent's
    // playback) stops waiting at once, so that the close comes soon.
    platform::cutPausesShortWhen(flag);
    if (m_stopFlag && isCreated())
        setTimer(kStopTimer, 100);
}

void MainWindow::OnTimer(int id)
{
    if (id == kStopTimer && m_stopFlag && *m_stopFlag)
    {
        // Nobody is there to answer a question about unsaved changes: the
        // window closes without it, and the log says what was left unsaved.
        if (IsModified())
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_INFO, __FILE__, __LINE__, "MainWindow::OnTimer",
                       "termination requested: the changes to the battle are not saved");
            XCWindow::SetModified(false);
        }
        // A dialog or question open on the way out is cancelled; the close
        // waits until the code that opened it has returned. The timer goes on
        // until the window is gone, for whatever that code asks next.
        // What still plays fades away while the window closes.
        SoundPlayer().BeginFadeOut();
        platform::cancelInnermostModalLoop();
        postClose();
        return;
    }
    FileMenu::OnTimer(id);
}

void MainWindow::OnDestroy()
{
    FileMenu::OnDestroy();
    // The program ends with its main window.
    if (platform::applicationExists())
        platform::Application::quit(0);
}
