#include "controls/Edit.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>

namespace platform
{

namespace
{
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
        box->moveCursor(QTextCursor::End);
        box->ensureCursorVisible();
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    }
}

bool Edit::isScrolledToEnd() const
{
    auto* box = controlWidget<QPlainTextEdit>(*this);
    return box && box->verticalScrollBar()->value() == box->verticalScrollBar()->maximum();
}

} // namespace platform
