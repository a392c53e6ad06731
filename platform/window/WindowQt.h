#pragma once

// Inside the platform layer only: the Qt widget behind a Window, for the
// platform's own frame windows and dialogs.

#include "window/Window.h"

class QWidget;

namespace platform
{

QWidget* widgetOf(const Window& window);
// Creates the window as a child of a Qt widget (a frame's central area, a
// dialog's page).
bool createInWidget(Window& window, QWidget* parent, const Rect& rect, unsigned style, unsigned exStyle = 0);
// The Window a widget belongs to, or null.
Window* windowOf(QWidget* widget);
// Resizes the widget; a window of a fixed size stays fixed, at the new size.
void resizeKeepingFixed(QWidget* widget, int width, int height);

} // namespace platform
