#pragma once

// Shows the wait cursor for a scope: the constructor shows it, Restore (or
// the destructor) puts the previous cursor back, once.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Restore();
    bool IsShown() const { return m_shown; }

private:
    bool m_shown = false;
};
