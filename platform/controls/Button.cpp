/*
 * Passes text and clicks to the Qt button behind the handle.
 */
#include "controls/Button.h"

#include "controls/ControlQt.h"

#include <QAbstractButton>

namespace platform
{

void Button::setText(const std::string& text)
{
    if (auto* b = controlWidget<QAbstractButton>(*this))
        b->setText(QString::fromStdString(text));
}

std::string Button::text() const
{
    auto* b = controlWidget<QAbstractButton>(*this);
    return b ? b->text().toStdString() : std::string();
}

bool Button::click()
{
    auto* b = controlWidget<QAbstractButton>(*this);
    // Tests isHidden, not isVisible, so a button can be clicked before its dialog is shown.
    if (!b || !b->isEnabled() || b->isHidden())
        return false;
    b->click();
    return true;
}

} // namespace platform
