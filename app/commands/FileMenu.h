#pragma once

#include "DisplayMenu.h"

// The main-window layer of the File menu: start-up, New, Open, Save, the file
// selection and reading and writing by mode.
class FileMenu : public DisplayMenu
{
public:
    FileMenu();
    ~FileMenu() override;
};
