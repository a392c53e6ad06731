#include "MainWindow.h"

bool MainWindow::OnCommand(unsigned id)
{
    return FileMenu::OnCommand(id);
}
