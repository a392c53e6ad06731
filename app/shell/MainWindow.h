#pragma once

#include "FileMenu.h"

#include "String.h"

#include <csignal>
#include <string>

// The main window the program starts: the topmost layer of the frame. It
// takes the start values and opens the battle the command line names when
// the window first paints.
class MainWindow : public FileMenu
{
public:
    MainWindow(const StartValues& start, const char* startFile);
    ~MainWindow() override;

    // Reads the start battle (a scenario, or a saved battle when the start
    // values say so) from the game folder into the engine; false, with the
    // reason in StartError, when it cannot be read: the engine then keeps
    // what it had.
    bool ReadStartBattle();
    const std::string& StartError() const { return m_startError; }
    const String& StartFile() const { return m_startFile; }

    // After the window first painted: the battle read is shown.
    bool StartUp() override;

    // Closes the window as its close button does once the flag is set (the
    // program's termination signals set it); looked at every 100 ms.
    void WatchForStopRequest(const volatile std::sig_atomic_t* flag);
    static constexpr int kStopTimer = 20;

    void OnTimer(int id) override;
    void OnDestroy() override;

private:
    const volatile std::sig_atomic_t* m_stopFlag = nullptr;
    StartValues m_start;
    String m_startFile;
    std::string m_startError;
};
