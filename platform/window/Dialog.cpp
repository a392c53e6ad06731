/*
 * Runs dialogs on top of Window: makeWindow creates a hidden window, fills it from its template if
 * it is captioned, hooks its close events, calls OnInitDialog and then shows it. Clicks, keys and
 * close requests all end in virtual handlers, whose default versions call endDialog. That call
 * only records the code, hides the window and stops the loop; doModal removes the window
 * afterwards, while a modeless one waits for its owner. The state shared by these steps lives in
 * DialogImpl, and a dialog can be run again once its window is gone.
 */
#include "window/Dialog.h"

#include "gdi/RegionImpl.h"
#include "prompt/HelpDocuments.h"
#include "prompt/Prompts.h"
#include "system/Screen.h"
#include "window/DialogQt.h"
#include "window/MessagePump.h"
#include "window/WindowQt.h"

#include "GameFiles.h"
#include "Logging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <map>

namespace platform
{

namespace
{
// Turns the dialog window's close requests into OnClose and ends a modal
// loop whose window goes away.
class DialogHook : public QObject
{
public:
    explicit DialogHook(Dialog* owner) : m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Close || watched != m_watched)
            return false;
        // The close is refused and handed to OnClose, so the window goes only if that handler ends
        // the dialog. An override that does nothing keeps it open.
        e->ignore();
        m_owner->OnClose();
        return true;
    }

    void watch(QWidget* widget)
    {
        m_watched = widget;
        widget->installEventFilter(this);
        // Without this a modal loop would wait forever once its window was destroyed by other
        // means than endDialog. The hook is the context object, so the connection also ends with
        // the hook.
        connect(widget, &QObject::destroyed, this,
                [this]
                {
                    m_watched = nullptr;
                    if (loop)
                        loop->quit();
                });
    }

    // Set by doModal only while its loop runs, and null otherwise; endDialog and the handler above
    // test it before quitting.
    QEventLoop* loop = nullptr;

private:
    Dialog* m_owner;
    QObject* m_watched = nullptr;
};

// A starting size only: a template replaces it, while a bare dialog keeps it until it sizes
// itself.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 200;

// MulDiv: value * numerator / denominator rounded to the nearest, halves
// away from zero.
int mulDiv(int value, int numerator, int denominator)
{
    // The product is formed in 64 bits so it cannot overflow an int. The denominator must be
    // positive. For 5 * 6 / 4 the sum is (30 + 2) / 4 = 8, from 7.5; for -5 the sign is taken out
    // first and the result is -8.
    const long long p = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(p >= 0 ? (p + half) / denominator : -((-p + half) / denominator));
}

// "x,y,width,height" in dialog units.
std::optional<Rect> parseDialogUnits(const QString& text)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i)
    {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        // Zero is accepted, so a caller that needs a real size must check for it, as loadTemplate
        // does for the form. The upper limit keeps the pixel sums that follow small.
        if (!ok || v[i] < 0 || v[i] > 4000)
            return std::nullopt;
    }
    return rectOfSize(v[0], v[1], v[2], v[3]);
}

// The name becomes part of a path, so separators and dots are refused and it stays one file name
// within the dialogs folder. The cast is needed because isalnum is undefined for negative char
// values.
bool validTemplateName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void logTemplateError(const std::string& name, const std::string& why)
{
    LogMessage(LOG_TO_PROGRAM, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "Dialog::loadTemplate",
               "dialog template %s: %s", name.c_str(), why.c_str());
}
} // namespace

bool dialogTemplateWithinBounds(std::string_view text, std::string* why)
{
    // Returns false in every case, so each check can report and leave in one statement; a caller
    // that does not want the reason may pass null.
    auto refuse = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (text.size() > kMaxDialogTemplateSize)
        return refuse("larger than " + std::to_string(kMaxDialogTemplateSize) + " bytes, which no template is");
    // fromRawData does not copy, so the text must stay alive while the reader runs, which it does
    // within this call.
    QXmlStreamReader xml(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    int depth = 0;
    while (!xml.atEnd())
    {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // The depth grows only on a start element, because the right side of && is skipped
        // otherwise. The root counts as level 1, so 64 levels pass and the 65th is refused.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDialogTemplateDepth)
            return refuse("elements nested deeper than " + std::to_string(kMaxDialogTemplateDepth) +
                          " levels, which no template is (at line " + std::to_string(xml.lineNumber()) + ")");
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // A parse error also ends the loop above, so only this test tells broken XML from a finished
    // document.
    if (xml.hasError())
        return refuse("not well-formed at line " + std::to_string(xml.lineNumber()) + ": " +
                      xml.errorString().toStdString());
    return true;
}

DialogBaseUnits dialogBaseUnits()
{
    DialogBaseUnits base;
    // Font metrics need a QApplication; without one the defaults of 6 by 13 stand.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return base;
    const QFontMetrics fm(QApplication::font());
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. A width of 338 gives 13, then 14 / 2 = 7. The minimum of 1 keeps
    // controls from collapsing to nothing.
    base.x = std::max(1, (letters / 26 + 1) / 2);
    base.y = std::max(1, fm.height());
    return base;
}

Rect dialogUnitsToPixels(const Rect& du, DialogBaseUnits base)
{
    // Edges are scaled, not widths, so controls that touch in dialog units still touch in pixels.
    // With base.x 6, a control from 5 to 10 runs from 8 to 15 and is 7 wide, though 5 units alone
    // would round to 8.
    return {mulDiv(du.left, base.x, 4), mulDiv(du.top, base.y, 8), mulDiv(du.right, base.x, 4),
            mulDiv(du.bottom, base.y, 8)};
}

struct Dialog::DialogImpl
{
    std::string templateName;
    Window* owner = nullptr;
    Frame frame = Frame::Captioned;
    bool modal = false;
    bool ended = false;
    int result = 0;
    // Remembers a maximize() made before the window exists. Nothing here clears it, so a later
    // window of the same dialog is maximised as well.
    bool maximize = false;
    std::unique_ptr<DialogHook> hook;
    // QPointer turns null when its widget is deleted, so an entry may outlive its control; readers
    // must test the pointer as well as the id.
    std::map<int, QPointer<QWidget>> controls;
    Size templateSize{0, 0};
};

// Null both for an unknown id and for a control whose widget has since been deleted.
QWidget* dialogControl(const Dialog& dialog, int id)
{
    const auto& controls = dialog.dialogImpl().controls;
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second.data();
}

Dialog::Dialog(std::string templateName, Window* owner, Frame frame) : g(std::make_unique<DialogImpl>())
{
    g->templateName = std::move(templateName);
    g->owner = owner;
    g->frame = frame;
    g->hook = std::make_unique<DialogHook>(this);
}

Dialog::~Dialog()
{
    // Removed here, while the hook still exists; OnDestroy is this class's.
    destroy();
}

bool Dialog::makeWindow(bool modal)
{
    // A second run while the window exists is refused, so doModal then returns -1.
    if (isCreated())
        return false;
    g->modal = modal;
    // Cleared for each run, so an earlier result cannot make the new window count as already
    // ended.
    g->ended = false;
    g->result = 0;
    QWidget* ownerWidget = g->owner ? widgetOf(*g->owner) : nullptr;
    // The owner may be a child widget; its top-level window is what the dialog centres on and
    // stays above.
    if (ownerWidget)
        ownerWidget = ownerWidget->window();
    // A default size, centred on the owner (or the screen) until the
    // dialog places itself.
    const Rect around = ownerWidget ? fromQRect(ownerWidget->geometry()) : screenRect();
    const Rect rect =
        rectOfSize(around.left + (around.width() - kDefaultWidth) / 2,
                   around.top + (around.height() - kDefaultHeight) / 2, kDefaultWidth, kDefaultHeight);
    if (!create(nullptr, rect, 0))
        return false;
    QWidget* widget = widgetOf(*this);
    Qt::WindowFlags flags = Qt::Dialog;
    if (g->frame == Frame::Bare)
        flags |= Qt::FramelessWindowHint;
    // setParent moves a widget to 0,0 and hides it, so the geometry is saved before and put back
    // after. The same is done below once the template has set the size.
    const QRect geometry = widget->geometry();
    widget->setParent(ownerWidget, flags);
    widget->setGeometry(geometry);
    // The template must load before the final flags are chosen, since its title decides between a
    // frame and none. On failure the window is removed before OnInitDialog could look for controls
    // that are not there.
    if (g->frame == Frame::Captioned && !loadTemplate())
    {
        destroy();
        return false;
    }
    // A template without a caption makes a piece of the screen without a
    // frame (as a bare dialog is); one with a caption is a box of the size
    // its template gives, so the window manager offers to move and close
    // it, never to maximise it. Either stays above its owner's window.
    if (g->frame == Frame::Captioned)
    {
        const QRect placed = widget->geometry();
        widget->setParent(ownerWidget, caption().empty() ? Qt::Dialog | Qt::FramelessWindowHint
                                                         : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        widget->setGeometry(placed);
        // The window manager takes a window whose least and greatest sizes
        // agree for one it may neither resize nor maximise.
        widget->setFixedSize(placed.size());
    }
    // Modality is set while the window is hidden, because Qt applies a change to a visible window
    // only after it is hidden and shown again.
    if (modal)
        widget->setWindowModality(Qt::ApplicationModal);
    if (g->maximize)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    // Watched before OnInitDialog, so a close request that arrives during it already reaches
    // OnClose.
    g->hook->watch(widget);
    OnInitDialog();
    // OnInitDialog may have removed the window. Making it still succeeded, so this is true, and
    // callers must test isCreated before using the window.
    if (!isCreated())
        return true;
    // A dialog ended within OnInitDialog is never shown; doModal then skips its loop and returns
    // the code at once.
    if (!g->ended)
        widgetOf(*this)->show();
    return true;
}

int Dialog::doModal()
{
    if (!makeWindow(true))
        return -1;
    PromptResponder* responder = promptResponder();
    // Bare dialogs never go to the responder: they run the ordinary loop below even while one is
    // installed.
    if (responder && isCreated() && !g->ended && g->frame == Frame::Captioned)
    {
        // A test answers the dialog: it may drive the controls and end it.
        responder->modalDialog(*this);
        // With no player to wait for, a dialog left open is cancelled so that the caller still
        // gets a definite code.
        if (isCreated() && !g->ended)
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_INFO, __FILE__, __LINE__, "Dialog::doModal",
                       "dialog %s left open by the prompt responder: cancelled", g->templateName.c_str());
            endDialog(IDCANCEL);
        }
    }
    else if (isCreated() && !g->ended)
    {
        QEventLoop loop;
        g->hook->loop = &loop;
        // Cancelled from outside as by its close button.
        ModalLoopScope running([this] { postClose(); });
        loop.exec(QEventLoop::DialogExec);
        // The loop is a local object, so the pointer is cleared before it goes out of scope;
        // otherwise a later endDialog would quit a dead loop.
        g->hook->loop = nullptr;
    }
    // Taken before destroy, so nothing that runs during removal can change what is returned. If
    // the window vanished without endDialog, this is the 0 set by makeWindow.
    const int code = g->result;
    destroy();
    g->modal = false;
    return code;
}

bool Dialog::createModeless()
{
    return makeWindow(false);
}

// The window is hidden and not destroyed, since the call often comes from a handler of one of its
// own buttons. Calling again replaces the code.
void Dialog::endDialog(int result)
{
    g->result = result;
    g->ended = true;
    if (QWidget* w = widgetOf(*this))
        w->hide();
    if (g->hook->loop)
        g->hook->loop->quit();
}

bool Dialog::hasEnded() const
{
    return g->ended;
}
int Dialog::result() const
{
    return g->result;
}
bool Dialog::isModal() const
{
    return g->modal;
}
Window* Dialog::owner() const
{
    return g->owner;
}
const std::string& Dialog::templateName() const
{
    return g->templateName;
}

void Dialog::postClose()
{
    // Without a window there is nothing to post to and the request is dropped.
    if (isCreated())
        postCloseRequest(*this);
}

void Dialog::maximize()
{
    // The flag serves a window not made yet, the call below one that already exists.
    g->maximize = true;
    if (QWidget* w = widgetOf(*this))
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

bool Dialog::isMaximized() const
{
    const QWidget* w = widgetOf(*this);
    return w && (w->windowState() & Qt::WindowMaximized);
}

std::string Dialog::caption() const
{
    return text();
}

bool Dialog::hasControl(int id) const
{
    return dialogControl(*this, id) != nullptr;
}

std::vector<int> Dialog::controlIds() const
{
    std::vector<int> ids;
    // The map is ordered by id, which gives the ascending order; controls already deleted are left
    // out.
    for (const auto& [id, widget] : g->controls)
        if (widget)
            ids.push_back(id);
    return ids;
}

Size Dialog::templateSize() const
{
    return g->templateSize;
}

void Dialog::setClientSize(int width, int height)
{
    // A captioned dialog has a fixed size that a plain resize() could not leave. Zero or negative
    // sizes become 1.
    if (QWidget* w = widgetOf(*this))
        resizeKeepingFixed(w, std::max(width, 1), std::max(height, 1));
    centerOnOwner();
}

void Dialog::centerOnOwner()
{
    QWidget* w = widgetOf(*this);
    if (!w)
        return;
    QWidget* ownerWidget = g->owner ? widgetOf(*g->owner) : nullptr;
    if (ownerWidget)
        ownerWidget = ownerWidget->window();
    const Rect around = ownerWidget ? fromQRect(ownerWidget->geometry()) : screenRect();
    // Half the spare room goes on each side: an owner at 100 and 800 wide puts a 300 wide dialog
    // at 100 + 500 / 2 = 350. A dialog larger than its owner hangs over evenly, and nothing here
    // holds it to the screen.
    w->move(around.left + (around.width() - w->width()) / 2, around.top + (around.height() - w->height()) / 2);
}

// Works from cheap checks to costly ones: name, path, size, nesting, and only then widgets. The
// new controls are gathered in a local map and stored at the end, so a template that fails leaves
// the dialog with no controls.
bool Dialog::loadTemplate()
{
    g->controls.clear();
    g->templateSize = {0, 0};
    const std::string& name = g->templateName;
    if (!validTemplateName(name))
    {
        logTemplateError(name, "not a template name");
        return false;
    }
    std::string why;
    const auto path = GameFiles::Game().Resolve("resources\\dialogs\\" + name + ".ui", &why);
    if (!path)
    {
        logTemplateError(name, "no template file (" + why + ")");
        return false;
    }
    QFile file(QString::fromStdString(path->string()));
    if (!file.open(QIODevice::ReadOnly))
    {
        logTemplateError(name, "cannot read " + path->string());
        return false;
    }
    // The size before the text, the text's nesting before any widget: a
    // template nested past all bounds would make widgets whose painting
    // runs out of stack.
    if (file.size() > static_cast<qint64>(kMaxDialogTemplateSize))
    {
        logTemplateError(name, "template " + path->string() + " is larger than " +
                                   std::to_string(kMaxDialogTemplateSize) + " bytes, which no template is");
        return false;
    }
    // Reads up to one byte past the limit: a file that grew after the size test is then refused by
    // the bounds check, not silently cut short.
    const QByteArray text = file.read(static_cast<qint64>(kMaxDialogTemplateSize) + 1);
    if (std::string bounds; !dialogTemplateWithinBounds(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), &bounds))
    {
        logTemplateError(name, "malformed template " + path->string() + ": " + bounds);
        return false;
    }
    // The loader reads the very bytes that were checked, not the file a second time.
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    QWidget* dialogWidget = widgetOf(*this);
    QUiLoader loader;
    // The form is a temporary child of the dialog's widget. Each failure below deletes it, and its
    // widgets with it; on success they are moved out first.
    QWidget* form = loader.load(&buffer, dialogWidget);
    if (!form)
    {
        logTemplateError(name, "malformed template " + path->string() + ": " + loader.errorString().toStdString());
        return false;
    }
    const auto formUnits = parseDialogUnits(form->property("du").toString());
    // The parser lets zero through, but a form without width or height would give an empty client
    // area.
    if (!formUnits || formUnits->width() <= 0 || formUnits->height() <= 0)
    {
        delete form;
        logTemplateError(name, "the form has no size in dialog units (\"du\")");
        return false;
    }
    const DialogBaseUnits base = dialogBaseUnits();
    // Every widget of the form with a "du" property is placed in pixels; the
    // form's own children move onto the dialog's client area.
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    // Covers nested widgets too. Each rectangle is relative to the widget's own parent, and one
    // without "du" stays where the loader put it.
    for (QWidget* child : all)
    {
        const QVariant du = child->property("du");
        if (!du.isValid())
            continue;
        const auto units = parseDialogUnits(du.toString());
        if (!units)
        {
            // The message is built before the form is deleted, because the child's name goes with
            // it.
            const std::string why = "bad \"du\" of " + child->objectName().toStdString();
            delete form;
            logTemplateError(name, why);
            return false;
        }
        // With a base of 6 by 13, "10,8,50,14" has its edges at 15, 13, 90 and 36, so the control
        // is 75 by 23 pixels.
        const Rect px = dialogUnitsToPixels(*units, base);
        child->setGeometry(toQRect(px));
    }
    std::map<int, QPointer<QWidget>> controls;
    for (QWidget* child : all)
    {
        const QVariant idValue = child->property("id");
        if (!idValue.isValid())
            continue;
        bool ok = false;
        const int id = idValue.toInt(&ok);
        // Ids must fit in 16 bits, and a repeated one fails the whole template, since lookups by
        // id could reach only one of the two.
        if (!ok || id < 0 || id > 0xFFFF || controls.count(id))
        {
            const std::string why = "bad or repeated control id on " + child->objectName().toStdString();
            delete form;
            logTemplateError(name, why);
            return false;
        }
        controls[id] = child;
    }
    // Only direct children are moved; deeper widgets follow their parents.
    const QList<QWidget*> top = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : top)
    {
        // Read before setParent, which hides the widget. A child not shown yet also counts as
        // hidden, so the second test picks out those the template hid on purpose.
        const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
        child->setParent(dialogWidget);
        child->setVisible(!hidden);
    }
    const Rect size = dialogUnitsToPixels(*formUnits, base);
    g->templateSize = {size.width(), size.height()};
    setText(form->windowTitle().toStdString());
    delete form;
    // Resized before centring, because centerOnOwner works from the widget's current size.
    dialogWidget->resize(g->templateSize.cx, g->templateSize.cy);
    centerOnOwner();
    g->controls = std::move(controls);
    // Connected last, so the values set while loading do not reach OnControl before OnInitDialog
    // has run.
    for (const auto& [id, widget] : g->controls)
        connectControl(id, widget.data());
    return true;
}

// The first matching class decides the signals, and a widget of another kind stays silent. Combo
// boxes and line edits report only the player's actions, and a combo box does so even when the
// same entry is picked again. Sliders and spin boxes also report values set by code, so a handler
// that sets one can be called again from within itself.
void Dialog::connectControl(int id, QWidget* widget)
{
    // The dialog's widget is the context here, so clicks stop arriving once the window is gone;
    // the other controls use themselves.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QObject::connect(button, &QAbstractButton::clicked, widgetOf(*this), [this, id] { OnCommand(id); });
    else if (auto* list = qobject_cast<QListWidget*>(widget))
    {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                         [this, id] { notify(id, ControlEvent::SelectionChanged); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [this, id] { notify(id, ControlEvent::DoubleClicked); });
    }
    else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
    {
        // A line wider than the tree is shown whole, the tree scrolling
        // sideways to it, never cut short with an ellipsis.
        tree->setTextElideMode(Qt::ElideNone);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                         [this, id] { notify(id, ControlEvent::SelectionChanged); });
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                         [this, id] { notify(id, ControlEvent::DoubleClicked); });
    }
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        QObject::connect(combo, &QComboBox::activated, combo, [this, id] { notify(id, ControlEvent::SelectionChanged); });
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        QObject::connect(line, &QLineEdit::textEdited, line, [this, id] { notify(id, ControlEvent::TextChanged); });
    else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(text, &QPlainTextEdit::textChanged, text, [this, id] { notify(id, ControlEvent::TextChanged); });
    else if (auto* slider = qobject_cast<QSlider*>(widget))
        QObject::connect(slider, &QSlider::valueChanged, slider, [this, id] { notify(id, ControlEvent::ValueChanged); });
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, id] { notify(id, ControlEvent::ValueChanged); });
}

void Dialog::notify(int id, ControlEvent event)
{
    // Handlers can count on the window: a notification that arrives without one is dropped.
    if (isCreated())
        OnControl(id, event);
}

// An override should pass ids it does not handle on to this version, or OK, Cancel and Help stop
// working. Clicks ignore the returned value.
bool Dialog::OnCommand(int id)
{
    switch (id)
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    case IDHELP:
        OnHelp();
        return true;
    default:
        return false;
    }
}

void Dialog::OnHelp()
{
    static const char* const name = "Dialog::OnHelp";
    const std::string keyword = caption();
    if (const auto path = GameFiles::Game().Resolve("torvale.pdf"))
    {
        // A manual that exists but will not open gets a warning; the notice with the keyword is
        // only for a manual that was not found.
        if (!openDocumentOrTell(path->string(), this))
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_INFO, __FILE__, __LINE__, name,
                       "the desktop could not open %s", path->string().c_str());
        return;
    }
    LogMessage(LOG_TO_PROGRAM, false, LOG_NOTICE, ID_INFO, __FILE__, __LINE__, name,
               "torvale.pdf not found and no help viewer, keyword %s", keyword.c_str());
}

void Dialog::OnPaint(DeviceContext& dc)
{
    // Bare dialogs paint their whole area themselves, so no background is laid down for them.
    if (g->frame != Frame::Captioned)
        return;
    const QColor face = QApplication::palette().color(QPalette::Window);
    // Filling the clip box covers just the part being repainted. The colour is read from the
    // palette on each paint, so a changed theme is followed.
    dc.fillSolidRect(dc.clipBox(), RGB(face.red(), face.green(), face.blue()));
}

// An override may check the input first and return without calling this, which keeps the dialog
// open.
void Dialog::OnOK()
{
    endDialog(IDOK);
}
// OnClose leads here by default, so an override that refuses to cancel also refuses the close
// button.
void Dialog::OnCancel()
{
    endDialog(IDCANCEL);
}

void Dialog::OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags)
{
    // The virtual handlers are called, not endDialog, so the keys obey the same overrides as the
    // buttons.
    if (key == VK_RETURN)
        OnOK();
    else if (key == VK_ESCAPE)
        OnCancel();
    else
        Window::OnKeyDown(key, repeatCount, flags);
}

} // namespace platform
