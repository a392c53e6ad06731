/*
 * Gives one interface to two Qt widgets: a method asks controlWidget for a QLineEdit, then, where
 * it applies, for a QPlainTextEdit, and falls back to an empty, zero, false or -1 result. Text,
 * flags and limit live on the widget itself, so a read shows its present state. setText holds back
 * the widget's signals; type does too, but then notifies the dialog itself. The measuring methods
 * work from the widget's own font, margin and layout, so their pixels match what it draws.
 */
#include "controls/Edit.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace platform
{

namespace
{
// Names the dynamic property that holds a multi-line field's limit, since QPlainTextEdit has no
// maximum length of its own. limitText writes it; limit and type read it.
const char* const kLimit = "torvale_limit";
}

void Edit::setText(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    if (auto* line = controlWidget<QLineEdit>(*this))
    {
        const QSignalBlocker quiet(line);
        line->setText(value);
    }
    else if (auto* box = controlWidget<QPlainTextEdit>(*this))
    {
        const QSignalBlocker quiet(box);
        box->setPlainText(value);
    }
}

std::string Edit::text() const
{
    if (auto* line = controlWidget<QLineEdit>(*this))
        return line->text().toStdString();
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return box->toPlainText().toStdString();
    return {};
}

// A negative limit counts as 0. For a one-line field 0 becomes 32767, QLineEdit's default maximum,
// and limit() turns 32767 back into 0, so both methods must use the same number. A multi-line
// field just records the figure, and type() applies it.
void Edit::limitText(int characters)
{
    if (characters < 0)
        characters = 0;
    if (auto* line = controlWidget<QLineEdit>(*this))
        line->setMaxLength(characters == 0 ? 32767 : characters);
    else if (auto* box = controlWidget<QPlainTextEdit>(*this))
        box->setProperty(kLimit, characters);
}

int Edit::limit() const
{
    if (auto* line = controlWidget<QLineEdit>(*this))
        return line->maxLength() == 32767 ? 0 : line->maxLength();
    // A property that was never set converts to 0, which reads as no limit.
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return box->property(kLimit).toInt();
    return 0;
}

void Edit::setReadOnly(bool readOnly)
{
    if (auto* line = controlWidget<QLineEdit>(*this))
        line->setReadOnly(readOnly);
    else if (auto* box = controlWidget<QPlainTextEdit>(*this))
        box->setReadOnly(readOnly);
}

bool Edit::isReadOnly() const
{
    if (auto* line = controlWidget<QLineEdit>(*this))
        return line->isReadOnly();
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return box->isReadOnly();
    return false;
}

void Edit::setPasswordEcho(bool password)
{
    if (auto* line = controlWidget<QLineEdit>(*this))
        line->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

bool Edit::isPasswordEcho() const
{
    auto* line = controlWidget<QLineEdit>(*this);
    return line && line->echoMode() == QLineEdit::Password;
}

void Edit::setTabStops(int dialogUnits)
{
    if (dialogUnits <= 0)
        return;
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
    {
        // The units go in as the right edge of a rectangle, and the converted right edge is the
        // tab distance.
        const Rect px = dialogUnitsToPixels({0, 0, dialogUnits, 0});
        box->setTabStopDistance(px.right);
    }
}

int Edit::tabStopPixels() const
{
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return static_cast<int>(box->tabStopDistance());
    return 0;
}

int Edit::textWidth(const std::string& text) const
{
    const QString value = QString::fromStdString(text);
    if (auto* line = controlWidget<QLineEdit>(*this))
        return QFontMetrics(line->font()).horizontalAdvance(value);
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return QFontMetrics(box->document()->defaultFont()).horizontalAdvance(value);
    return 0;
}

// Adds the document's margin, rounded to whole pixels, to the text's width: a margin of 4 and a
// text 50 wide give 54.
int Edit::lineStartEnd(const std::string& text) const
{
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
        return static_cast<int>(std::lround(box->document()->documentMargin())) + textWidth(text);
    return textWidth(text);
}

int Edit::characterX(int line, int column) const
{
    auto* box = controlWidget<QPlainTextEdit>(*this);
    if (!box || line < 0 || column < 0)
        return -1;
    const QTextBlock block = box->document()->findBlockByNumber(line);
    // A block's length counts its closing separator, so "abc" has length 4 and columns 0 to 3 are
    // accepted, 3 being the end of the line.
    if (!block.isValid() || column > block.length() - 1)
        return -1;
    // The plain text layout lays out blocks only when needed; without this call a block not yet
    // drawn could have no lines to measure.
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout()))
        layout->ensureBlockLayout(block);
    const QTextLayout* text = block.layout();
    if (!text || text->lineCount() == 0)
        return -1;
    const QTextLine drawn = text->lineForTextPosition(column);
    if (!drawn.isValid())
        return -1;
    return static_cast<int>(std::lround(drawn.cursorToX(column)));
}

// Refusal comes before any change, so a false result leaves the text as it was. The widget's
// signals are blocked while the text is replaced, which leaves the notify at the end as this
// call's one report.
bool Edit::type(const std::string& text)
{
    QString value = QString::fromStdString(text);
    if (auto* line = controlWidget<QLineEdit>(*this))
    {
        if (line->isReadOnly() || !line->isEnabled())
            return false;
        value.truncate(line->maxLength());
        {
            const QSignalBlocker quiet(line);
            line->setText(value);
        }
    }
    else if (auto* box = controlWidget<QPlainTextEdit>(*this))
    {
        if (box->isReadOnly() || !box->isEnabled())
            return false;
        // With a limit of 5, "abcdefg" becomes "abcde"; 0 means the text is not cut.
        const int max = box->property(kLimit).toInt();
        if (max > 0)
            value.truncate(max);
        const QSignalBlocker quiet(box);
        box->setPlainText(value);
    }
    else
        return false;
    dialog()->notify(id(), ControlEvent::TextChanged);
    return true;
}

void Edit::scrollToEnd()
{
    if (auto* box = controlWidget<QPlainTextEdit>(*this))
    {
        // Moving the cursor also drops any selection. The scroll bar is then set to its maximum,
        // the very condition isScrolledToEnd tests.
        box->moveCursor(QTextCursor::End);
        box->ensureCursorVisible();
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    }
}

// A text that fits without scrolling has value and maximum both 0, so it counts as scrolled to the
// end.
bool Edit::isScrolledToEnd() const
{
    auto* box = controlWidget<QPlainTextEdit>(*this);
    return box && box->verticalScrollBar()->value() == box->verticalScrollBar()->maximum();
}

} // namespace platform
