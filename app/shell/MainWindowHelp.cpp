/*
 * Serves the Help menu and the messages that concern the window as a whole: its creation and the
 * switch to or from another program. A Help command is first tried as a document to open, then as
 * a dialog or box, and other ids go down to FileMenu. The overrides for creation, activation and
 * command state call the FileMenu layer first and then add their own part.
 */
#include "MainWindow.h"

#include "Application.h"
#include "Control.h"
#include "EditionIdentity.h"
#include "Help.h"
#include "Logging.h"
#include "ParameterDialog.h"
#include "WeaponDialog.h"

#include "prompt/Prompts.h"

namespace
{
// The pictures' transparent colour: the resource bitmaps are keyed in magenta.
constexpr platform::ColorRef kIconKey = platform::RGB(255, 0, 255);

// Who made the program and where its players find it and its support.
constexpr const char* kNotice = "Copyright (C) The Torvale developers";
constexpr const char* kWebAddress = "https://torvale.example.org";
constexpr const char* kSupportAddress = "support@torvale.example.org";
} // namespace

// Gives four lines: title with version, notice, web address and support address. Title and version
// come from the edition, so they change with it and not here.
std::string MainWindow::AboutText()
{
    const EditionIdentity& edition = Edition();
    return std::string(edition.title) + ", Version " + edition.version + "\n" + kNotice + "\n" + kWebAddress +
           "\n" + kSupportAddress;
}

// OnCommand relies on the null for 1401, 1402, 1404 and 1408 to reach its own switch. An id given
// a document here would never get to its case there.
const char* MainWindow::HelpDocument(unsigned id)
{
    switch (id)
    {
    case 1403:
        return "notes.pdf";
    case 1405:
        return "user.pdf";
    case 1406:
        return "started.pdf";
    case 1407:
        return "changelog.pdf";
    default:
        return nullptr;
    }
}

bool MainWindow::OnCommand(unsigned id)
{
    if (const char* document = HelpDocument(id))
    {
        OpenHelp(this, document, nullptr);
        return true;
    }
    switch (id)
    {
    case 1401:
        OnGeneralHelp();
        return true;
    case 1402:
        OnParameterData();
        return true;
    case 1404:
        OnWeaponData();
        return true;
    case 1408:
        OnAbout();
        return true;
    default:
        return FileMenu::OnCommand(id);
    }
}

void MainWindow::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // The base layer runs first so that its answer for a Help id is overwritten; the other way
    // round it could undo the enabling.
    FileMenu::OnUpdateCommand(id, state);
    if (id >= kFirstHelpCommand && id <= kLastHelpCommand)
    {
        state.enabled = true;
        state.checked = false;
    }
}

int MainWindow::OnCreate()
{
    // -1 means that creation failed below; it is passed on before anything is loaded for the
    // window.
    if (FileMenu::OnCreate() == -1)
        return -1;
    // A missing or unreadable resource is logged; the window opens without it.
    loadAccelerators(kAcceleratorTable);
    loadIcon(IconSize::Big, kBigIcon, kIconKey);
    loadIcon(IconSize::Small, kSmallIcon, kIconKey);
    // The larger sizes, the pictures a desktop's menu shows for the program.
    for (const char* picture : kIconPictures)
        addIconPicture(picture);
    return 0;
}

void MainWindow::OnActivateApp(bool active)
{
    FileMenu::OnActivateApp(active);
    // The flag is inverted: the view is suspended while the program is inactive and resumes when
    // it becomes active again.
    View().SetSuspended(!active);
}

void MainWindow::OnGeneralHelp()
{
    // Without a current Application the edition's manual is opened instead.
    const Application* application = Application::Current();
    const char* manual = application ? application->HelpFilePath().c_str() : Edition().manual;
    OpenHelp(this, manual, nullptr);
}

void MainWindow::OnParameterData()
{
    UpdateWindow();
    // The dialog gets the engine's parameters at construction; nothing is copied back here after
    // doModal.
    ParameterDialog dialog(this, Engine().Params());
    dialog.doModal();
}

void MainWindow::OnWeaponData()
{
    UpdateWindow();
    WeaponDialog dialog(this, Engine().Order(), screenRect().width());
    dialog.doModal();
}

void MainWindow::OnAbout()
{
    platform::messageBox(AboutText(), kAboutCaption, MB_OK, this);
}
