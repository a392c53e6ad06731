/*
 * Works the Qt combo box behind the handle: lines, their values and the selection. Changes made by
 * the program block the box's signals, while choose also notifies the dialog itself.
 */
#include "controls/ComboBox.h"

#include "controls/ControlQt.h"
#include "window/Dialog.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace platform
{

int ComboBox::addString(const std::string& text)
{
    auto* box = controlWidget<QComboBox>(*this);
    if (!box)
        return -1;
    // The first line added to an empty box can move Qt's selection; blocking keeps that silent.
    const QSignalBlocker quiet(box);
    // The value starts at 0, which getItemData also answers for a bad index.
    box->addItem(QString::fromStdString(text), 0LL);
    return box->count() - 1;
}

void ComboBox::resetContent()
{
    if (auto* box = controlWidget<QComboBox>(*this))
    {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

int ComboBox::getCount() const
{
    auto* box = controlWidget<QComboBox>(*this);
    return box ? box->count() : 0;
}

std::string ComboBox::getText(int index) const
{
    auto* box = controlWidget<QComboBox>(*this);
    if (!box || index < 0 || index >= box->count())
        return {};
    return box->itemText(index).toStdString();
}

bool ComboBox::setCurSel(int index)
{
    auto* box = controlWidget<QComboBox>(*this);
    // Index -1 is let through because it clears the selection.
    if (!box || index < -1 || index >= box->count())
        return false;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
    return true;
}

int ComboBox::getCurSel() const
{
    auto* box = controlWidget<QComboBox>(*this);
    return box ? box->currentIndex() : -1;
}

bool ComboBox::setItemData(int index, LParam data)
{
    auto* box = controlWidget<QComboBox>(*this);
    if (!box || index < 0 || index >= box->count())
        return false;
    box->setItemData(index, static_cast<qlonglong>(data));
    return true;
}

LParam ComboBox::getItemData(int index) const
{
    auto* box = controlWidget<QComboBox>(*this);
    if (!box || index < 0 || index >= box->count())
        return 0;
    return static_cast<LParam>(box->itemData(index).toLongLong());
}

bool ComboBox::choose(int index)
{
    // Unlike setCurSel, a choice cannot be -1.
    if (index < 0 || !setCurSel(index))
        return false;
    // The dialog is not null here, as setCurSel succeeds only when a widget was found through it.
    // Choosing the line already selected notifies again.
    dialog()->notify(id(), ControlEvent::SelectionChanged);
    return true;
}

} // namespace platform
