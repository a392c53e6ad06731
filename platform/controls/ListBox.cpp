/*
 * Drives a QListWidget by line index, checking the index before the widget is touched. Changes to
 * lines and selection are made with the list's signals blocked; choose and doubleClick build on
 * the silent setCurSel and then notify the dialog themselves. Each line's value sits in its item
 * under kDataRole, so it moves with the line when the list is sorted. In owner-drawn mode a
 * delegate calls the owner's function, and painting on screen and renderItem share its render
 * method.
 */
#include "controls/ListBox.h"

#include "controls/ControlQt.h"
#include "gdi/BitmapData.h"
#include "gdi/RegionImpl.h"
#include "window/Dialog.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace platform
{

namespace
{
constexpr int kDataRole = Qt::UserRole;

// Draws every line through the owner's function, into a bitmap of the line.
class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    // In the initialisers the bracketed names are the parameters, which hide the fields of the
    // same name.
    OwnerDrawDelegate(QObject* parent, int height, ListBox::DrawFunction draw)
        : QStyledItemDelegate(parent), height(height), draw(std::move(draw))
    {
    }

    Bitmap render(const QRect& rect, const QModelIndex& index, bool selected, bool focused) const
    {
        // An empty rectangle still gets a bitmap of 1 by 1 pixel.
        Bitmap line(std::max(rect.width(), 1), std::max(rect.height(), 1));
        line.fill(RGB(255, 255, 255));
        if (draw)
        {
            DeviceContext dc = DeviceContext::forBitmap(line);
            // Shifts the origin so that the owner can draw in list coordinates: for a line whose
            // top is at 40, drawing at y 40 lands on row 0 of the bitmap. The clip set below uses
            // the same coordinates, so it must follow this shift.
            dc.setViewportOrg(-rect.left(), -rect.top());
            ListDrawItem item;
            item.index = index.row();
            item.rect = fromQRect(rect);
            item.selected = selected;
            item.focused = focused;
            item.data = static_cast<LParam>(index.data(kDataRole).toLongLong());
            dc.intersectClipRect(item.rect);
            draw(dc, item);
        }
        return line;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Bitmap line = render(option.rect, index, (option.state & QStyle::State_Selected) != 0,
                                   (option.state & QStyle::State_HasFocus) != 0);
        painter->drawImage(option.rect.topLeft(), line.data()->image);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), height);
    }

    int height;
    ListBox::DrawFunction draw;
};

// Finds out whether the list is owner-drawn from the delegate's type, so there is no separate flag
// to keep in step. The class has no Q_OBJECT, hence dynamic_cast; null means a plain list or no
// list.
OwnerDrawDelegate* ownerDraw(QListWidget* list)
{
    return list ? dynamic_cast<OwnerDrawDelegate*>(list->itemDelegate()) : nullptr;
}
} // namespace

int ListBox::addString(const std::string& text)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list)
        return -1;
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kDataRole, 0LL);
    // Blocks only the list's own signals. Its model is a separate object and still tells the view
    // about the new line.
    const QSignalBlocker quiet(list);
    list->addItem(item);
    // Asks for the row instead of assuming the last one, because a sorted list places the item
    // itself: "b" added to "a" and "c" gets 1.
    return list->row(item);
}

int ListBox::insertString(int index, const std::string& text)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < -1 || index > list->count())
        return -1;
    if (index == -1)
        index = list->count();
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kDataRole, 0LL);
    const QSignalBlocker quiet(list);
    list->insertItem(index, item);
    return list->row(item);
}

int ListBox::deleteString(int index)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return -1;
    const QSignalBlocker quiet(list);
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void ListBox::resetContent()
{
    if (auto* list = controlWidget<QListWidget>(*this))
    {
        const QSignalBlocker quiet(list);
        list->clear();
    }
}

int ListBox::getCount() const
{
    auto* list = controlWidget<QListWidget>(*this);
    return list ? list->count() : 0;
}

std::string ListBox::getText(int index) const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return {};
    return list->item(index)->text().toStdString();
}

// A bad index is refused before anything changes. For -1 both the selection and the current row
// are cleared, since Qt keeps them apart; otherwise ClearAndSelect drops the old selection as it
// sets the new one.
bool ListBox::setCurSel(int index)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < -1 || index >= list->count())
        return false;
    const QSignalBlocker quiet(list);
    if (index == -1)
    {
        list->clearSelection();
        list->setCurrentRow(-1);
    }
    else
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return true;
}

// Reads the selection and not the current row, because a line can be current without being
// selected.
int ListBox::getCurSel() const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list)
        return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

bool ListBox::setItemData(int index, LParam data)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return false;
    list->item(index)->setData(kDataRole, static_cast<qlonglong>(data));
    return true;
}

LParam ListBox::getItemData(int index) const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return 0;
    return static_cast<LParam>(list->item(index)->data(kDataRole).toLongLong());
}

void ListBox::setSorted(bool sorted)
{
    if (auto* list = controlWidget<QListWidget>(*this))
    {
        list->setSortingEnabled(sorted);
        // The setting alone governs later insertions; lines already present are put in order here.
        // Sorting moves lines, so indexes obtained earlier may then name other lines. Turning it
        // off leaves the present order.
        if (sorted)
            list->sortItems();
    }
}

// A height above 0 installs the owner's delegate; 0 or less goes back to Qt's standard drawing.
void ListBox::setOwnerDraw(int height, DrawFunction draw)
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list)
        return;
    QAbstractItemDelegate* old = list->itemDelegate();
    if (height > 0)
    {
        list->setItemDelegate(new OwnerDrawDelegate(list, height, std::move(draw)));
        list->setUniformItemSizes(true);
    }
    else
        list->setItemDelegate(new QStyledItemDelegate(list));
    // The list does not delete a delegate that is replaced. It is removed only if the list is its
    // parent, and through deleteLater, so that one still in use by the current event outlives it.
    if (old && old->parent() == list)
        old->deleteLater();
    // Line positions were worked out with the old heights, so they are computed again before the
    // repaint.
    list->doItemsLayout();
    list->viewport()->update();
}

bool ListBox::isOwnerDraw() const
{
    return ownerDraw(controlWidget<QListWidget>(*this)) != nullptr;
}

// Owner-drawn lists answer even when empty. A plain list measures its first line, so with no lines
// it gives 0.
int ListBox::itemHeight() const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (const OwnerDrawDelegate* d = ownerDraw(list))
        return d->height;
    if (list && list->count() > 0)
        return list->visualItemRect(list->item(0)).height();
    return 0;
}

Bitmap ListBox::renderItem(int index) const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return {};
    const int width = list->viewport()->width();
    const OwnerDrawDelegate* d = ownerDraw(list);
    const QModelIndex modelIndex = list->model()->index(index, 0);
    const bool selected = list->item(index)->isSelected();
    const bool focused = list->hasFocus() && list->currentRow() == index;
    if (d)
    {
        // The rectangle the list gives the line when it is scrolled to the top.
        const QRect rect(0, index * d->height, width, d->height);
        return d->render(rect, modelIndex, selected, focused);
    }
    QRect rect = list->visualItemRect(list->item(index));
    rect.setWidth(width);
    // At least 1 by 1 pixel, as a painter cannot work on an empty image.
    QImage image(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = QRect(QPoint(0, 0), rect.size());
        if (selected)
            option.state |= QStyle::State_Selected;
        list->itemDelegate()->paint(&painter, option, modelIndex);
    }
    Bitmap line(image.width(), image.height());
    line.data()->image = image.convertToFormat(QImage::Format_RGB32);
    return line;
}

// Refuses -1 itself, because setCurSel would take it as a request to clear the selection. The
// selection is in place before the dialog is told, so a handler that calls getCurSel sees the new
// line.
bool ListBox::choose(int index)
{
    if (index < 0 || !setCurSel(index))
        return false;
    dialog()->notify(id(), ControlEvent::SelectionChanged);
    return true;
}

// The dialog gets two notices in this order: SelectionChanged from choose, then DoubleClicked.
bool ListBox::doubleClick(int index)
{
    if (!choose(index))
        return false;
    dialog()->notify(id(), ControlEvent::DoubleClicked);
    return true;
}

int ListBox::lineWidth(int index) const
{
    auto* list = controlWidget<QListWidget>(*this);
    if (!list || index < 0 || index >= list->count())
        return 0;
    // Spacing lies on both sides of a line: a hint of 120 with spacing 2 gives 124.
    return list->sizeHintForIndex(list->model()->index(index, 0)).width() + 2 * list->spacing();
}

int ListBox::visibleWidth() const
{
    auto* list = controlWidget<QListWidget>(*this);
    return list ? list->viewport()->width() : 0;
}

} // namespace platform
