/*
 * Drives a program's windows from code by building Qt events and handing them to the target widget
 * with QApplication::sendEvent, so the handlers have run by the time a call returns. Menus work
 * differently: their popups are shown and their actions activated directly, with no mouse events.
 * A call first looks up the widget behind the window, frame or command id and does nothing, or
 * reports false or an empty result, when there is none. No record of held buttons or keys is kept
 * between calls, so the caller passes them in the flags each time. The remaining functions read
 * back state or pixels from the same widgets.
 */
#include "window/InputSimulator.h"

#include "gdi/BitmapData.h"
#include "window/FrameWindow.h"
#include "window/FrameWindowQt.h"
#include "window/InputClock.h"
#include "window/Window.h"
#include "window/WindowQt.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace platform
{

namespace
{
// Button bits in the flags are ignored here and key bits are ignored by buttonsOf, so one flags
// word can go to both: MK_SHIFT | MK_LBUTTON gives ShiftModifier here and LeftButton there.
Qt::KeyboardModifiers modifiersOf(unsigned flags)
{
    Qt::KeyboardModifiers m;
    if (flags & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (flags & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (flags & MK_ALT)
        m |= Qt::AltModifier;
    if (flags & MK_KEYPAD)
        m |= Qt::KeypadModifier;
    return m;
}

Qt::MouseButtons buttonsOf(unsigned flags)
{
    Qt::MouseButtons b;
    if (flags & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (flags & MK_RBUTTON)
        b |= Qt::RightButton;
    if (flags & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

// Writes text only for keys that type a character and otherwise leaves it alone, so the caller
// must pass an empty string. Letters give lower-case text: 'C' is 2 past 'A', so it returns Key_A
// + 2, which is Key_C, with the text "c".
int qtKey(unsigned vk, QString* text)
{
    if (vk >= 'A' && vk <= 'Z')
    {
        *text = QString(QChar(static_cast<char16_t>(vk - 'A' + 'a')));
        return Qt::Key_A + static_cast<int>(vk - 'A');
    }
    if (vk >= '0' && vk <= '9')
    {
        *text = QString(QChar(static_cast<char16_t>(vk)));
        return Qt::Key_0 + static_cast<int>(vk - '0');
    }
    // The keypad digits share their Qt key with the top row: VK_NUMPAD0 + 7 gives Key_7 and "7".
    // Only the keypad modifier that keyModifiers adds tells the two apart.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    {
        *text = QString(QChar(static_cast<char16_t>('0' + vk - VK_NUMPAD0)));
        return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk)
    {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_SHIFT:
        return Qt::Key_Shift;
    case VK_CONTROL:
        return Qt::Key_Control;
    case VK_MENU:
        return Qt::Key_Alt;
    case VK_PAUSE:
        return Qt::Key_Pause;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        *text = QStringLiteral(" ");
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_ADD:
        *text = QStringLiteral("+");
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        *text = QStringLiteral("-");
        return Qt::Key_Minus;
    // A key without a mapping is still sent, as Key_unknown with no text.
    default:
        return Qt::Key_unknown;
    }
}
// The digits of the keypad imply the keypad modifier. VK_ADD and VK_SUBTRACT do not, and get it
// only when the flags hold MK_KEYPAD.
Qt::KeyboardModifiers keyModifiers(unsigned virtualKey, unsigned flags)
{
    Qt::KeyboardModifiers m = modifiersOf(flags);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        m |= Qt::KeypadModifier;
    return m;
}

// Sends one half of a key stroke. The handler runs inside this call and may destroy the widget, so
// a caller that goes on using it has to check that it still exists.
void sendKey(QWidget* w, unsigned virtualKey, bool down, bool autoRepeat, unsigned flags)
{
    QString text;
    const int key = qtKey(virtualKey, &text);
    // Keys with Ctrl or Alt carry no text, as from the keyboard.
    if (flags & (MK_CONTROL | MK_ALT))
        text.clear();
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, keyModifiers(virtualKey, flags), text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

// Presses and releases the left button at the widget's centre. The widget must survive its own
// press, since the release is sent to the same pointer.
void clickWidget(QWidget* w)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    // Qt's list of held buttons describes the state after the event: the press includes the left
    // button, the release below no longer does.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Opens the popups of the path, outermost first, as the pointer does.
bool openMenus(const QList<QMenu*>& path)
{
    // An empty path counts as failure, so after a true result the caller may use path.back().
    if (path.isEmpty())
        return false;
    // A popup that is already showing is left as it is. popup() returns at once, where exec()
    // would wait for the user's choice.
    for (QMenu* m : path)
        if (!m->isVisible())
            m->popup(QPoint(0, 0));
    return true;
}
} // namespace

void simulateMouse(Window& window, MouseAction action, Point clientPoint, unsigned button, unsigned flags)
{
    simulateMouseMadeAt(window, action, clientPoint, button, inputClockNow(), flags);
}

void simulateMouseMadeAt(Window& window, MouseAction action, Point clientPoint, unsigned button,
                         std::uint64_t madeAt, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    const QPointF local(clientPoint.x, clientPoint.y);
    const QPointF global = w->mapToGlobal(local);
    // The button is compared as a whole value, not bit by bit, so it must name exactly one button;
    // a combination gives NoButton.
    const Qt::MouseButton b = button == MK_RBUTTON ? Qt::RightButton
                              : button == MK_LBUTTON ? Qt::LeftButton
                              : button == MK_MBUTTON ? Qt::MiddleButton
                                                     : Qt::NoButton;
    // The flags give the buttons held besides this one, and the action then adds or removes its
    // own. A right press with MK_LBUTTON in the flags reports left and right held; a left release
    // with MK_LBUTTON reports none.
    Qt::MouseButtons held = buttonsOf(flags);
    QEvent::Type type = QEvent::MouseMove;
    switch (action)
    {
    case MouseAction::Press:
        type = QEvent::MouseButtonPress;
        held |= b;
        break;
    case MouseAction::Release:
        type = QEvent::MouseButtonRelease;
        held &= ~Qt::MouseButtons(b);
        break;
    case MouseAction::DoubleClick:
        type = QEvent::MouseButtonDblClick;
        held |= b;
        break;
    case MouseAction::Move:
        type = QEvent::MouseMove;
        break;
    }
    // A move has no button that caused it, so the button argument is left out. A drag must
    // therefore name its held button in the flags.
    QMouseEvent e(type, local, global, action == MouseAction::Move ? Qt::NoButton : b, held, modifiersOf(flags));
    // The stamp has to be set before sending, because the handler that reads it runs inside
    // sendEvent.
    e.setTimestamp(madeAt);
    QApplication::sendEvent(w, &e);
}

// The event goes to the window's own widget, whichever widget has the focus. A full key stroke
// takes two calls, the first with down true and the second with down false.
void simulateKey(Window& window, unsigned virtualKey, bool down, bool autoRepeat, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    sendKey(w, virtualKey, down, autoRepeat, flags);
}

void simulateWheel(Window& window, int delta, Point clientPoint, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    const QPointF local(clientPoint.x, clientPoint.y);
    // The delta is passed as the vertical angle, in Qt's unit where 120 is one notch of a common
    // wheel; the pixel delta stays empty.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), buttonsOf(flags), modifiersOf(flags),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace platform

namespace platform
{

// Finds the whole path before it opens anything, so a wrong name leaves the menus as they were.
// For "View/Shade" it looks for "View" in the menu bar, then for "Shade" among the entries of that
// menu.
bool simulateMenuOpen(FrameWindow& frame, const std::string& path)
{
    QMainWindow* widget = frameWidgetOf(frame);
    if (!widget || !widget->menuBar())
        return false;
    QList<QMenu*> menus;
    QList<QAction*> level = widget->menuBar()->actions();
    const QStringList names = QString::fromStdString(path).split(QLatin1Char('/'));
    for (const QString& name : names)
    {
        QMenu* found = nullptr;
        // Only entries that open a submenu can match. Qt writes a literal ampersand as "&&", so a
        // menu text "Load && Save" is found by the name "Load & Save".
        for (QAction* a : level)
            if (a->menu() && QString(a->text()).replace(QLatin1String("&&"), QLatin1String("&")) == name)
            {
                found = a->menu();
                break;
            }
        if (!found)
            return false;
        menus.push_back(found);
        level = found->actions();
    }
    return openMenus(menus);
}

// Leaves the popups open with the item highlighted; simulateMenuClose takes them down again.
bool simulateMenuHover(FrameWindow& frame, unsigned id)
{
    const QList<QAction*> actions = menuActionsOf(frame, id);
    if (actions.isEmpty())
        return false;
    const QList<QMenu*> path = menuPathOf(frame, actions.front());
    if (!openMenus(path))
        return false;
    path.back()->setActiveAction(actions.front());
    return true;
}

void simulateMenuClose(FrameWindow& frame)
{
    QMainWindow* widget = frameWidgetOf(frame);
    if (!widget || !widget->menuBar())
        return;
    // The innermost popups first, as the menu bar closes them.
    std::function<void(QMenu*)> close = [&](QMenu* m) {
        // The submenus are visited before the menu itself and even when it is hidden, so an open
        // popup below a hidden one is closed too.
        for (QAction* a : m->actions())
            if (a->menu())
                close(a->menu());
        if (m->isVisible())
            m->hide();
    };
    const QList<QAction*> top = widget->menuBar()->actions();
    for (QAction* a : top)
        if (a->menu())
            close(a->menu());
}

// True means the command has an item, not that it ran. The popups are opened before the enabled
// state is read, because opening them is what brings that state up to date. After a click on a
// greyed item they stay open until simulateMenuClose.
bool simulateMenuClick(FrameWindow& frame, unsigned id)
{
    const QList<QAction*> actions = menuActionsOf(frame, id);
    if (actions.isEmpty())
        return false;
    QPointer<QAction> action = actions.front();
    if (!openMenus(menuPathOf(frame, action)))
        return false;
    // A click on an item closes the menus, then the item acts; a greyed
    // item neither closes them nor acts.
    if (!action->isEnabled())
        return true;
    simulateMenuClose(frame);
    // Runs the command's handlers before returning, with the menus already hidden, so a dialog
    // opened by the command does not appear under a popup.
    action->activate(QAction::Trigger);
    return true;
}

bool simulateToolbarHover(FrameWindow& frame, unsigned id, bool enter)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    if (!button)
        return false;
    if (enter)
    {
        const QPointF local(button->width() / 2.0, button->height() / 2.0);
        QEnterEvent e(local, local, button->mapToGlobal(local));
        QApplication::sendEvent(button, &e);
    }
    else
    {
        // Leaving carries no position, so a plain event is enough.
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
    return true;
}

// True also for a greyed button: it is sent the click, but a disabled widget ignores mouse events.
bool simulateToolbarClick(FrameWindow& frame, unsigned id)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    if (!button)
        return false;
    clickWidget(button);
    return true;
}

bool simulateBarRightClick(FrameWindow& frame, FrameBar bar, int x)
{
    QMainWindow* widget = frameWidgetOf(frame);
    if (!widget)
        return false;
    QWidget* target = bar == FrameBar::MenuBar ? widget->menuWidget()
                                               : static_cast<QWidget*>(widget->findChild<QToolBar*>());
    if (!target || !target->isVisible())
        return false;
    // With a bar 800 pixels wide, x = -5 lands on 795 and x = -1 on the last column, 799.
    const QPoint onBar(x < 0 ? target->width() + x : x, target->height() / 2);
    // Qt hands input to the innermost child under the pointer; over an empty stretch of the bar
    // that is the bar itself.
    QWidget* under = target->childAt(onBar);
    if (!under)
        under = target;
    const QPoint local = under->mapFrom(target, onBar);
    const QPoint global = under->mapToGlobal(local);
    // A handler of the press may delete the widget. The guard then turns null and the context menu
    // request is left out.
    QPointer<QWidget> guard(under);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(under, &press);
    if (guard)
    {
        QContextMenuEvent request(QContextMenuEvent::Mouse, local, global, Qt::NoModifier);
        QApplication::sendEvent(under, &request);
    }
    // The release goes where the pointer is: to an open popup, else the bar.
    QWidget* releaseTo = QApplication::activePopupWidget();
    if (!releaseTo)
        releaseTo = guard.data();
    // With no popup open and the pressed widget gone, nobody is left to take the release.
    if (releaseTo)
    {
        // The popup has its own origin, so the point is worked out again from the screen position
        // and may lie outside the popup.
        const QPoint at = releaseTo->mapFromGlobal(global);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(releaseTo, &release);
    }
    return true;
}

bool popupMenuOpen()
{
    // Qt counts any widget of the popup type here, such as an open drop-down list.
    return QApplication::activePopupWidget() != nullptr;
}

std::string toolbarButtonTooltip(FrameWindow& frame, unsigned id)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    return button ? button->toolTip().toStdString() : std::string();
}

Bitmap toolbarButtonImage(FrameWindow& frame, unsigned id)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    if (!button)
        return {};
    const QSize size = button->iconSize();
    // The icon is asked for in its normal state, so the picture does not show whether the button
    // is greyed or pressed; toolbarButtonEnabled and toolbarButtonChecked tell that. The bitmap
    // takes its size from the picture received, which can differ from the size requested.
    const QImage image = button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
    Bitmap bitmap(image.width(), image.height());
    if (!bitmap.isNull())
        bitmap.data()->image = image;
    return bitmap;
}

Bitmap statusBarImage(FrameWindow& frame)
{
    QMainWindow* widget = frameWidgetOf(frame);
    if (!widget || !widget->statusBar())
        return {};
    // grab() draws the bar and its child widgets afresh into a picture, so other windows covering
    // the bar do not matter, unlike in shownPixels.
    const QImage image = widget->statusBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Bitmap bitmap(image.width(), image.height());
    if (!bitmap.isNull())
        bitmap.data()->image = image;
    return bitmap;
}

Bitmap shownPixels(Window& window)
{
    QWidget* widget = widgetOf(window);
    if (!widget || !widget->isVisible())
        return {};
    QWidget* top = widget->window();
    QScreen* screen = top->screen();
    // The native window exists only once Qt has created it, and its id is needed for the grab.
    if (!screen || !top->windowHandle())
        return {};
    const Rect client = window.clientRect();
    // The grab is made from the top-level window, so the client corner is converted to its
    // coordinates: a widget placed at (10, 30) in it, with its client area at (0, 0), is read from
    // (10, 30).
    const QPoint at = widget->mapTo(top, QPoint(client.left, client.top));
    const QImage image = screen->grabWindow(top->windowHandle()->winId(), at.x(), at.y(), client.width(),
                                            client.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // A failed grab gives an empty image, and a display scaled by 2 gives 600x400 for a 300x200
    // client area. Either is refused, so that a returned picture matches the client area pixel for
    // pixel.
    if (image.size() != QSize(client.width(), client.height()))
        return {};
    Bitmap bitmap(image.width(), image.height());
    if (!bitmap.isNull())
        bitmap.data()->image = image;
    return bitmap;
}

// False for a command without a button as well, so a test that expects a greyed button should also
// make sure the button exists.
bool toolbarButtonEnabled(FrameWindow& frame, unsigned id)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    return button && button->isEnabled();
}

bool toolbarButtonChecked(FrameWindow& frame, unsigned id)
{
    QToolButton* button = toolbarButtonOf(frame, id);
    return button && button->isChecked();
}

// Reads the item as it stands, without opening its popup first as simulateMenuClick does. False
// also when the command has no item.
bool menuItemEnabled(FrameWindow& frame, unsigned id)
{
    const QList<QAction*> actions = menuActionsOf(frame, id);
    return !actions.isEmpty() && actions.front()->isEnabled();
}

bool menuItemChecked(FrameWindow& frame, unsigned id)
{
    const QList<QAction*> actions = menuActionsOf(frame, id);
    return !actions.isEmpty() && actions.front()->isChecked();
}

struct SimulatedTextField::Impl
{
    // Turns null by itself when the parent window deletes the line edit, which is how the methods
    // below notice that the field is gone.
    QPointer<QLineEdit> edit;
};

// Without a widget behind the parent no line edit is made, and the other methods then do nothing
// or return false or an empty text.
SimulatedTextField::SimulatedTextField(Window& parent, const Rect& rect) : d(std::make_unique<Impl>())
{
    if (QWidget* host = widgetOf(parent))
    {
        d->edit = new QLineEdit(host);
        // An empty rectangle still gives a field of 1x1 pixel.
        d->edit->setGeometry(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
        d->edit->show();
    }
}

// The line edit has two possible owners, this object and its parent widget. If the parent went
// first the pointer is null, and deleting null does nothing.
SimulatedTextField::~SimulatedTextField() { delete d->edit.data(); }

void SimulatedTextField::focus()
{
    // Qt grants the focus only while the field's window is active, so check hasFocus afterwards.
    if (d->edit)
        d->edit->setFocus(Qt::OtherFocusReason);
}

bool SimulatedTextField::hasFocus() const { return d->edit && QApplication::focusWidget() == d->edit.data(); }

// The keys go straight to the line edit, whether or not it has the focus.
void SimulatedTextField::type(unsigned virtualKey, unsigned flags)
{
    if (!d->edit)
        return;
    sendKey(d->edit, virtualKey, true, false, flags);
    // Handling the press may have removed the field, so it is checked again before the release.
    if (d->edit)
        sendKey(d->edit, virtualKey, false, false, flags);
}

std::string SimulatedTextField::text() const { return d->edit ? d->edit->text().toStdString() : std::string(); }

} // namespace platform
