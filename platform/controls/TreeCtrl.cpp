/*
 * Wraps a QTreeWidget behind handles that are the addresses of its items. Each item stores its
 * value and two image indexes under data roles; its icon is derived from those indexes and the
 * image list kept on the tree. Items and image list can therefore come in either order, as
 * setImageList redoes the icons of items already there. A handle may be used only while its item
 * exists, and deleteAllItems ends them all. Inserting and clearing are silent, while selectItem
 * lets the tree's signal through.
 */
#include "controls/TreeCtrl.h"

#include "controls/ControlQt.h"
#include "gdi/BitmapData.h"
#include "window/Dialog.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QTreeWidget>

#include <vector>

namespace platform
{

namespace
{
// Three roles on column 0: the caller's value, the normal image index and the index used while
// selected.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;

// The tree's copy of its image list, kept on the widget.
class TreeImages : public QObject
{
public:
    // The tree becomes the parent, so this object is deleted with it. The class has no Q_OBJECT,
    // so the object name is what treeImages finds it by; the two strings must stay equal.
    explicit TreeImages(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("torvale_tree_images"));
    }
    ImageList images;
    // One icon for each image, at the same index as in images.
    std::vector<QIcon> icons;
};

TreeImages* treeImages(QTreeWidget* tree)
{
    return tree ? tree->findChild<TreeImages*>(QStringLiteral("torvale_tree_images"),
                                               Qt::FindDirectChildrenOnly)
                : nullptr;
}

// TVI_ROOT, TVI_FIRST and TVI_LAST are markers and not addresses, so they must be sorted out
// before the cast.
QTreeWidgetItem* itemOf(TreeItem item)
{
    if (!item || item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST)
        return nullptr;
    return reinterpret_cast<QTreeWidgetItem*>(item.value);
}

TreeItem handleOf(QTreeWidgetItem* item)
{
    return TreeItem{reinterpret_cast<std::uintptr_t>(item)};
}

// An image index out of range gives an empty icon, whatever selectedImage is. A selectedImage out
// of range is left out: with 4 images, 2 and 5 give an icon made from picture 2 alone.
QIcon iconFor(QTreeWidget* tree, int image, int selectedImage)
{
    const TreeImages* t = treeImages(tree);
    if (!t || image < 0 || image >= static_cast<int>(t->icons.size()))
        return {};
    QIcon icon = t->icons[static_cast<std::size_t>(image)];
    // The icon is a copy, so adding the selected picture does not alter the shared one in the
    // list.
    if (selectedImage >= 0 && selectedImage < static_cast<int>(t->icons.size()) && selectedImage != image)
        icon.addPixmap(
            t->icons[static_cast<std::size_t>(selectedImage)].pixmap(t->images.width(), t->images.height()),
            QIcon::Selected);
    return icon;
}

void applyImage(QTreeWidget* tree, QTreeWidgetItem* item)
{
    item->setIcon(
        0, iconFor(tree, item->data(0, kImageRole).toInt(), item->data(0, kSelectedImageRole).toInt()));
}

// Goes down through all descendants, so collapsed branches get their icons too.
void applyAll(QTreeWidget* tree, QTreeWidgetItem* item)
{
    applyImage(tree, item);
    for (int i = 0; i < item->childCount(); ++i)
        applyAll(tree, item->child(i));
}
} // namespace

TreeItem TreeCtrl::insertItem(const std::string& text, int image, int selectedImage, TreeItem parent,
                              TreeItem after)
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    if (!tree)
        return {};
    // A null handle or a marker gives no parent item, and the new item goes to the top level.
    QTreeWidgetItem* parentItem = itemOf(parent);
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    item->setData(0, kDataRole, 0LL);
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    applyImage(tree, item);
    const int count = parentItem ? parentItem->childCount() : tree->topLevelItemCount();
    // The end is the default; it also serves when after is null, TVI_LAST or an item that is not a
    // child of this parent. Among A, B and C, inserting after A finds 0 and gives position 1.
    int position = count;
    if (after == TVI_FIRST)
        position = 0;
    else if (QTreeWidgetItem* sibling = itemOf(after))
    {
        const int at = parentItem ? parentItem->indexOfChild(sibling) : tree->indexOfTopLevelItem(sibling);
        if (at >= 0)
            position = at + 1;
    }
    const QSignalBlocker quiet(tree);
    if (parentItem)
        parentItem->insertChild(position, item);
    else
        tree->insertTopLevelItem(position, item);
    return handleOf(item);
}

void TreeCtrl::deleteAllItems()
{
    if (auto* tree = controlWidget<QTreeWidget>(*this))
    {
        const QSignalBlocker quiet(tree);
        tree->clear();
    }
}

int TreeCtrl::getCount() const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    if (!tree)
        return 0;
    int n = 0;
    // Walks the whole tree, collapsed branches included, so the cost grows with the number of
    // items.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

TreeItem TreeCtrl::getRootItem() const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    return tree && tree->topLevelItemCount() > 0 ? handleOf(tree->topLevelItem(0)) : TreeItem{};
}

TreeItem TreeCtrl::getChildItem(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i && i->childCount() > 0 ? handleOf(i->child(0)) : TreeItem{};
}

TreeItem TreeCtrl::getNextSiblingItem(TreeItem item) const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    QTreeWidgetItem* i = itemOf(item);
    if (!tree || !i)
        return {};
    // Top-level items have no parent item, so their order has to come from the tree.
    if (QTreeWidgetItem* p = i->parent())
    {
        const int at = p->indexOfChild(i);
        return at + 1 < p->childCount() ? handleOf(p->child(at + 1)) : TreeItem{};
    }
    const int at = tree->indexOfTopLevelItem(i);
    // An item that is not at this tree's top level gives -1; without the first test, -1 + 1 would
    // return the first item as its sibling.
    return at >= 0 && at + 1 < tree->topLevelItemCount() ? handleOf(tree->topLevelItem(at + 1)) : TreeItem{};
}

TreeItem TreeCtrl::getParentItem(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i && i->parent() ? handleOf(i->parent()) : TreeItem{};
}

std::string TreeCtrl::getItemText(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i ? i->text(0).toStdString() : std::string();
}

bool TreeCtrl::setItemData(TreeItem item, LParam data)
{
    QTreeWidgetItem* i = itemOf(item);
    if (!i)
        return false;
    i->setData(0, kDataRole, static_cast<qlonglong>(data));
    return true;
}

LParam TreeCtrl::getItemData(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i ? static_cast<LParam>(i->data(0, kDataRole).toLongLong()) : 0;
}

// Gives the index as it was stored, even if the image list has no such picture; -1 means no item.
int TreeCtrl::getItemImage(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i ? i->data(0, kImageRole).toInt() : -1;
}

int TreeCtrl::getItemSelectedImage(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i ? i->data(0, kSelectedImageRole).toInt() : -1;
}

bool TreeCtrl::setItemImage(TreeItem item, int image, int selectedImage)
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    QTreeWidgetItem* i = itemOf(item);
    if (!tree || !i)
        return false;
    i->setData(0, kImageRole, image);
    i->setData(0, kSelectedImageRole, selectedImage);
    applyImage(tree, i);
    return true;
}

// True means that the handle named an item, not that it has children to show.
bool TreeCtrl::expand(TreeItem item, bool open)
{
    QTreeWidgetItem* i = itemOf(item);
    if (!i)
        return false;
    i->setExpanded(open);
    return true;
}

bool TreeCtrl::isExpanded(TreeItem item) const
{
    QTreeWidgetItem* i = itemOf(item);
    return i && i->isExpanded();
}

// A null handle clears the selection, but a marker such as TVI_ROOT is refused.
bool TreeCtrl::selectItem(TreeItem item)
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    if (!tree)
        return false;
    QTreeWidgetItem* i = itemOf(item);
    if (item && !i)
        return false;
    // The tree's own signal tells the dialog.
    tree->setCurrentItem(i);
    // Having no current item does not by itself deselect, so the selection is cleared as well.
    if (!i)
        tree->clearSelection();
    return true;
}

// Returns the tree's current item, the one selectItem sets; with none, the address is 0 and the
// handle null.
TreeItem TreeCtrl::getSelectedItem() const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    return tree ? handleOf(tree->currentItem()) : TreeItem{};
}

// Replaces the tree's copy of the list and rebuilds all icons from it. An empty list leaves every
// item without a picture, though the stored indexes remain for a later list.
void TreeCtrl::setImageList(const ImageList& images)
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    if (!tree)
        return;
    TreeImages* t = treeImages(tree);
    if (!t)
        t = new TreeImages(tree);
    t->images = images;
    t->icons.clear();
    for (int i = 0; i < images.count(); ++i)
    {
        // The pictures need an alpha channel before pixels can be made transparent.
        QImage picture = images.image(i).data()->image.convertToFormat(QImage::Format_ARGB32);
        // qRgb sets alpha to 255, so a mask of RGB(255, 0, 255) becomes 0xFFFF00FF. The test below
        // forces the pixel's alpha to 255 too, so only colour is compared; a match becomes 0,
        // fully transparent.
        const QRgb mask =
            qRgb(GetRValue(images.maskColor()), GetGValue(images.maskColor()), GetBValue(images.maskColor()));
        for (int y = 0; y < picture.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((line[x] | 0xFF000000u) == mask)
                    line[x] = 0;
        }
        t->icons.emplace_back(QPixmap::fromImage(picture));
    }
    if (!images.isNull())
        tree->setIconSize(QSize(images.width(), images.height()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        applyAll(tree, tree->topLevelItem(i));
}

Bitmap TreeCtrl::itemImage(TreeItem item) const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    const TreeImages* t = treeImages(tree);
    if (!t)
        return {};
    // For a null handle the index is -1, and the image list answers that with a null bitmap.
    return t->images.image(getItemImage(item));
}

int TreeCtrl::lineWidth(TreeItem item) const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    QTreeWidgetItem* line = itemOf(item);
    // A handle from another tree is turned away, as its position here would mean nothing.
    if (!tree || !line || line->treeWidget() != tree)
        return 0;
    const QRect rect = tree->visualItemRect(line);
    const int scrolled = tree->horizontalScrollBar() ? tree->horizontalScrollBar()->value() : 0;
    // The left edge includes the indentation but shifts with scrolling, so the scroll offset is
    // added back: an edge at 10 after scrolling 30, with a hint of 100, gives 140.
    return rect.left() + scrolled + tree->sizeHintForIndex(tree->indexFromItem(line)).width();
}

int TreeCtrl::visibleWidth() const
{
    auto* tree = controlWidget<QTreeWidget>(*this);
    return tree ? tree->viewport()->width() : 0;
}

} // namespace platform
