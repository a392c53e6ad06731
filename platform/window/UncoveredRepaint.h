#pragma once

namespace platform
{

// Whenever one of the program's windows goes (a menu closes, a box or a
// dialog is answered, a banner ends), the program's other windows repaint at
// once what it covered, so that the part of the screen under it never keeps
// its picture while the program goes on with a long action. Without a
// window manager nothing else repaints that part until the message loop
// runs again. Installed once for the whole program; a second call does
// nothing.
void repaintUncoveredWindows();

} // namespace platform
