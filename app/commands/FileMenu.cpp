#include "FileMenu.h"

FileMenu::FileMenu() = default;

FileMenu::~FileMenu() = default;
