#pragma once

#include "gdi/Types.h"

namespace platform
{

class Dialog;

// A control of a dialog, found by its id among the controls of the dialog's
// template. The handle holds only the dialog and the id: it may be made
// before the window exists, and while the dialog has no such control its
// calls do nothing and its queries answer empty values.
//
// The calls that act "as the player" (click, choose, type, ...) also send
// the notification the dialog would get from the player's action; the
// others change the control silently, as the program's own calls do.
class Control
{
public:
    Control() = default;
    Control(Dialog& dialog, int id) : m_dialog(&dialog), m_id(id) {}
    virtual ~Control() = default;

    void attach(Dialog& dialog, int id)
    {
        m_dialog = &dialog;
        m_id = id;
    }
    Dialog* dialog() const { return m_dialog; }
    int id() const { return m_id; }
    // Whether the dialog's window has this control now.
    bool exists() const;

    void show(bool visible = true);
    bool isVisible() const;
    void enable(bool enabled = true);
    bool isEnabled() const;
    void setFocus();
    // The control's rectangle in the dialog's client coordinates.
    Rect rect() const;

private:
    Dialog* m_dialog = nullptr;
    int m_id = 0;
};

} // namespace platform
