#pragma once

// Inside the platform layer only: the Qt objects behind a frame's bars, for
// the input simulator.

#include "window/FrameWindow.h"

#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;

namespace platform
{

QMainWindow* frameWidgetOf(const FrameWindow& frame);
// The menu bar's actions of the command, in menu order.
QList<QAction*> menuActionsOf(const FrameWindow& frame, unsigned id);
// The popups that lead from the menu bar to the action, outermost first.
QList<QMenu*> menuPathOf(const FrameWindow& frame, QAction* action);
// The toolbar button of the command; null when it has none.
QToolButton* toolbarButtonOf(const FrameWindow& frame, unsigned id);

} // namespace platform
