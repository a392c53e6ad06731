#include "window/InputSimulator.h"

#include "window/Window.h"
#include "window/WindowQt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace platform
{

namespace
{
Qt::KeyboardModifiers modifiersOf(unsigned flags)
{
    Qt::KeyboardModifiers m;
    if (flags & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (flags & MK_CONTROL)
        m |= Qt::ControlModifier;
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
    default:
        return Qt::Key_unknown;
    }
}
} // namespace

void simulateMouse(Window& window, MouseAction action, Point clientPoint, unsigned button, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    const QPointF local(clientPoint.x, clientPoint.y);
    const QPointF global = w->mapToGlobal(local);
    const Qt::MouseButton b = button == MK_RBUTTON ? Qt::RightButton
                              : button == MK_LBUTTON ? Qt::LeftButton
                              : button == MK_MBUTTON ? Qt::MiddleButton
                                                     : Qt::NoButton;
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
    QMouseEvent e(type, local, global, action == MouseAction::Move ? Qt::NoButton : b, held, modifiersOf(flags));
    QApplication::sendEvent(w, &e);
}

void simulateKey(Window& window, unsigned virtualKey, bool down, bool autoRepeat, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    QString text;
    const int key = qtKey(virtualKey, &text);
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiersOf(flags), text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

void simulateWheel(Window& window, int delta, Point clientPoint, unsigned flags)
{
    QWidget* w = widgetOf(window);
    if (!w)
        return;
    const QPointF local(clientPoint.x, clientPoint.y);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), buttonsOf(flags), modifiersOf(flags),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace platform
