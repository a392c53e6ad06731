#pragma once

// Inside the platform layer only: the installed font a logical font is
// drawn with.

#include "gdi/Font.h"

#include <QFont>

namespace platform
{

// Whether fonts can be used: a GUI application object exists.
bool fontsAvailable();
// DejaVu Sans at the size that gives the logical height, without
// anti-aliasing. Results are cached.
QFont resolveFont(const Font& font);

} // namespace platform
