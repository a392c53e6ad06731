/*
 * Pushes an override cursor and pops it once, at Restore or at destruction, whichever comes first.
 */
#include "WaitCursor.h"

#include "window/CursorShape.h"

WaitCursor::WaitCursor()
{
    platform::pushOverrideCursor(platform::CursorShape::wait());
    m_shown = true;
}

WaitCursor::~WaitCursor() { Restore(); }

void WaitCursor::Restore()
{
    if (!m_shown)
        return;
    m_shown = false;
    platform::popOverrideCursor();
}
