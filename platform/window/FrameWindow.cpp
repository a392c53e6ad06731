/*
 * Wraps the program's own client window in a QMainWindow and gives it a menu bar, toolbar, status
 * bar, accelerators and icons. Menu items, toolbar buttons and accelerator keys meet in
 * FrameWindow::command, which asks commandState whether the id is enabled before OnCommand runs.
 * The same commandState sets the look of a menu as it opens and of the toolbar as the event loop
 * falls idle. FrameImpl holds the shared state, with QPointers to widgets that belong to their Qt
 * parents. createFrame must come before menus, toolbar and status panes are set, because their
 * build functions return at once without a frame.
 */
#include "window/FrameWindow.h"

#include "GameFiles.h"
#include "Logging.h"
#include "gdi/BitmapData.h"
#include "gdi/DibConvert.h"
#include "gdi/RegionImpl.h"
#include "window/FrameWindowQt.h"
#include "window/MessagePump.h"
#include "window/StringTable.h"
#include "window/UncoveredRepaint.h"
#include "window/WindowQt.h"

#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtGui/qguiapplication_platform.h>

#if TORVALE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace platform
{

namespace
{
// The dynamic property in which an action carries its command id. commandOf reads it back, so no
// table from actions to ids has to be kept in step with the menus and the toolbar.
const char* const kCommandProperty = "torvaleCommand";

// Whether a window manager looks after the top-level windows. On X11 that
// is one that has set _NET_SUPPORTING_WM_CHECK on the root window; without
// one nothing acts on a maximised state. Other platforms maximise windows
// themselves.
bool windowManagerMaximises()
{
#if TORVALE_HAVE_XCB && QT_CONFIG(xcb)
    // Only Qt's xcb platform has an X connection to ask; under another one, such as Wayland, the
    // answer is yes without a query.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it already exists: a name no client has ever used comes back
    // as XCB_ATOM_NONE, which means no window manager has announced itself. "sizeof name - 1"
    // leaves out the closing zero, as X takes counted strings. The reply is malloc'ed and belongs
    // to the caller.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return true;
    // Length 1 counts 32-bit units, enough for the one window id the property holds.
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screens.data->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property)
        return false;
    // An unset property still gives a reply, with type None and no value, so the type and the four
    // bytes of a window id are both checked.
    const bool found = property->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(property) >= 4;
    std::free(property);
    return found;
#else
    return true;
#endif
}
// The string of the status bar's idle text.
constexpr unsigned kIdleMessageId = 0xE001;

// The Qt side of a FrameWindow: it passes closing, minimising and restoring on to its owner. The
// owner pointer is cleared by detachOwner once the FrameWindow or its client area goes, and the
// widget may outlive that for a while until its deferred deletion, so each handler tests it first.
class FrameWidget : public QMainWindow
{
public:
    explicit FrameWidget(FrameWindow* owner) : m_owner(owner) {}
    void detachOwner() { m_owner = nullptr; }
    FrameWindow* owner() const { return m_owner; }

    // The frame offers no menu of its bars: a right click on the menu bar
    // or the toolbar opens nothing and leaves the next click to the bar.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Refused to begin with, because the owner's OnClose decides. The event is accepted only
        // when the client area turns out to be gone afterwards, so an owner that keeps its window
        // keeps the frame too.
        e->ignore();
        if (!m_owner)
        {
            // Without an owner there is nobody left to ask, and the frame may close.
            e->accept();
            return;
        }
        // OnClose can run program code that deletes this very widget. The guard turns null then,
        // and m_owner must not be read any more.
        QPointer<FrameWidget> guard(this);
        m_owner->OnClose();
        // The owner closed the frame when its client area is gone.
        if (guard && (!m_owner || !m_owner->isCreated()))
            e->accept();
    }

    void changeEvent(QEvent* e) override
    {
        QMainWindow::changeEvent(e);
        // A change between normal and maximised gets past this test but matches neither branch
        // below, as minimised is in neither the old nor the new state.
        if (e->type() != QEvent::WindowStateChange || !m_owner || !m_owner->isCreated())
            return;
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        const Rect client = m_owner->clientRect();
        if (windowState() & Qt::WindowMinimized)
            m_owner->OnSize(SIZE_MINIMIZED, client.width(), client.height());
        else if (change->oldState() & Qt::WindowMinimized)
            // Back from the task bar: the client area keeps its size, so no
            // resize tells the window; this does.
            m_owner->OnSize((windowState() & Qt::WindowMaximized) ? SIZE_MAXIMIZED : SIZE_RESTORED, client.width(),
                            client.height());
    }

private:
    FrameWindow* m_owner;
};

// A status pane: its text on one line, line breaks shown as blanks, and cut
// with "..." at its end when it is wider than the pane, so that the bar keeps
// one height whatever the panes show. The size hint asks for the whole
// text's width (a fixed pane grows to it); the minimum is the "..." alone.
class PaneLabel : public QLabel
{
public:
    // Plain text is forced because QLabel would otherwise guess, and show a text such as
    // "<b>x</b>" as formatted.
    explicit PaneLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

    void setWholeText(const QString& text)
    {
        // The pair "\r\n" is replaced before the single characters, so that "a\r\nb" becomes "a b"
        // with one blank and not two.
        QString line = text;
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_whole = line;
        fit();
    }
    const QString& wholeText() const { return m_whole; }

    // Measured with the whole text, because the label may be showing a cut one; taken from that, a
    // pane once cut would never ask for its full width again.
    QSize sizeHint() const override { return withTextWidth(QLabel::sizeHint(), m_whole); }
    QSize minimumSizeHint() const override
    {
        // A small minimum lets the layout shrink the pane, where QLabel's own would hold the bar
        // open at the width of the shown text.
        return withTextWidth(QLabel::minimumSizeHint(), QStringLiteral("..."));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // The hint of the shown text with the width of another text in its place.
    QSize withTextWidth(QSize shown, const QString& other) const
    {
        // What remains of the hint without its text is frame and margin. If the hint is 60 and the
        // shown text 50 wide, 10 are left, and another text 80 wide gives 90.
        const QFontMetrics metrics = fontMetrics();
        return {shown.width() - metrics.horizontalAdvance(text()) + metrics.horizontalAdvance(other),
                shown.height()};
    }
    void fit()
    {
        // indent() is negative while it is left to Qt, and would add room if it were not held at
        // 0. The outer max keeps a pane narrower than its margins from asking for a negative
        // width.
        const int room = std::max(contentsRect().width() - 2 * margin() - std::max(indent(), 0), 0);
        // Cut from m_whole each time, never from the shown text, so a pane that grows wider gets
        // its lost letters back.
        const QString shown = fontMetrics().elidedText(m_whole, Qt::ElideRight, room);
        // setText makes the layout think again, which can resize the label and lead back here.
        // Leaving an unchanged text alone ends that circle.
        if (shown != text())
            setText(shown);
    }

    QString m_whole;
};

// Draws the frame layer's picture over the status bar, above the panes.
class StatusPicture : public QWidget
{
public:
    explicit StatusPicture(QWidget* parent) : QWidget(parent)
    {
        // The picture lies above the panes, so without this it would catch the mouse events meant
        // for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt paints no background first, so the pane beneath shows through where the picture's
        // pixels are transparent.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setPicture(const QImage& image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        // Drawn unscaled from the top left corner; what reaches past the widget is clipped.
        p.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

// Tells whether key presses sent to this object are typing. KeyFilter leaves such keys alone, so
// that an accelerator does not take a letter out of a text.
bool isTextField(QObject* object)
{
    if (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object) ||
        qobject_cast<QPlainTextEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object))
        return true;
    // A combo box with a fixed list takes no typed text, so accelerators go on working while it
    // has the focus.
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return combo->isEditable();
    // The viewport of a text box receives its keys too.
    if (auto* widget = qobject_cast<QWidget*>(object))
        if (QWidget* parent = widget->parentWidget())
            return qobject_cast<QTextEdit*>(parent) || qobject_cast<QPlainTextEdit*>(parent);
    return false;
}

// The accelerator key of a key press: the virtual key with the modifiers; 0
// when the key is none an accelerator can have.
unsigned acceleratorKey(const QKeyEvent* e, unsigned* modifiers)
{
    // The modifiers are written whatever the result is. Shift, Ctrl and Alt count; the keypad flag
    // only chooses between the two kinds of digit below, and other modifiers are dropped.
    const Qt::KeyboardModifiers m = e->modifiers();
    *modifiers = ((m & Qt::ShiftModifier) ? ACCEL_SHIFT : 0u) | ((m & Qt::ControlModifier) ? ACCEL_CONTROL : 0u) |
                 ((m & Qt::AltModifier) ? ACCEL_ALT : 0u);
    const int key = e->key();
    // A 5 on the number pad gives VK_NUMPAD0 + 5, a 5 of the upper row gives '5', so that a table
    // can bind them to different commands.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return ((m & Qt::KeypadModifier) ? static_cast<unsigned>(VK_NUMPAD0) : unsigned('0')) +
               static_cast<unsigned>(key - Qt::Key_0);
    // Letters are given as capitals whether or not Shift is down: Ctrl+N gives 'N' with
    // ACCEL_CONTROL.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + static_cast<unsigned>(key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    // Arrows, Enter, F13 and the like end here, and handleKey then lets the key go its normal way.
    return 0;
}

QString menuText(const std::string& text)
{
    // No mnemonics: an "&" in a text is shown as itself.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Undoes menuText, so that "Save && Quit" on a menu is "Save & Quit" again for the program. The
// copy is needed because replace changes its string in place.
std::string plainText(const QString& text)
{
    return QString(text).replace(QLatin1String("&&"), QLatin1String("&")).toStdString();
}

// 0 stands for "no command". Separators and popups never get the property, so they give 0 and
// callers skip them. The action must not be null.
unsigned commandOf(const QAction* action)
{
    const QVariant v = action->property(kCommandProperty);
    return v.isValid() ? v.toUInt() : 0;
}

// Reads a BMP file of the game folder; a null bitmap, with the reason, when
// it cannot be read.
Bitmap readBmpFile(const std::string& name, std::string* error)
{
    // The reader works in two steps, headers first and then the rest. error must not be null, as
    // each failing path writes to it; after a success it is left as it was.
    std::string why;
    const auto path = GameFiles::Game().Resolve(name, &why);
    if (!path)
    {
        *error = name + " not found" + (why.empty() ? "" : " (" + why + ")");
        return {};
    }
    // The headers are looked at before the rest is read: a picture larger
    // than any picture of the game, or a file shorter than its header
    // promises, is refused without reading or allocating for its pixels.
    std::error_code ec;
    // A failure to get the size is kept in ec and not thrown; it is tested together with the
    // opening of the stream.
    const std::uintmax_t fileSize = std::filesystem::file_size(*path, ec);
    std::ifstream in(*path, std::ios::binary);
    if (ec || !in)
    {
        *error = name + " cannot be opened";
        return {};
    }
    constexpr std::size_t kHeaders = 14 + kDibHeaderSize;
    std::vector<std::uint8_t> file(kHeaders);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(kHeaders));
    // A file shorter than the headers shrinks the buffer to what was read. The block below is then
    // skipped, and the size test further down refuses the file as no BMP.
    file.resize(static_cast<std::size_t>(in.gcount()));
    if (file.size() == kHeaders && file[0] == 'B' && file[1] == 'M')
    {
        // Reads four bytes, lowest first, whatever the byte order of the machine. They are put
        // together unsigned, so that a top byte of 0x80 or more is not shifted into a sign bit.
        const auto s32 = [&](std::size_t at) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(file[at]) | (static_cast<std::uint32_t>(file[at + 1]) << 8) |
                                             (static_cast<std::uint32_t>(file[at + 2]) << 16) |
                                             (static_cast<std::uint32_t>(file[at + 3]) << 24));
        };
        // The height is signed: a negative one marks a picture whose rows run from top to bottom.
        // Both values are checked before any size is worked out from them.
        const std::int32_t width = s32(18), height = s32(22);
        if (!pictureWithinBounds(width, height, &why))
        {
            *error = name + ": " + why;
            return {};
        }
        const int bits = file[28] | (file[29] << 8);
        // The height is widened to 64 bits before the minus sign, because the smallest 32-bit
        // value has no positive counterpart in 32 bits.
        const std::uint64_t image = dibRowSize(width, bits) * static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
        // A lower bound only, as the colour table is not counted. An image size of 0 passes and is
        // left to the checks after the read.
        if (image > 0 && fileSize < kHeaders + image)
        {
            *error = name + " holds " + std::to_string(fileSize) + " bytes, fewer than its header promises";
            return {};
        }
        // Headers, a full table of 256 colours at four bytes each and the largest pixel data are
        // the most a file may hold. This caps the allocation that follows.
        if (fileSize > kHeaders + 4 * 256 + kDibMaxImageSize)
        {
            *error = name + " is larger than any picture file";
            return {};
        }
        file.resize(static_cast<std::size_t>(fileSize));
        in.read(reinterpret_cast<char*>(file.data() + kHeaders), static_cast<std::streamsize>(fileSize - kHeaders));
        // Cut to what really arrived, in case the file became shorter after its size was taken.
        file.resize(kHeaders + static_cast<std::size_t>(in.gcount()));
    }
    // Neither reader checks its range. They are called only after the test below has made sure
    // that both headers are in the buffer.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(file[at] | (file[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint64_t>(u16(at)) | (std::uint64_t(u16(at + 2)) << 16); };
    // Failure without end of file is a read error. Failure together with end of file is merely a
    // short file, which the size tests judge.
    if (!in.eof() && in.fail())
    {
        *error = name + " cannot be read";
        return {};
    }
    constexpr std::size_t kFileHeader = 14;
    if (file.size() < kFileHeader + kDibHeaderSize || file[0] != 'B' || file[1] != 'M')
    {
        *error = name + " is no BMP file";
        return {};
    }
    const int bitCount = static_cast<int>(u16(kFileHeader + 14));
    const std::uint64_t used = u32(kFileHeader + 32);
    const int depthColors = dibDepthColorCount(bitCount);
    // For a depth with a colour table, a used count of 0 means the full table of that depth. For a
    // depth without one the count is 0 here, whatever the header's field says.
    const std::uint64_t colors = depthColors > 0 && used > 0 ? used : static_cast<std::uint64_t>(std::max(depthColors, 0));
    const std::uint64_t tableEnd = kFileHeader + kDibHeaderSize + colors * 4;
    const std::uint64_t pixels = u32(10);
    // These tests keep the iterator arithmetic below inside the buffer: table end <= pixel offset
    // <= file size. A negative depthColors marks a depth that is not handled.
    if (depthColors < 0 || colors > 256 || pixels < tableEnd || pixels > file.size() || tableEnd > file.size())
    {
        *error = name + " has a malformed header";
        return {};
    }
    // A packed bitmap: the header and its colours, then the pixel rows.
    std::vector<std::uint8_t> block(file.begin() + kFileHeader, file.begin() + static_cast<std::ptrdiff_t>(tableEnd));
    // Bytes between the table and the pixels are dropped, because a packed bitmap has no field to
    // say where its rows begin. With a table ending at 100 and pixels at 128, those 28 bytes are
    // left out.
    block.insert(block.end(), file.begin() + static_cast<std::ptrdiff_t>(pixels), file.end());
    PackedDibLayout layout;
    // Called for its verdict and its reason; the layout it fills in is not used further.
    if (!inspectPackedDib(block.data(), block.size(), &layout, &why))
    {
        *error = name + ": " + why;
        return {};
    }
    Bitmap bitmap = bitmapFromDib(block.data(), block.size());
    if (bitmap.isNull())
        *error = name + " cannot be decoded";
    return bitmap;
}
} // namespace

// The state behind a FrameWindow. Handlers connected to the widgets keep plain pointers to it, so
// it has to outlive the frame: ~FrameWindow deletes the frame in its body, while f still exists.
struct FrameWindow::FrameImpl
{
    FrameWindow* self = nullptr;
    QPointer<FrameWidget> frame;

    // Menu bar.
    QPointer<QMenuBar> menuBar;

    // Accelerators, and the filter that sees the frame's key presses.
    AcceleratorResource accelerators;

    // Toolbar.
    ToolbarResource layouts;
    // The number of the layout on show; 0 after setToolbarLayout was asked for one that is not in
    // layouts.
    int layoutNumber = 0;
    // The command ids of the current layout, 0 for a separator. wraps, buttons and entryRects run
    // parallel to it, with the same index for the same entry.
    std::vector<unsigned> entries;
    // True where a new row starts after the entry.
    std::vector<bool> wraps;
    QPointer<QToolBar> toolbar;
    QPointer<QWidget> toolbarArea;
    std::vector<QPointer<QToolButton>> buttons; // null for separators
    std::vector<QRect> entryRects;     // in the toolbar area
    bool toolbarVisible = true;

    // Status bar.
    QPointer<QStatusBar> statusBar;
    // Pane 0 is the stretching message pane; the fixed ones follow in the order of the widths
    // given.
    std::vector<QPointer<PaneLabel>> panes;
    // The texts as the program set them, one for each pane. Pane 0 needs its copy because a prompt
    // or the idle text may be shown in its place.
    std::vector<std::string> paneTexts;
    QPointer<StatusPicture> picture;
    // A picture kept at a pane: the pane (-1 for none), its offset from the
    // pane's right edge and its size.
    int pictureAnchorPane = -1;
    int pictureLeftOfRight = 0;
    QSize pictureSize;
    // Set at the first paint and never reset, so OnFramePainted is called at most once.
    bool painted = false;
    // The program's wish, kept apart from the widget so that it also holds for a bar built later.
    bool statusVisible = true;
    bool flyByShown = false;
    std::string flyByText;

    // True while updateCommandUI runs. An OnUpdateCommand that leads back into it finds this set
    // and returns.
    bool updating = false;
    QMetaObject::Connection idleConnection;

    // Icons: the pictures as set, and whether the program is the active
    // application as the frame last heard.
    Bitmap bigIcon;
    Bitmap smallIcon;
    // The pictures with their transparent colour cleared, as the QIcon takes them; the two Bitmaps
    // above are what icon() gives back.
    QImage bigIconImage;
    QImage smallIconImage;
    // Further sizes of the icon, for desktops that show it larger.
    std::vector<QImage> iconPictures;
    bool applicationActive = false;
    QMetaObject::Connection activationConnection;

    void applyIcons();
    void applicationStateChanged(Qt::ApplicationState state);

    void buildMenu(const MenuResource& menu);
    void fillMenu(QMenu* into, const std::vector<MenuEntry>& entries, int depth);
    void updateMenu(QMenu* menu);
    void buildToolbar();
    void layoutToolbar();
    void buildStatusBar(const std::vector<int>& widths);
    void showPane0();
    void placePicture();
    void framePainted();
    void beginFlyBy(unsigned id);
    void endFlyBy();
    bool handleKey(QKeyEvent* e);
    QList<QAction*> actionsOf(unsigned id) const;
};

namespace
{
// Sees every key press of the program and takes those meant for its frame.
// A child of the frame: it goes with it, and acts only while the frame has
// its owner.
class KeyFilter : public QObject
{
public:
    // The parent is the frame, so Qt removes the filter along with it and m_frame cannot dangle.
    explicit KeyFilter(FrameWidget* frame) : QObject(frame), m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt delivers a key to the native window object first and then to the widget. Looking at
        // widgets alone keeps one press from running a command twice.
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        FrameWindow* owner = m_frame->owner();
        // Comparing window() leaves the keys of dialogs and other top-level windows to them.
        if (!owner || !owner->isCreated() || widget->window() != m_frame || isTextField(widget))
            return false;
        // A key a text field passed on (Ctrl+N, F1) is still typing.
        if (QWidget* focus = QApplication::focusWidget(); focus && isTextField(focus))
            return false;
        // True ends the delivery, so the widget with the focus never sees a key that ran an
        // accelerator.
        return owner->frameImpl().handleKey(static_cast<QKeyEvent*>(e));
    }

private:
    FrameWidget* m_frame;
};

// Shows a toolbar button's prompt while the pointer rests on it.
class ButtonHover : public QObject
{
public:
    // The button is the parent, so the filter goes with it when the toolbar is rebuilt.
    ButtonHover(FrameWindow::FrameImpl* frame, unsigned id, QObject* parent)
        : QObject(parent), m_frame(frame), m_id(id)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Enter)
            m_frame->beginFlyBy(m_id);
        else if (e->type() == QEvent::Leave)
            m_frame->endFlyBy();
        // Enter and Leave are passed on, as the button needs them for its own raised look.
        return false;
    }

private:
    FrameWindow::FrameImpl* m_frame;
    unsigned m_id;
};
// Keeps the status picture at its pane as the bar and its panes change
// size, and tells the frame of its first paint.
class BarWatcher : public QObject
{
public:
    // Installed on the toolbar, the status bar and each pane. A pane can move without the bar
    // changing size, so watching the bar alone would leave the picture behind.
    BarWatcher(FrameWindow::FrameImpl* frame, QObject* parent) : QObject(parent), m_frame(frame) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type())
        {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
            m_frame->placePicture();
            break;
        case QEvent::Paint:
            // Comes with each paint of a watched widget; framePainted lets the first one through.
            m_frame->framePainted();
            break;
        default:
            break;
        }
        return false;
    }

private:
    FrameWindow::FrameImpl* m_frame;
};
} // namespace

void FrameWindow::FrameImpl::framePainted()
{
    if (painted || !self->isCreated())
        return;
    // Set before the call is queued, so further paints that come before the loop runs do not queue
    // it again. The frame is the context object, so a call still waiting is dropped when the frame
    // is deleted.
    painted = true;
    // Told from the loop, never inside the paint: the frame may open or
    // remove windows then.
    QMetaObject::invokeMethod(
        frame.data(),
        [this]
        {
            if (self->isCreated())
                self->OnFramePainted();
        },
        Qt::QueuedConnection);
}

bool FrameWindow::FrameImpl::handleKey(QKeyEvent* e)
{
    unsigned modifiers = 0;
    const unsigned key = acceleratorKey(e, &modifiers);
    if (key == 0)
        return false;
    // The modifiers must match exactly: Ctrl+Shift+N does not run an entry for Ctrl+N. The first
    // match in the table wins.
    for (const Accelerator& a : accelerators)
        if (a.key == key && a.modifiers == modifiers)
        {
            e->accept();
            // The result is ignored on purpose of the lookup: a key bound to a disabled command
            // still counts as taken and does not reach the focused widget.
            self->command(a.command);
            return true;
        }
    return false;
}

// Finds all menu items with a command id, however deep. They are looked up in the live menus at
// each call, so there is no list that could go stale after a removal.
QList<QAction*> FrameWindow::FrameImpl::actionsOf(unsigned id) const
{
    QList<QAction*> found;
    // 0 is what commandOf gives for separators, so a search for it would return those.
    if (!menuBar || id == 0)
        return found;
    std::vector<QMenu*> menus;
    for (QAction* a : menuBar->actions())
        if (a->menu())
            menus.push_back(a->menu());
    // Depth first, in menu order.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions())
        {
            if (a->menu())
                walk(a->menu());
            else if (commandOf(a) == id)
                found.push_back(a);
        }
    };
    for (QMenu* m : menus)
        walk(m);
    return found;
}

// Fills a menu with its entries and calls itself for popups. Both menus at the top level and
// nested ones come through here.
void FrameWindow::FrameImpl::fillMenu(QMenu* into, const std::vector<MenuEntry>& list, int depth)
{
    // depth: the nesting level of into (a popup of the bar is 1). A menu
    // built by the program is held to the depth a menu file may have, as the
    // file reader holds it.
    if (depth > ResourceTables::kMaxMenuDepth)
        return;
    for (const MenuEntry& e : list)
    {
        switch (e.kind)
        {
        case MenuEntry::Kind::Separator:
            into->addSeparator();
            break;
        case MenuEntry::Kind::Popup:
        {
            QMenu* sub = into->addMenu(menuText(e.text));
            // A submenu updates its own items as it opens; updateMenu does not go down into nested
            // menus. The submenu is the context object, so the connection ends with it.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] { updateMenu(sub); });
            // An entry that opens a popup has no id, so hovering over it clears the prompt. The
            // prompt is ended by the hiding of the bar's popup, not by that of a submenu.
            QObject::connect(sub, &QMenu::hovered, sub, [this](QAction* a) { beginFlyBy(commandOf(a)); });
            fillMenu(sub, e.entries, depth + 1);
            break;
        }
        case MenuEntry::Kind::Item:
        {
            QAction* action = into->addAction(menuText(e.text));
            action->setProperty(kCommandProperty, e.id);
            // Copied for the lambda, because e refers to the caller's list, which may be gone by
            // the time the user clicks.
            const unsigned id = e.id;
            QObject::connect(action, &QAction::triggered, action, [this, id] { self->command(id); });
            break;
        }
        }
    }
}

void FrameWindow::FrameImpl::buildMenu(const MenuResource& menu)
{
    if (!frame)
        return;
    auto* bar = new QMenuBar(frame);
    for (const MenuEntry& top : menu)
    {
        // An item or a separator directly on the bar is left out; menu() skips actions without a
        // menu in the same way.
        if (top.kind != MenuEntry::Kind::Popup)
            continue;
        QMenu* popup = bar->addMenu(menuText(top.text));
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] { updateMenu(popup); });
        QObject::connect(popup, &QMenu::hovered, popup, [this](QAction* a) { beginFlyBy(commandOf(a)); });
        QObject::connect(popup, &QMenu::aboutToHide, popup, [this] { endFlyBy(); });
        fillMenu(popup, top.entries, 1);
    }
    // setMenuBar deletes the bar it replaces.
    frame->setMenuBar(bar);
    // Replaces the pointer to the former bar, so later searches by id see the new menus alone.
    menuBar = bar;
}

// Brings the items of one menu up to date just before it is shown, so menus need no refresh while
// they are closed.
void FrameWindow::FrameImpl::updateMenu(QMenu* menu)
{
    for (QAction* a : menu->actions())
    {
        const unsigned id = commandOf(a);
        if (id == 0)
            continue;
        CommandState state = self->commandState(id);
        a->setEnabled(state.enabled);
        // Checkable has to come first, as QAction ignores setChecked on an action that is not. An
        // unchecked item is not checkable at all, so a click on it sets no mark by itself; the
        // mark follows the program's state.
        a->setCheckable(state.checked);
        a->setChecked(state.checked);
        // Written only when different, so an unchanged item does not make the menu lay itself out
        // again.
        if (state.text != plainText(a->text()))
            a->setText(menuText(state.text));
    }
}

void FrameWindow::FrameImpl::buildToolbar()
{
    if (!frame)
        return;
    // The bar is made once and stays; a change of layout replaces only the area inside it.
    if (!toolbar)
    {
        toolbar = new QToolBar(frame);
        toolbar->setObjectName(QStringLiteral("toolbar"));
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
        toolbar->setContentsMargins(0, 0, 0, 0);
        if (toolbar->layout())
        {
            toolbar->layout()->setContentsMargins(0, 0, 0, 0);
            toolbar->layout()->setSpacing(0);
        }
        frame->addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->installEventFilter(new BarWatcher(this, toolbar));
    }
    // Deletes the old buttons too, with their actions and hover filters, since all of them are
    // children of the area.
    delete toolbarArea.data();
    buttons.clear();
    toolbar->clear();
    toolbarArea = new QWidget(toolbar);
    toolbar->addWidget(toolbarArea);

    // Stays null when no layout has the number. The entries are empty then, and the toolbar ends
    // up hidden.
    const ToolbarLayout* layout = nullptr;
    for (const ToolbarLayout& l : layouts)
        if (l.number == layoutNumber)
            layout = &l;
    entries = layout ? layout->entries : std::vector<unsigned>();
    // A rebuild forgets the former wraps, so setToolbarWraps has to be called after
    // setToolbarLayout.
    wraps.assign(entries.size(), false);

    // The strip: one image a button, white shown as the button face.
    QImage strip;
    if (layout)
    {
        std::string error;
        const Bitmap bitmap = readBmpFile(layout->strip, &error);
        if (bitmap.isNull())
            LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, __func__,
                       "toolbar image strip %s; the buttons have no images", error.c_str());
        else
        {
            // This format has 32 bits a pixel, which lets the loop below treat a scan line as an
            // array of QRgb.
            strip = bitmap.data()->image.convertToFormat(QImage::Format_RGB32);
            const QRgb face = toolbar->palette().color(QPalette::Button).rgb();
            for (int y = 0; y < strip.height(); ++y)
            {
                auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
                for (int x = 0; x < strip.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                        line[x] = face;
            }
            // Whole images only: if an image were 16 wide, a strip 70 wide would hold 4. Too few
            // images is a warning and no failure, and the buttons still work.
            const std::size_t images = static_cast<std::size_t>(strip.width() / kToolbarImageSize);
            if (strip.height() < kToolbarImageSize || images < layout->buttonCount())
                LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, __func__,
                           "toolbar image strip %s holds %zu images of %dx%d for %zu buttons; the others have none",
                           layout->strip.c_str(), strip.height() < kToolbarImageSize ? 0 : images,
                           kToolbarImageSize, kToolbarImageSize, layout->buttonCount());
        }
    }

    // Counts buttons, not entries, because separators have no image in the strip: entries 100, 0,
    // 101 use images 0 and 1.
    int image = 0;
    for (unsigned id : entries)
    {
        if (id == 0)
        {
            // The null keeps buttons at the same index as entries, which layoutToolbar relies on.
            buttons.push_back(nullptr);
            continue;
        }
        auto* button = new QToolButton(toolbarArea);
        auto* action = new QAction(button);
        action->setProperty(kCommandProperty, id);
        const QRect cell(image * kToolbarImageSize, 0, kToolbarImageSize, kToolbarImageSize);
        ++image;
        QPixmap pixmap(kToolbarImageSize, kToolbarImageSize);
        pixmap.fill(toolbar->palette().color(QPalette::Button));
        // A cell that reaches outside the strip leaves the plain face colour already filled in.
        if (!strip.isNull() && strip.rect().contains(cell))
            pixmap = QPixmap::fromImage(strip.copy(cell));
        action->setIcon(QIcon(pixmap));
        action->setToolTip(QString::fromStdString(StringTable::tooltip(id)));
        QObject::connect(action, &QAction::triggered, action, [this, id] { self->command(id); });
        // The button takes its icon, tooltip, enabled and checked state from the action, so
        // updateCommandUI needs to set the action alone.
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, so typing and accelerators go on as
        // before.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
        button->setFixedSize(kToolbarButtonWidth, kToolbarButtonHeight);
        button->installEventFilter(new ButtonHover(this, id, button));
        buttons.push_back(button);
    }
    layoutToolbar();
    toolbar->setVisible(toolbarVisible && !entries.empty());
}

// Places the entries from left to right, going to a new row after each wrap. For button,
// separator, button with a wrap on the separator, the second button stands at x 0, one button
// height down, and the area is as wide as the first two together.
void FrameWindow::FrameImpl::layoutToolbar()
{
    entryRects.clear();
    int x = 0;
    int y = 0;
    int width = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const int w = entries[i] == 0 ? kToolbarSeparatorWidth : kToolbarButtonWidth;
        entryRects.emplace_back(x, y, w, kToolbarButtonHeight);
        if (buttons[i])
            buttons[i]->move(x, y);
        x += w;
        width = std::max(width, x);
        // A wrap on the last entry is ignored, as it would add an empty row.
        if (wraps[i] && i + 1 < entries.size())
        {
            x = 0;
            y += kToolbarButtonHeight;
        }
    }
    // The layout of the toolbar sees a single widget of this size; without entries it shrinks to 1
    // by 1.
    if (toolbarArea)
        toolbarArea->setFixedSize(std::max(width, 1), entries.empty() ? 1 : y + kToolbarButtonHeight);
}

// Builds one stretching pane and one more for each width: widths 80 and 60 give three panes. Texts
// set earlier are dropped along with the old panes.
void FrameWindow::FrameImpl::buildStatusBar(const std::vector<int>& widths)
{
    if (!frame)
        return;
    if (!statusBar)
    {
        statusBar = new QStatusBar(frame);
        statusBar->setSizeGripEnabled(false);
        frame->setStatusBar(statusBar);
        picture = new StatusPicture(statusBar);
        picture->hide();
        statusBar->installEventFilter(new BarWatcher(this, statusBar));
    }
    for (const QPointer<PaneLabel>& label : panes)
        delete label.data();
    panes.clear();
    paneTexts.assign(widths.size() + 1, std::string());
    for (std::size_t i = 0; i <= widths.size(); ++i)
    {
        auto* label = new PaneLabel(statusBar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            statusBar->addWidget(label, 1);
        else
        {
            // A fixed width is where the pane starts; setPaneText may widen it later. A negative
            // one counts as 0.
            label->setFixedWidth(std::max(widths[i - 1], 0));
            statusBar->addWidget(label, 0);
        }
        label->installEventFilter(new BarWatcher(this, label));
        panes.push_back(label);
    }
    showPane0();
    // New labels are stacked above their older siblings and would hide the picture.
    if (picture)
        picture->raise();
}

void FrameWindow::FrameImpl::showPane0()
{
    if (panes.empty())
        return;
    // The prompt goes before the pane's own text. An empty prompt leaves the pane empty; the idle
    // text stands in only when no prompt is shown.
    std::string text = flyByShown ? flyByText : paneTexts[0];
    if (!flyByShown && text.empty())
    {
        text = StringTable::loadString(kIdleMessageId);
        if (text.empty())
            text = "Ready";
    }
    panes[0]->setWholeText(QString::fromStdString(text));
}

void FrameWindow::FrameImpl::beginFlyBy(unsigned id)
{
    // Set even for id 0, so that moving from an item to a popup entry clears the old prompt and
    // does not bring the pane's own text back while the menu is open.
    flyByShown = true;
    flyByText = id != 0 ? StringTable::prompt(id) : std::string();
    showPane0();
}

void FrameWindow::FrameImpl::endFlyBy()
{
    // A Leave or a closing menu without a prompt has nothing to undo.
    if (!flyByShown)
        return;
    flyByShown = false;
    flyByText.clear();
    // Brings back the latest text of pane 0, including one that was set while the prompt covered
    // it.
    showPane0();
}

// Makes the state alone; the widgets come with createFrame.
FrameWindow::FrameWindow() : f(std::make_unique<FrameImpl>()) { f->self = this; }

FrameWindow::~FrameWindow()
{
    // The connections are cut first, so that neither the idle update nor an activation change
    // reaches an object that is being taken apart.
    QObject::disconnect(f->idleConnection);
    QObject::disconnect(f->activationConnection);
    // Events that reach the frame from here on must not call the owner.
    if (f->frame)
        f->frame->detachOwner();
    // The client area first, as Window removes it, then the frame around it.
    destroy();
    // Deleted at once, even if the end of the client area has already put off a deletion, because
    // the handlers on its widgets point into f, which goes next. Deleting null is harmless when
    // there was no frame.
    delete f->frame.data();
}

bool FrameWindow::createFrame(const std::string& title, const Rect& rect, bool visible, FrameShow show)
{
    // Fails when the frame exists already, or when the application object is no QApplication,
    // without which widgets cannot be made.
    if (isCreated() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto* frame = new FrameWidget(this);
    f->frame = frame;
    frame->setWindowTitle(QString::fromUtf8(title.c_str()));
    // The rectangle is without the window manager's title bar and borders. An empty one becomes 1
    // by 1.
    frame->setGeometry(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
    if (!createInWidget(*this, frame, {0, 0, rect.width(), rect.height()}, 0))
    {
        // Detached before the deletion, so that the dying widget does not call back; f->frame
        // turns null by itself.
        frame->detachOwner();
        delete frame;
        return false;
    }
    QWidget* client = widgetOf(*this);
    // From here on the main window's layout sizes the client area, between the bars.
    frame->setCentralWidget(client);
    client->setWindowTitle(frame->windowTitle());
    // The title lives on the frame: setText sets the client's, which follows here.
    QObject::connect(client, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    // However the client area goes (destroy, OnClose), the frame goes with it.
    FrameImpl* impl = f.get();
    QObject::connect(client, &QObject::destroyed, frame,
                     [frame, impl]
                     {
                         QObject::disconnect(impl->idleConnection);
                         QObject::disconnect(impl->activationConnection);
                         frame->detachOwner();
                         frame->hide();
                         // Not deleted directly, because this can run inside the frame's own
                         // closeEvent when OnClose destroys the client area. closeEvent then finds
                         // its owner gone and accepts.
                         frame->deleteLater();
                     });
    // Keys reach the accelerators before the window with the focus.
    QCoreApplication::instance()->installEventFilter(new KeyFilter(frame));
    // What a closed menu, box or dialog covered is painted again at once.
    repaintUncoveredWindows();
    // The toolbar follows the commands' states whenever the loop falls idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        f->idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, frame,
                                             [this]
                                             {
                                                 // aboutToBlock comes just before the loop goes to
                                                 // sleep, so a burst of events costs one update and
                                                 // not one for each event.
                                                 if (isCreated() && !isPumpingMessages())
                                                     updateCommandUI();
                                             });
    // The program's activation as a whole, not the frame's own focus.
    f->applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The starting state was read just above, so the first signal is compared with the truth and
    // OnActivateApp hears of changes alone.
    f->activationConnection =
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, frame,
                         [impl](Qt::ApplicationState state) { impl->applicationStateChanged(state); });
    f->applyIcons();
    client->show();
    // Set before the frame is first mapped, the state reaches the window
    // manager with the window (_NET_WM_STATE), so that it maximises the
    // frame with its title bar on the screen.
    if (show == FrameShow::Maximized)
    {
        // Where no window manager maximises it, the frame takes the screen
        // itself.
        if (!windowManagerMaximises())
            if (QScreen* screen = QGuiApplication::primaryScreen())
                frame->setGeometry(screen->availableGeometry());
        // Set also where the frame took the screen by itself, so that frameShow answers Maximized
        // in both cases.
        frame->setWindowState(Qt::WindowMaximized);
    }
    else if (show == FrameShow::Minimized)
        frame->setWindowState(Qt::WindowMinimized);
    // A frame made hidden keeps the state set above until it is shown.
    if (visible)
        frame->show();
    return true;
}

void FrameWindow::FrameImpl::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // Several Qt states count as not active, so going from inactive to hidden is no change and is
    // not passed on.
    if (active == applicationActive || !self->isCreated())
        return;
    applicationActive = active;
    self->OnActivateApp(active);
}

void FrameWindow::postClose()
{
    if (isCreated())
        postCloseRequest(*this);
}

void FrameWindow::OnClose()
{
    // Destroying the client area is what lets the frame close: closeEvent accepts only once it is
    // gone, and the handler made in createFrame removes the frame.
    destroy();
}

bool FrameWindow::command(unsigned id)
{
    // The state is asked for again at the moment of use, because what the toolbar or an open menu
    // shows may be out of date, and an accelerator shows nothing at all.
    if (id == 0 || !commandState(id).enabled)
        return false;
    return OnCommand(id);
}

CommandState FrameWindow::commandState(unsigned id)
{
    CommandState state;
    // The present menu text goes in first, so an OnUpdateCommand that does not touch the text
    // leaves the item as it is.
    state.text = menuItemText(id);
    OnUpdateCommand(id, state);
    return state;
}

void FrameWindow::updateCommandUI()
{
    // Does nothing while an update is already running, or after the frame has gone.
    if (f->updating || !f->frame)
        return;
    f->updating = true;
    for (const QPointer<QToolButton>& button : f->buttons)
    {
        if (!button)
            continue;
        QAction* action = button->defaultAction();
        const CommandState state = commandState(commandOf(action));
        action->setEnabled(state.enabled);
        // In the same order as in updateMenu: checkable before checked.
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
    }
    f->updating = false;
}

bool FrameWindow::loadMenu(const std::string& name, std::string* why)
{
    ResourceReport report;
    const MenuResource menu = ResourceTables::loadMenu(name, &report);
    // Set even when the report holds an error, so the frame shows what could be read, perhaps an
    // empty bar, in place of the former menu.
    setMenu(menu);
    std::string error = report.error;
    if (error.empty() && menu.empty())
        error = "resource file " + ResourceTables::menuFile(name) + " holds no menu";
    // Written on success too, as an empty string, so the caller never reads an old reason.
    if (why)
        *why = error;
    return error.empty();
}

void FrameWindow::setMenu(const MenuResource& menu) { f->buildMenu(menu); }

// Read back from the live actions and not from the resource, so changed texts and removed items
// show in the result.
MenuResource FrameWindow::menu() const
{
    MenuResource result;
    if (!f->menuBar)
        return result;
    std::function<void(QMenu*, std::vector<MenuEntry>&)> walk = [&](QMenu* m, std::vector<MenuEntry>& into) {
        for (QAction* a : m->actions())
        {
            MenuEntry e;
            if (a->menu())
            {
                e.kind = MenuEntry::Kind::Popup;
                e.text = plainText(a->text());
                walk(a->menu(), e.entries);
            }
            else if (a->isSeparator())
                e.kind = MenuEntry::Kind::Separator;
            else
            {
                e.id = commandOf(a);
                e.text = plainText(a->text());
            }
            into.push_back(std::move(e));
        }
    };
    for (QAction* a : f->menuBar->actions())
    {
        if (!a->menu())
            continue;
        MenuEntry popup;
        popup.kind = MenuEntry::Kind::Popup;
        popup.text = plainText(a->text());
        walk(a->menu(), popup.entries);
        result.push_back(std::move(popup));
    }
    return result;
}

bool FrameWindow::setMenuItemText(unsigned id, const std::string& text)
{
    const QList<QAction*> actions = f->actionsOf(id);
    for (QAction* a : actions)
        a->setText(menuText(text));
    return !actions.isEmpty();
}

bool FrameWindow::removeMenuItem(unsigned id)
{
    const QList<QAction*> actions = f->actionsOf(id);
    // The list is a separate copy, so deleting an action, which also takes it out of its menu,
    // does not disturb the loop.
    for (QAction* a : actions)
        delete a;
    return !actions.isEmpty();
}

bool FrameWindow::hasMenuItem(unsigned id) const { return !f->actionsOf(id).isEmpty(); }

std::string FrameWindow::menuItemText(unsigned id) const
{
    const QList<QAction*> actions = f->actionsOf(id);
    // Of several items with the same id, the first in menu order gives the text.
    return actions.isEmpty() ? std::string() : plainText(actions.front()->text());
}

bool FrameWindow::loadAccelerators(const std::string& name)
{
    ResourceReport report;
    // The table is replaced whatever the report says; the return value only tells whether the read
    // had errors.
    f->accelerators = ResourceTables::loadAccelerators(name, &report);
    return report.ok();
}

void FrameWindow::setAccelerators(const AcceleratorResource& accelerators) { f->accelerators = accelerators; }

const AcceleratorResource& FrameWindow::accelerators() const { return f->accelerators; }

bool FrameWindow::loadToolbarLayouts(const std::string& name)
{
    ResourceReport report;
    // Changes the known layouts and not the toolbar on show, which stays until setToolbarLayout is
    // called.
    f->layouts = ResourceTables::loadToolbars(name, &report);
    return report.ok();
}

void FrameWindow::setToolbarLayouts(const ToolbarResource& layouts) { f->layouts = layouts; }

const ToolbarResource& FrameWindow::toolbarLayouts() const { return f->layouts; }

bool FrameWindow::setToolbarLayout(int number)
{
    bool found = false;
    for (const ToolbarLayout& l : f->layouts)
        found = found || l.number == number;
    // An unknown number falls back to 0. Unless a layout has that number, the toolbar is emptied
    // and hidden.
    f->layoutNumber = found ? number : 0;
    f->buildToolbar();
    // New buttons start enabled, so their states are set at once and not at the next idle moment.
    if (found)
        updateCommandUI();
    return found;
}

int FrameWindow::toolbarLayout() const { return f->layoutNumber; }

std::vector<unsigned> FrameWindow::toolbarEntries() const { return f->entries; }

void FrameWindow::setToolbarWraps(const std::vector<bool>& wraps)
{
    // Made exactly as long as entries: with four entries, a single true gives true, false, false,
    // false, and surplus values are dropped.
    f->wraps.assign(f->entries.size(), false);
    for (std::size_t i = 0; i < wraps.size() && i < f->wraps.size(); ++i)
        f->wraps[i] = wraps[i];
    f->layoutToolbar();
}

std::vector<bool> FrameWindow::toolbarWraps() const { return f->wraps; }

Rect FrameWindow::toolbarEntryRect(std::size_t index) const
{
    if (index >= f->entryRects.size() || !f->toolbarArea)
        return {};
    // The stored rectangles count from the toolbar area; adding its position makes them count from
    // the toolbar.
    const QRect r = f->entryRects[index].translated(f->toolbarArea->pos());
    // The right and bottom edges lie one past the last pixel, so they are worked out from the
    // size. QRect::right() would give one less.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int FrameWindow::toolbarRowCount() const
{
    if (f->entries.empty())
        return 0;
    int rows = 1;
    // Leaves out the last entry, just as layoutToolbar ignores a wrap there.
    for (std::size_t i = 0; i + 1 < f->wraps.size(); ++i)
        rows += f->wraps[i] ? 1 : 0;
    return rows;
}

Rect FrameWindow::toolbarRect() const
{
    // isHidden tells of an explicit hide, so a bar in a frame that is not on the screen yet still
    // gives its place.
    if (!f->toolbar || f->toolbar->isHidden())
        return {};
    const QRect r = f->toolbar->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FrameWindow::showToolbar(bool visible)
{
    // Remembered even without a toolbar, or with an empty one, and used when the buttons are built
    // again.
    f->toolbarVisible = visible;
    if (f->toolbar)
        f->toolbar->setVisible(visible && !f->entries.empty());
}

void FrameWindow::setStatusPanes(const std::vector<int>& fixedWidths)
{
    f->buildStatusBar(fixedWidths);
    if (f->statusBar)
        f->statusBar->setVisible(f->statusVisible);
}

int FrameWindow::statusPaneCount() const { return static_cast<int>(f->panes.size()); }

void FrameWindow::setPaneText(int pane, const std::string& text)
{
    if (pane < 0 || pane >= statusPaneCount())
        return;
    f->paneTexts[static_cast<std::size_t>(pane)] = text;
    // Goes through showPane0, so that a prompt on show is not overwritten and an empty text gives
    // way to the idle one.
    if (pane == 0)
        f->showPane0();
    else
    {
        // A fixed pane keeps its width while its texts fit, and grows to the
        // widest text it has shown when the bar's font needs more room, so
        // that "(123, 45)" is never cut at its end.
        PaneLabel* label = f->panes[static_cast<std::size_t>(pane)];
        label->setWholeText(QString::fromStdString(text));
        const int needed = label->sizeHint().width();
        // A fixed width sets the minimum too, so minimumWidth is the present width. A pane of 80
        // whose text needs 95 becomes 95 wide, and stays so when the next text needs 70.
        if (needed > label->minimumWidth())
            label->setFixedWidth(needed);
    }
}

std::string FrameWindow::paneText(int pane) const
{
    if (pane < 0 || pane >= statusPaneCount())
        return {};
    // The text uncut, with line breaks as blanks. For pane 0 it is whatever is on show, which may
    // be a prompt or the idle text.
    return f->panes[static_cast<std::size_t>(pane)]->wholeText().toStdString();
}

std::string FrameWindow::paneShownText(int pane) const
{
    if (pane < 0 || pane >= statusPaneCount())
        return {};
    // Carries out a layout that is still pending. Without it the label could have its old width
    // and show a text cut for that.
    if (f->statusBar && f->statusBar->layout())
        f->statusBar->layout()->activate();
    return f->panes[static_cast<std::size_t>(pane)]->text().toStdString();
}

Rect FrameWindow::paneRect(int pane) const
{
    if (pane < 0 || pane >= statusPaneCount())
        return {};
    // As in paneShownText, a waiting layout is settled first, or the geometry could be the one
    // from before a change.
    if (f->statusBar && f->statusBar->layout())
        f->statusBar->layout()->activate();
    const QRect r = f->panes[static_cast<std::size_t>(pane)]->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect FrameWindow::statusBarRect() const
{
    if (!f->statusBar || f->statusBar->isHidden())
        return {};
    const QRect r = f->statusBar->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

namespace
{
// The picture with its pixels of the transparent colour left out; a null
// image for a null bitmap.
QImage pictureImage(const Bitmap& picture, ColorRef transparent)
{
    if (picture.isNull())
        return {};
    QImage image = picture.data()->image.convertToFormat(QImage::Format_ARGB32);
    // The top byte is masked off here and in the loop, so that colours are compared without their
    // alpha.
    const QRgb key = toPixel(transparent) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Each pixel of that colour goes, inside the picture as well as around it. The value 0 is
        // fully transparent.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return image;
}
} // namespace

void FrameWindow::FrameImpl::placePicture()
{
    // A hidden picture is not placed, which is why setStatusPictureAtPane shows it before it calls
    // this.
    if (!picture || picture->isHidden() || pictureAnchorPane < 0)
        return;
    if (pictureAnchorPane >= static_cast<int>(panes.size()) || !panes[static_cast<std::size_t>(pictureAnchorPane)])
        return;
    const QRect pane = panes[static_cast<std::size_t>(pictureAnchorPane)]->geometry();
    const QSize size = pictureSize;
    // right() + 1 is the edge just past the pane. For a pane at x 500, 100 wide, an offset of 20
    // puts the picture at 580; a picture 16 high in a pane 22 high starts 3 below the pane's top.
    const QRect at(pane.right() + 1 - pictureLeftOfRight, pane.top() + (pane.height() - size.height()) / 2,
                   size.width(), size.height());
    // Moved only when the place differs, as this runs at each resize, move and layout request of
    // the bar and its panes.
    if (picture->geometry() != at)
        picture->setGeometry(at);
    picture->raise();
}

void FrameWindow::setStatusPicture(const Bitmap& picture, const Rect& rect, ColorRef transparent)
{
    // The picture widget comes with the status bar, so a call before setStatusPanes has no effect.
    if (!f->picture)
        return;
    // Lets go of any pane, or placePicture would move the picture away from the given rectangle at
    // the next change of the bar.
    f->pictureAnchorPane = -1;
    if (picture.isNull() || rect.width() <= 0 || rect.height() <= 0)
    {
        f->picture->setPicture(QImage());
        f->picture->hide();
        return;
    }
    const QImage image = pictureImage(picture, transparent);
    f->picture->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    // Cropped and not scaled. Where the rectangle is larger than the picture, copy fills the rest
    // with transparent pixels.
    f->picture->setPicture(image.copy(0, 0, rect.width(), rect.height()));
    f->picture->show();
    f->picture->raise();
}

void FrameWindow::setStatusPictureAtPane(const Bitmap& picture, int pane, int leftOfRight, ColorRef transparent)
{
    if (!f->picture)
        return;
    if (picture.isNull() || pane < 0 || pane >= statusPaneCount())
    {
        f->pictureAnchorPane = -1;
        f->picture->setPicture(QImage());
        f->picture->hide();
        return;
    }
    f->pictureAnchorPane = pane;
    f->pictureLeftOfRight = leftOfRight;
    f->pictureSize = QSize(picture.width(), picture.height());
    f->picture->setPicture(pictureImage(picture, transparent));
    f->picture->show();
    // The panes must have their final places before the picture is put at one of them.
    if (f->statusBar && f->statusBar->layout())
        f->statusBar->layout()->activate();
    f->placePicture();
}

Rect FrameWindow::statusPictureRect() const
{
    if (!f->picture || f->picture->isHidden())
        return {};
    const QRect r = f->picture->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FrameWindow::showStatusBar(bool visible)
{
    f->statusVisible = visible;
    if (f->statusBar)
        f->statusBar->setVisible(visible);
}

void FrameWindow::flash()
{
    // A time of 0 keeps the alert up until the window becomes active.
    if (f->frame)
        QApplication::alert(f->frame, 0);
}

void FrameWindow::showFrame(FrameShow how)
{
    if (!f->frame)
        return;
    // Each of these calls also shows the frame, so this is how one made with visible false gets
    // onto the screen.
    switch (how)
    {
    case FrameShow::Normal:
        f->frame->showNormal();
        break;
    case FrameShow::Maximized:
        f->frame->showMaximized();
        break;
    case FrameShow::Minimized:
        f->frame->showMinimized();
        break;
    }
}

void FrameWindow::moveFrame(const Rect& rect)
{
    if (f->frame)
        f->frame->setGeometry(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
}

FrameShow FrameWindow::frameShow() const
{
    if (!f->frame)
        return FrameShow::Normal;
    const Qt::WindowStates s = f->frame->windowState();
    // Asked first, because a maximised window that is minimised carries both flags.
    if (s & Qt::WindowMinimized)
        return FrameShow::Minimized;
    if (s & Qt::WindowMaximized)
        return FrameShow::Maximized;
    return FrameShow::Normal;
}

QMainWindow* frameWidgetOf(const FrameWindow& frame)
{
    // frameImpl is not const, hence the cast; nothing is changed here. The result is null before
    // createFrame and after the frame has gone.
    return const_cast<FrameWindow&>(frame).frameImpl().frame.data();
}

QList<QAction*> menuActionsOf(const FrameWindow& frame, unsigned id)
{
    return const_cast<FrameWindow&>(frame).frameImpl().actionsOf(id);
}

// The menus to open, from the bar's popup to the one that holds the action; empty when the action
// is in none of them.
QList<QMenu*> menuPathOf(const FrameWindow& frame, QAction* action)
{
    QList<QMenu*> path;
    QMenuBar* bar = const_cast<FrameWindow&>(frame).frameImpl().menuBar.data();
    if (!bar || !action)
        return path;
    // Each menu is put on the path before it is searched and taken off when the search fails, so
    // the path holds only the menus that lead to the match. An action that opens a submenu matches
    // before that submenu is entered, so the path ends at the menu it stands in.
    std::function<bool(QMenu*)> walk = [&](QMenu* m) {
        path.push_back(m);
        for (QAction* a : m->actions())
            if (a == action || (a->menu() && walk(a->menu())))
                return true;
        path.pop_back();
        return false;
    };
    for (QAction* a : bar->actions())
        if (a->menu() && walk(a->menu()))
            break;
    return path;
}

QToolButton* toolbarButtonOf(const FrameWindow& frame, unsigned id)
{
    // Separators are null in this list and are passed over.
    for (const QPointer<QToolButton>& b : const_cast<FrameWindow&>(frame).frameImpl().buttons)
        if (b && commandOf(b->defaultAction()) == id)
            return b.data();
    return nullptr;
}

void FrameWindow::FrameImpl::applyIcons()
{
    if (!frame)
        return;
    // Built anew from all pictures each time, as a QIcon can be added to but not have one of its
    // pictures replaced.
    QIcon icon;
    if (!bigIconImage.isNull())
        icon.addPixmap(QPixmap::fromImage(bigIconImage));
    if (!smallIconImage.isNull())
        icon.addPixmap(QPixmap::fromImage(smallIconImage));
    for (const QImage& picture : iconPictures)
        icon.addPixmap(QPixmap::fromImage(picture));
    frame->setWindowIcon(icon);
}

void FrameWindow::setIcon(IconSize size, const Bitmap& picture, ColorRef transparent)
{
    (size == IconSize::Big ? f->bigIcon : f->smallIcon) = picture;
    (size == IconSize::Big ? f->bigIconImage : f->smallIconImage) = pictureImage(picture, transparent);
    // Without a frame this does nothing, but the images are kept and createFrame applies them. A
    // null picture takes that size out of the icon.
    f->applyIcons();
}

bool FrameWindow::loadIcon(IconSize size, const std::string& file, ColorRef transparent)
{
    std::string error;
    const Bitmap picture = readBmpFile(file, &error);
    // Returns before setIcon, so a file that cannot be read does not wipe the icon in use.
    if (picture.isNull())
    {
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, __func__,
                   "icon %s; the frame keeps its icon", error.c_str());
        return false;
    }
    setIcon(size, picture, transparent);
    return true;
}

bool FrameWindow::addIconPicture(const std::string& file)
{
    std::string why;
    const auto path = GameFiles::Game().Resolve(file, &why);
    QImage picture;
    // Reads whatever formats Qt can load, and the picture keeps its own transparency; no colour is
    // cleared as in setIcon.
    if (path)
        picture.load(QString::fromStdString(path->string()));
    if (picture.isNull())
    {
        // The text put together for a missing file is a temporary that lives until the call ends,
        // so its c_str() is still valid inside it.
        LogMessage(LOG_TO_ERROR, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, __func__,
                   "icon %s %s; the frame keeps its icon", file.c_str(),
                   path ? "cannot be read" : ("not found" + (why.empty() ? "" : " (" + why + ")")).c_str());
        return false;
    }
    // Added to the pictures already there, so repeated calls gather more sizes.
    f->iconPictures.push_back(picture.convertToFormat(QImage::Format_ARGB32));
    f->applyIcons();
    return true;
}

std::vector<Size> FrameWindow::iconSizes() const
{
    std::vector<Size> sizes;
    if (!f->frame)
        return sizes;
    // Asks the icon the frame really has, so pictures kept but not applied are not counted.
    for (const QSize& size : f->frame->windowIcon().availableSizes())
        sizes.push_back(Size{size.width(), size.height()});
    return sizes;
}

Bitmap FrameWindow::icon(IconSize size) const
{
    // The picture as it was given to setIcon, with its transparent colour still in place.
    return size == IconSize::Big ? f->bigIcon : f->smallIcon;
}

} // namespace platform
