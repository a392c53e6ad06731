// The look of each nationality: counter colours, field uniform, an invented flag.
#pragma once

#include "Models.h"

#include <QColor>

namespace artgen
{

struct NationLook
{
    QColor counter, counterDark, counterLight;
    Uniform uniform;
    QColor flag[3];
    int flagBands = 2;
    bool flagVertical = false;
    int emblem = 0;
};

NationLook nationLook(int nation);

} // namespace artgen
