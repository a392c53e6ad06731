/*
 * Moves a dialog without changing its size, or centres it the default way when there is no owner
 * to measure.
 */
#include "DialogPlacement.h"

#include "window/Dialog.h"

void DialogPlacement::AtThreeQuarters(platform::Dialog& dialog)
{
    platform::Window* owner = dialog.owner();
    if (!owner)
    {
        dialog.centerOnOwner();
        return;
    }
    const platform::Rect around = owner->windowRect();
    const platform::Rect own = dialog.windowRect();
    // An owner at left 100 and 800 wide gives cx = 700, so a dialog 200 wide runs from 600 to 800.
    const int cx = around.left + around.width() * 3 / 4;
    const int cy = around.top + around.height() * 3 / 4;
    // Right and bottom are left and top plus the full size, so an odd width loses nothing to the
    // halving.
    dialog.moveWindow(platform::Rect{cx - own.width() / 2, cy - own.height() / 2,
                                     cx - own.width() / 2 + own.width(),
                                     cy - own.height() / 2 + own.height()});
}
