#pragma once

#include "FileMenu.h"

#include "String.h"

#include <csignal>
#include <string>

// The main window the program starts: the topmost layer of the frame. It
// joins the map's mouse events to the command layers, carries the Help menu
// and the About box, and takes the start values the command line gave.
class MainWindow : public FileMenu
{
public:
    // The start values of the command line; startFile, when given, is the
    // file to start with as it stands (else the start values name it).
    explicit MainWindow(const StartValues& start, const char* startFile = nullptr);
    ~MainWindow() override;

    // --- Start-up (MainWindow.cpp) --------------------------------------------------

    // Reads the start file into the engine as it stands, both sides manual,
    // without asking anything and without the steps after a read: for a
    // window made without its start-up. False, with the reason in
    // StartError, when it cannot be read: the engine then keeps what it had.
    bool ReadStartBattle();
    const std::string& StartError() const { return m_startError; }

    // Closes the window as its close button does once the flag is set (the
    // program's termination signals set it), without asking about unsaved
    // changes and cancelling any dialog that is open; looked at every 100 ms.
    void WatchForStopRequest(const volatile std::sig_atomic_t* flag);
    static constexpr int kStopTimer = 20;

    void OnTimer(int id) override;
    void OnDestroy() override;

    // --- The map's mouse events (MainWindowMap.cpp) -----------------------------------

    // The four callbacks the constructor hands to the map view, in its slot
    // order: left press, double click, right press, drag end.
    void OnMapLeftDown();
    void OnMapDoubleClick();
    void OnMapRightDown();
    void OnMapDragEnd();
    // Whether the hex holds an active unit of the other side than the
    // units of the hex next to it.
    bool IsAdjacentEnemy(HexPos from, HexPos to);

    // --- The Help menu and the window's own messages (MainWindowHelp.cpp) -------------

    bool OnCommand(unsigned id) override;
    // The Help commands are always available.
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;
    // After the layers below: the accelerator keys and the two icons.
    int OnCreate() override;
    // While another program is active the map does not scroll at the
    // screen's edges.
    void OnActivateApp(bool active) override;

    // The Help menu's commands.
    static constexpr unsigned kFirstHelpCommand = 1401;
    static constexpr unsigned kLastHelpCommand = 1408;
    // The window's resources.
    static constexpr const char* kAcceleratorTable = "ProgramAccel";
    static constexpr const char* kBigIcon = "resources/ProgramIcon_lg.bmp";
    static constexpr const char* kSmallIcon = "resources/ProgramIcon_sm.bmp";
    // The program's icon in the desktop theme's sizes, as it is installed.
    static constexpr const char* kIconPictures[] = {
        "icons/hicolor/48x48/apps/torvale.png", "icons/hicolor/64x64/apps/torvale.png",
        "icons/hicolor/128x128/apps/torvale.png", "icons/hicolor/256x256/apps/torvale.png"};
    // The About box.
    static constexpr const char* kAboutCaption = "About Torvale";
    static std::string AboutText();
    // The document a Help command opens, or null for a command that opens a
    // dialog or the box.
    static const char* HelpDocument(unsigned id);

    void OnGeneralHelp();
    void OnParameterData();
    void OnWeaponData();
    void OnAbout();

private:
    // Gives the map view the four mouse callbacks.
    void InstallMapCallbacks();

    const volatile std::sig_atomic_t* m_stopFlag = nullptr;
    std::string m_startError;
};
