/*
 * Reads and writes the caption of a QLabel or, failing that, the title of a QGroupBox. Both
 * methods try the widgets in the same order; with neither, setText does nothing and text is empty.
 */
#include "controls/Static.h"

#include "controls/ControlQt.h"

#include <QGroupBox>
#include <QLabel>

namespace platform
{

void Static::setText(const std::string& text)
{
    if (auto* label = controlWidget<QLabel>(*this))
        label->setText(QString::fromStdString(text));
    else if (auto* group = controlWidget<QGroupBox>(*this))
        group->setTitle(QString::fromStdString(text));
}

std::string Static::text() const
{
    if (auto* label = controlWidget<QLabel>(*this))
        return label->text().toStdString();
    if (auto* group = controlWidget<QGroupBox>(*this))
        return group->title().toStdString();
    return {};
}

} // namespace platform
