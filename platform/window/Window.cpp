/*
 * Runs a window with message-style handlers on top of a Qt widget: an inner widget receives the Qt
 * events, turns them into virtual keys, flags and points, and calls the window's handlers. Drawing
 * goes to an off-screen surface that the paint event copies to the screen; code can draw there
 * directly and present it, or mark areas and let OnPaint fill them. The widget and the window's
 * Impl point at each other, and the link is cut before the window deletes its widget. Posted
 * messages come in through a locked mailbox that handles share.
 */
#include "window/Window.h"

#include "gdi/DcState.h"
#include "gdi/RegionImpl.h"
#include "system/Clock.h"
#include "system/Screen.h"
#include "window/CursorQt.h"
#include "window/InputClock.h"
#include "window/WindowQt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform
{

namespace detail
{
// Shared by a window and its handles, so it lives on after the window for as long as a handle is
// kept. The mutex guards receiver, which is null while there is no widget to post to.
struct Mailbox
{
    std::mutex mutex;
    QObject* receiver = nullptr;
};
} // namespace detail

namespace
{
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent
{
public:
    PostedMessageEvent(unsigned id, WParam w, LParam l) : QEvent(kPostedMessage), id(id), w(w), l(l) {}
    unsigned id;
    WParam w;
    LParam l;
};

// Letters and digits map by offset: Qt::Key_C is two past Key_A and gives 'C'. A key without a
// counterpart gives 0, and the caller then sends no key message. Keypad digits come out as plain
// digits here; the caller replaces them.
unsigned virtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<unsigned>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<unsigned>(qtKey - Qt::Key_F1);
    switch (qtKey)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

// The held buttons and modifiers, joined as bits. On a release Qt has already taken the released
// button out of buttons(), so letting go of the left button alone gives no MK_LBUTTON.
unsigned mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// Rounds down, not towards zero: x = -0.5, just outside the left edge, becomes -1, where a plain
// cast would give 0 and place it inside.
Point pointOf(const QPointF& p) { return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))}; }
} // namespace

class WindowWidget;

// What the window keeps across its widget's life. Scroll ranges and positions are held here and
// not just in the bars, so they can be set before the widget exists and survive destroy until the
// next creation.
struct Window::Impl
{
    Window* self = nullptr;
    QPointer<WindowWidget> widget;
    std::shared_ptr<detail::Mailbox> mailbox = std::make_shared<detail::Mailbox>();
    Window* parent = nullptr;
    Bitmap front;
    QRegion invalid; // marked for painting by Invalidate, not yet painted
    bool presenting = false;
    bool passOn = false;
    std::map<int, std::unique_ptr<Timer>> timers;
    struct Bar
    {
        int minimum = 0;
        int maximum = 0;
        int position = 0;
        bool wanted = false; // created with the style
        bool shown = false;
        QScrollBar* bar = nullptr;
    } bars[2];
    CursorShape cursor = CursorShape::arrow();

    void layout();
    QRect clientQRect() const;
    void resizeFront();
};

class WindowWidget : public QWidget
{
public:
    // Mouse tracking brings moves without a pressed button. The two paint attributes stop Qt from
    // clearing the background, which would flicker before paintEvent copies the surface over it.
    // The widget keeps its own share of the mailbox for use after the owner is cut off.
    WindowWidget(Window::Impl* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        std::lock_guard lock(m_owner->mailbox->mutex);
        m_owner->mailbox->receiver = this;
        m_mailbox = m_owner->mailbox;
    }
    ~WindowWidget() override { detachOwner(); }

    // Handles can no longer post here and the event handlers do nothing from now on, so events Qt
    // sends during deletion do not reach the window. The comparison with this keeps a late call
    // from clearing the entry of a newer widget.
    void detachOwner()
    {
        if (m_mailbox)
        {
            std::lock_guard lock(m_mailbox->mutex);
            if (m_mailbox->receiver == this)
                m_mailbox->receiver = nullptr;
        }
        m_owner = nullptr;
    }
    Window::Impl* owner() const { return m_owner; }

protected:
    bool event(QEvent* e) override
    {
        // Runs on the widget's thread, whichever thread posted. The message counts as handled even
        // when the window has already detached.
        if (e->type() == kPostedMessage)
        {
            auto* m = static_cast<PostedMessageEvent*>(e);
            if (m_owner)
                m_owner->self->OnMessage(m->id, m->w, m->l);
            return true;
        }
        return QWidget::event(e);
    }

    // The window draws into the surface, clipped to what needs drawing, and then the whole
    // requested area is copied. Presenting 100x100 with a marked 10x10 corner makes OnPaint draw
    // just the corner, yet all 100x100 are copied; an ordinary paint draws the full area.
    void paintEvent(QPaintEvent* e) override
    {
        if (!m_owner)
            return;
        Window::Impl& o = *m_owner;
        const QRegion area = e->region().intersected(o.clientQRect());
        if (area.isEmpty() || o.front.isNull())
            return;
        // A present shows the surface as it is; other paints (and the part of
        // a present that was marked) let the window draw first.
        const QRegion toDraw = o.presenting ? area.intersected(o.invalid) : area;
        // Taken out before OnPaint runs, so that an area the handler invalidates while drawing
        // stays marked for the next paint.
        o.invalid -= area;
        if (!toDraw.isEmpty())
        {
            DeviceContext dc = DeviceContext::forBitmap(o.front);
            Region clip;
            clip.impl().region = toDraw;
            dc.selectClipRegion(&clip);
            Window* self = o.self;
            // OnPaint may destroy the window, which deletes this widget; guard is then null and no
            // member may be touched.
            QPointer<WindowWidget> guard(this);
            self->OnPaint(dc);
            if (!guard || !m_owner)
                return;
        }
        QPainter painter(this);
        const QImage& image = o.front.data()->image;
        for (const QRect& r : area)
            painter.drawImage(r.topLeft(), image, r);
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (!m_owner)
            return;
        // The bars and the surface follow the new size first, so that a window measuring or
        // drawing from OnSize finds both up to date.
        m_owner->layout();
        m_owner->resizeFront();
        const QRect c = m_owner->clientQRect();
        m_owner->self->OnSize(SIZE_RESTORED, c.width(), c.height());
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        setMessageTime(e->timestamp());
        const unsigned f = mouseFlags(e->buttons(), e->modifiers());
        if (e->button() == Qt::LeftButton)
            m_owner->self->OnLButtonDown(f, pointOf(e->position()));
        else if (e->button() == Qt::RightButton)
            m_owner->self->OnRButtonDown(f, pointOf(e->position()));
    }

    // A double click arrives as press, release, double click, release: the
    // double click is not a second press.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        setMessageTime(e->timestamp());
        const unsigned f = mouseFlags(e->buttons(), e->modifiers());
        if (e->button() == Qt::LeftButton)
            m_owner->self->OnLButtonDblClk(f, pointOf(e->position()));
        else if (e->button() == Qt::RightButton)
            m_owner->self->OnRButtonDblClk(f, pointOf(e->position()));
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        setMessageTime(e->timestamp());
        const unsigned f = mouseFlags(e->buttons(), e->modifiers());
        if (e->button() == Qt::LeftButton)
            m_owner->self->OnLButtonUp(f, pointOf(e->position()));
        else if (e->button() == Qt::RightButton)
            m_owner->self->OnRButtonUp(f, pointOf(e->position()));
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        m_owner->self->OnMouseMove(mouseFlags(e->buttons(), e->modifiers()), pointOf(e->position()));
    }

    void wheelEvent(QWheelEvent* e) override
    {
        if (!m_owner)
        {
            e->ignore();
            return;
        }
        // The point handed to OnMouseWheel is in screen coordinates, unlike the other mouse
        // handlers, which get client ones.
        m_owner->passOn = false;
        m_owner->self->OnMouseWheel(mouseFlags(e->buttons(), e->modifiers()), e->angleDelta().y(),
                                    pointOf(e->globalPosition()));
        // Handed on explicitly: Qt propagates only the wheel events that come
        // from the window system.
        if (m_owner && m_owner->passOn && parentWidget())
        {
            QWidget* parent = parentWidget();
            const QPointF local = mapTo(parent, e->position().toPoint());
            QWheelEvent forwarded(local, e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                                  e->modifiers(), e->phase(), e->inverted(), e->source());
            QApplication::sendEvent(parent, &forwarded);
        }
        // Accepted whether or not it was handed on, so that Qt does not give the same event to the
        // parent a second time.
        e->accept();
    }

    void keyPressEvent(QKeyEvent* e) override { key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }

    void focusInEvent(QFocusEvent*) override
    {
        if (m_owner)
            m_owner->self->OnSetFocus();
    }
    void focusOutEvent(QFocusEvent*) override
    {
        if (m_owner)
            m_owner->self->OnKillFocus();
    }

private:
    // One press can become both a key message and a character. The event goes on to the parent if
    // every handler that ran passed it on, and also when none ran, as for an unknown key without
    // text.
    void key(QKeyEvent* e, bool down)
    {
        if (!m_owner)
        {
            e->ignore();
            return;
        }
        unsigned vk = virtualKey(e->key());
        // The keypad's digits are keys of their own.
        if ((e->modifiers() & Qt::KeypadModifier) && e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
            vk = VK_NUMPAD0 + static_cast<unsigned>(e->key() - Qt::Key_0);
        bool passOn = true;
        QPointer<WindowWidget> guard(this);
        if (vk != 0)
        {
            m_owner->passOn = false;
            // A held key repeats with 0x4000, and letting it go gives 0x8000.
            const unsigned flags = (e->isAutoRepeat() ? 0x4000u : 0u) | (down ? 0u : 0x8000u);
            if (down)
                m_owner->self->OnKeyDown(vk, 1, flags);
            else
                m_owner->self->OnKeyUp(vk, 1, flags);
            if (!guard || !m_owner)
                return;
            passOn = m_owner->passOn;
        }
        const QString text = e->text();
        // A single printable UTF-16 unit makes a character message. Control characters such as the
        // "\r" of Enter, the 0x7F code and longer texts are left out.
        if (down && text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F && m_owner)
        {
            m_owner->passOn = false;
            m_owner->self->OnChar(text[0].unicode(), 1, 0);
            if (!guard || !m_owner)
                return;
            passOn = passOn && m_owner->passOn;
        }
        if (passOn)
            e->ignore();
        else
            e->accept();
    }

    Window::Impl* m_owner;
    std::shared_ptr<detail::Mailbox> m_mailbox;
};

// ----- Impl -----

QRect Window::Impl::clientQRect() const
{
    if (!widget)
        return QRect();
    // Measured with the bars' size hints, not their geometry, so the result is right before layout
    // has placed them. A 300x200 widget with a shown vertical bar 16 wide leaves 284x200; a widget
    // smaller than its bars gives 0, not a negative size.
    int w = widget->width(), h = widget->height();
    if (bars[SB_VERT].shown && bars[SB_VERT].bar)
        w -= bars[SB_VERT].bar->sizeHint().width();
    if (bars[SB_HORZ].shown && bars[SB_HORZ].bar)
        h -= bars[SB_HORZ].bar->sizeHint().height();
    return QRect(0, 0, std::max(w, 0), std::max(h, 0));
}

void Window::Impl::layout()
{
    if (!widget)
        return;
    const QRect c = clientQRect();
    if (QScrollBar* v = bars[SB_VERT].bar)
    {
        v->setVisible(bars[SB_VERT].shown);
        v->setGeometry(c.width(), 0, widget->width() - c.width(), c.height());
    }
    if (QScrollBar* hb = bars[SB_HORZ].bar)
    {
        hb->setVisible(bars[SB_HORZ].shown);
        hb->setGeometry(0, c.height(), c.width(), widget->height() - c.height());
    }
}

void Window::Impl::resizeFront()
{
    const QRect c = clientQRect();
    if (c.isEmpty())
        return;
    if (!front.isNull() && front.width() == c.width() && front.height() == c.height())
        return;
    Bitmap next(c.width(), c.height());
    next.fill(RGB(255, 255, 255));
    // The old picture stays at the top left and new space is white until it is drawn. Growing from
    // 100x50 to 120x50 leaves a white strip 20 wide, but the whole area is marked below.
    if (!front.isNull())
    {
        DeviceContext dc = DeviceContext::forBitmap(next);
        DeviceContext old = DeviceContext::forBitmap(front);
        dc.bitBlt(0, 0, front.width(), front.height(), &old, 0, 0, SRCCOPY);
    }
    front = next;
    invalid = QRegion(c);
}

// ----- WindowHandle -----

WindowHandle::WindowHandle() = default;
WindowHandle::~WindowHandle() = default;
WindowHandle::WindowHandle(const WindowHandle&) = default;
WindowHandle& WindowHandle::operator=(const WindowHandle&) = default;
WindowHandle::WindowHandle(std::shared_ptr<detail::Mailbox> box) : m_box(std::move(box)) {}

// False means the window has no widget now. True says that the message was queued, not that
// OnMessage will run: a widget deleted before delivery takes its pending events with it. Qt owns
// the event once it is posted.
bool WindowHandle::post(unsigned id, WParam w, LParam l) const
{
    if (!m_box)
        return false;
    std::lock_guard lock(m_box->mutex);
    if (!m_box->receiver)
        return false;
    // The receiver cannot be destroyed while the lock is held: its
    // destructor takes the lock first.
    QCoreApplication::postEvent(m_box->receiver, new PostedMessageEvent(id, w, l));
    return true;
}

bool WindowHandle::isAlive() const
{
    if (!m_box)
        return false;
    std::lock_guard lock(m_box->mutex);
    return m_box->receiver != nullptr;
}

// ----- Window -----

Window::Window() : d(std::make_unique<Impl>()) { d->self = this; }

// OnDestroy is not called from here; that is left to destroy. The widget is detached first so that
// events during its deletion find no owner, and the timers go because their callbacks hold this.
Window::~Window()
{
    if (d->widget)
        d->widget->detachOwner();
    d->timers.clear();
    delete d->widget.data();
}

bool Window::create(Window* parent, const Rect& rect, unsigned style, unsigned exStyle)
{
    QWidget* parentWidget = nullptr;
    if (parent)
    {
        parentWidget = parent->d->widget.data();
        if (!parentWidget)
            return false;
    }
    if (!createInWidget(*this, parentWidget, rect, style, exStyle))
        return false;
    d->parent = parent;
    return true;
}

bool createInWidget(Window& window, QWidget* parent, const Rect& rect, unsigned style, unsigned /*exStyle*/)
{
    Window::Impl& d = window.impl();
    // A window has one widget at a time, and a widget needs a QApplication; a mere
    // QCoreApplication is not enough.
    if (d.widget || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto* w = new WindowWidget(&d, parent);
    d.widget = w;
    const bool wantH = (style & WS_HSCROLL) != 0, wantV = (style & WS_VSCROLL) != 0;
    for (int axis = 0; axis < 2; ++axis)
    {
        Window::Impl::Bar& b = d.bars[axis];
        b.wanted = axis == SB_HORZ ? wantH : wantV;
        b.shown = b.wanted;
        if (!b.wanted)
            continue;
        b.bar = new QScrollBar(axis == SB_HORZ ? Qt::Horizontal : Qt::Vertical, w);
        b.bar->setFocusPolicy(Qt::NoFocus);
        b.bar->setRange(b.minimum, b.maximum);
        b.bar->setValue(b.position);
        QScrollBar* bar = b.bar;
        Window* self = &window;
        // Qt signals the action after moving the slider position but before changing the value, so
        // pos is where the user wants to go. From position 10 with a step of 1, line down reports
        // 11; if the handler leaves the position alone, the slider returns to 10.
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [self, bar, axis](int action) {
            int code = -1;
            switch (action)
            {
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBTRACK;
                break;
            default:
                return;
            }
            const int pos = bar->sliderPosition();
            QPointer<QScrollBar> guard(bar);
            if (axis == SB_HORZ)
                self->OnHScroll(code, pos);
            else
                self->OnVScroll(code, pos);
            // The window decides the position, as its handler set it.
            if (guard)
                bar->setSliderPosition(self->getScrollPos(axis));
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, bar, [self, bar, axis] {
            const int pos = bar->sliderPosition();
            QPointer<QScrollBar> guard(bar);
            if (axis == SB_HORZ)
            {
                self->OnHScroll(SB_THUMBPOSITION, pos);
                if (guard)
                    self->OnHScroll(SB_ENDSCROLL, 0);
            }
            else
            {
                self->OnVScroll(SB_THUMBPOSITION, pos);
                if (guard)
                    self->OnVScroll(SB_ENDSCROLL, 0);
            }
            if (guard)
                bar->setSliderPosition(self->getScrollPos(axis));
        });
    }
    w->setGeometry(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
    // Qt delays the resize event of a hidden widget until it is shown, so bars and surface are set
    // up by hand here; OnCreate can then already measure and draw.
    d.layout();
    d.resizeFront();
    // A handler that returns -1 refuses the creation, and OnDestroy still runs through destroy.
    // OnCreate may also have destroyed the window itself, hence the checks of the widget below.
    if (window.OnCreate() == -1)
    {
        window.destroy();
        return false;
    }
    if ((style & WS_VISIBLE) && d.widget)
        d.widget->show();
    return d.widget != nullptr;
}

QWidget* widgetOf(const Window& window) { return window.impl().widget.data(); }

// Null for a widget of another class and for one already detached. The cast is dynamic_cast
// because WindowWidget has no Q_OBJECT, which qobject_cast needs.
Window* windowOf(QWidget* widget)
{
    auto* w = dynamic_cast<WindowWidget*>(widget);
    return w && w->owner() ? w->owner()->self : nullptr;
}

bool Window::isCreated() const { return d->widget != nullptr; }

// OnDestroy runs while the widget still exists; the widget is tested again afterwards since the
// handler may have deleted it. The mailbox stays, so the window can be created again and old
// handles then reach the new widget.
void Window::destroy()
{
    if (!d->widget)
        return;
    OnDestroy();
    d->timers.clear();
    if (d->widget)
    {
        d->widget->detachOwner();
        delete d->widget.data();
    }
    d->front = Bitmap();
    d->invalid = QRegion();
    for (auto& b : d->bars)
        b.bar = nullptr;
}

Window* Window::parent() const { return d->parent; }

void Window::setText(const std::string& text)
{
    if (d->widget)
        d->widget->setWindowTitle(QString::fromUtf8(text.c_str()));
}

std::string Window::text() const
{
    return d->widget ? d->widget->windowTitle().toStdString() : std::string();
}

void Window::show(bool visible)
{
    if (d->widget)
        d->widget->setVisible(visible);
}

bool Window::isVisible() const { return d->widget && d->widget->isVisible(); }

// A minimised window still counts as visible for Qt, so the state of the top-level window is asked
// too.
bool Window::isOnScreen() const
{
    return d->widget && d->widget->isVisible() && !d->widget->window()->isMinimized();
}

void resizeKeepingFixed(QWidget* widget, int width, int height)
{
    // A window of a fixed size (a box the player cannot resize) stays fixed
    // at the size the program gives it.
    if (widget->isWindow() && widget->minimumSize() == widget->maximumSize())
        widget->setFixedSize(width, height);
    else
        widget->resize(width, height);
}

void Window::moveWindow(const Rect& rect)
{
    if (!d->widget)
        return;
    const int width = std::max(rect.width(), 1), height = std::max(rect.height(), 1);
    // A fixed size has to be changed first: setGeometry keeps within the minimum and maximum, so a
    // box fixed at 300x200 would otherwise not become 400x250.
    resizeKeepingFixed(d->widget, width, height);
    d->widget->setGeometry(rect.left, rect.top, width, height);
}

// Relative to the parent widget for a child, to the screen for a top-level window, whose frame is
// not included.
Rect Window::windowRect() const
{
    if (!d->widget)
        return {};
    return fromQRect(d->widget->geometry());
}

Rect Window::clientRect() const { return fromQRect(d->clientQRect()); }

Point Window::clientToScreen(Point p) const
{
    if (!d->widget)
        return p;
    const QPoint g = d->widget->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

Point Window::screenToClient(Point p) const
{
    if (!d->widget)
        return p;
    const QPoint l = d->widget->mapFromGlobal(QPoint(p.x, p.y));
    return {l.x(), l.y()};
}

Rect Window::screenRect() const
{
    if (auto injected = injectedScreenRect())
        return *injected;
    if (d->widget && d->widget->screen())
        return fromQRect(d->widget->screen()->geometry());
    return platform::screenRect();
}

// Marks and queues; OnPaint runs from a later paint event, or at once through UpdateWindow. The
// mark is kept apart from Qt's own update region so that a present in between still has the area
// drawn.
void Window::Invalidate(bool)
{
    if (!d->widget)
        return;
    d->invalid = QRegion(d->clientQRect());
    d->widget->update(d->clientQRect());
}

void Window::InvalidateRect(const Rect& rect, bool)
{
    if (!d->widget)
        return;
    const QRect r = toQRect(rect).intersected(d->clientQRect());
    if (r.isEmpty())
        return;
    d->invalid += r;
    d->widget->update(r);
}

void Window::UpdateWindow()
{
    if (!d->widget || d->invalid.isEmpty())
        return;
    d->widget->repaint(d->invalid);
}

DeviceContext Window::clientDC()
{
    if (d->front.isNull())
        return DeviceContext();
    return DeviceContext::forBitmap(d->front);
}

void Window::present() { present(fromQRect(d->clientQRect())); }

// repaint runs paintEvent before it returns, so the flag covers this paint alone. A handler may
// destroy the window and its state with it, which guard detects before the flag is reset.
void Window::present(const Rect& rect)
{
    if (!d->widget)
        return;
    const QRect r = toQRect(rect).intersected(d->clientQRect());
    if (r.isEmpty())
        return;
    d->presenting = true;
    QPointer<WindowWidget> guard(d->widget);
    d->widget->repaint(r);
    if (guard)
        d->presenting = false;
}

void Window::present(const std::vector<Rect>& rects)
{
    if (!d->widget)
        return;
    const QRect client = d->clientQRect();
    // Joined pairwise, so that many rectangles cost n log n, not n squared.
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const Rect& rect : rects)
    {
        const QRect r = toQRect(rect).intersected(client);
        if (!r.isEmpty())
            parts.emplace_back(r);
    }
    if (parts.empty())
        return;
    // Five regions become three, then two, then one; an odd last one is carried over. Joining in
    // place works because the write index never passes the read index.
    while (parts.size() > 1)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts.size(); i += 2)
            parts[kept++] = i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : parts[i];
        parts.resize(kept);
    }
    const QRegion area = parts.front();
    d->presenting = true;
    QPointer<WindowWidget> guard(d->widget);
    d->widget->repaint(area);
    if (guard)
        d->presenting = false;
}

Bitmap Window::frontSurface() const { return d->front; }

// Moves the pixels in the surface and marks what came free: a 100x80 client scrolled by dy = -10
// has its bottom strip, y 70 to 79, marked. A present before the queued paint then has OnPaint
// draw the marked parts alone.
void Window::scrollWindow(int dx, int dy)
{
    if (d->front.isNull() || (dx == 0 && dy == 0))
        return;
    DeviceContext dc = DeviceContext::forBitmap(d->front);
    const QRect c = d->clientQRect();
    dc.scrollPixels(dx, dy, fromQRect(c));
    QRegion exposed(c);
    exposed -= c.translated(dx, dy);
    d->invalid += exposed;
    if (d->widget)
        d->widget->update(c);
}

// A maximum below the minimum is raised to it, so (10, 5) becomes 10 to 10; std::clamp needs this
// order. The current position is pulled into the new range. Signals are blocked so that a change
// by the program raises none from the bar.
void Window::setScrollRange(int bar, int minimum, int maximum, bool)
{
    for (int axis = 0; axis < 2; ++axis)
    {
        if (!(bar == axis || bar == SB_BOTH))
            continue;
        Impl::Bar& b = d->bars[axis];
        b.minimum = minimum;
        b.maximum = std::max(minimum, maximum);
        b.position = std::clamp(b.position, b.minimum, b.maximum);
        if (b.bar)
        {
            const QSignalBlocker block(b.bar);
            b.bar->setRange(b.minimum, b.maximum);
            b.bar->setValue(b.position);
        }
    }
}

void Window::getScrollRange(int bar, int* minimum, int* maximum) const
{
    const int axis = bar == SB_VERT ? SB_VERT : SB_HORZ;
    if (minimum)
        *minimum = d->bars[axis].minimum;
    if (maximum)
        *maximum = d->bars[axis].maximum;
}

// Returns the position before the change. With a range of 0 to 50, asking for 70 stores 50. A bar
// argument other than SB_VERT means the horizontal axis.
int Window::setScrollPos(int bar, int position, bool)
{
    const int axis = bar == SB_VERT ? SB_VERT : SB_HORZ;
    Impl::Bar& b = d->bars[axis];
    const int previous = b.position;
    b.position = std::clamp(position, b.minimum, b.maximum);
    if (b.bar)
    {
        const QSignalBlocker block(b.bar);
        b.bar->setValue(b.position);
    }
    return previous;
}

int Window::getScrollPos(int bar) const { return d->bars[bar == SB_VERT ? SB_VERT : SB_HORZ].position; }

// A hidden bar keeps its object for the next show. A bar takes space from the client area, so
// layout, surface and OnSize follow as in a resize, but not when the shown state stays the same.
void Window::showScrollBar(int bar, bool show)
{
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (!(bar == axis || bar == SB_BOTH))
            continue;
        Impl::Bar& b = d->bars[axis];
        if (!b.bar && show && d->widget)
        {
            // A bar the window was created without is made on first show.
            b.bar = new QScrollBar(axis == SB_HORZ ? Qt::Horizontal : Qt::Vertical, d->widget);
            b.bar->setFocusPolicy(Qt::NoFocus);
            b.bar->setRange(b.minimum, b.maximum);
            b.bar->setValue(b.position);
        }
        if (b.shown != show)
        {
            b.shown = show;
            changed = true;
        }
    }
    if (changed && d->widget)
    {
        d->layout();
        d->resizeFront();
        const QRect c = d->clientQRect();
        OnSize(SIZE_RESTORED, c.width(), c.height());
        d->widget->update();
    }
}

bool Window::isScrollBarShown(int bar) const { return d->bars[bar == SB_VERT ? SB_VERT : SB_HORZ].shown; }

void Window::setTimer(int id, int milliseconds)
{
    auto& timer = d->timers[id];
    if (!timer)
        timer = std::make_unique<Timer>([this, id] { OnTimer(id); });
    timer->start(milliseconds);
}

void Window::killTimer(int id)
{
    auto it = d->timers.find(id);
    // Stopped, not erased, so that OnTimer can kill the timer whose callback is running.
    if (it != d->timers.end())
        it->second->stop();
}

bool Window::isTimerRunning(int id) const
{
    auto it = d->timers.find(id);
    return it != d->timers.end() && it->second->isActive();
}

bool Window::post(unsigned id, WParam w, LParam l) { return handle().post(id, w, l); }

WindowHandle Window::handle() const { return WindowHandle(d->mailbox); }

void Window::setCapture()
{
    if (d->widget && d->widget->isVisible())
        d->widget->grabMouse();
}

void Window::releaseCapture()
{
    if (d->widget && QWidget::mouseGrabber() == d->widget)
        d->widget->releaseMouse();
}

bool Window::hasCapture() const { return d->widget && QWidget::mouseGrabber() == d->widget; }

void Window::setFocus()
{
    if (d->widget)
        d->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::hasFocus() const { return d->widget && d->widget->hasFocus(); }

void Window::setCursor(const CursorShape& cursor)
{
    d->cursor = cursor;
    if (d->widget)
        d->widget->setCursor(toQCursor(cursor));
}

CursorShape Window::cursor() const { return d->cursor; }

// The defaults decline wheel, keys and characters. An override that calls neither these nor
// passToParent keeps the event.
void Window::OnMouseWheel(unsigned, int, Point) { passToParent(); }
void Window::OnKeyDown(unsigned, unsigned, unsigned) { passToParent(); }
void Window::OnKeyUp(unsigned, unsigned, unsigned) { passToParent(); }
void Window::OnChar(unsigned, unsigned, unsigned) { passToParent(); }

// Has an effect during one of those handlers, as the widget clears the flag before calling them
// and reads it afterwards.
void Window::passToParent() { d->passOn = true; }

} // namespace platform
