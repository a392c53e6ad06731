/*
 * Fills a tree control from the item list and keeps items and lines tied both ways: each line
 * carries its item's pointer as data, and the map, when there is one, leads from the item to the
 * line. Build reads the pictures, the map and the side flags as they stand when it runs, so a
 * later change to any of them does not rework the lines already there. Lines reach the map only
 * through Insert, which Build starts at the root and which then calls itself for the children.
 */
#include "OrgTree.h"

#include "CompoundItem.h"
#include "Dib.h"
#include "Drawing.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"

#include "gdi/Bitmap.h"

#include <string>

using namespace platform;

namespace
{
// A game-folder picture as a bitmap, or null when it is missing or refused.
Bitmap ReadBitmap(const std::string& name, bool logMissing)
{
    if (!GameFiles::Game().Exists(name))
    {
        if (logMissing)
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__,
                       "OrgTree::CreateImageList", "%s not found: the organisation tree has no pictures",
                       name.c_str());
        return {};
    }
    const Dib dib(name.c_str());
    Bitmap bitmap;
    if (dib.IsEmpty() || !CreateBitmapFromDib(bitmap, dib))
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                   "OrgTree::CreateImageList", "%s is not drawn: %s", name.c_str(), dib.Error().c_str());
        return {};
    }
    return bitmap;
}

std::string ResourceBitmap(const char* name)
{
    return std::string("resources/") + name + ".bmp";
}
} // namespace

OrgTree::OrgTree(String rootTitle, const List<Item*>* items)
    : m_rootTitle(std::move(rootTitle)), m_items(items)
{
}

OrgTree::~OrgTree() = default;

void OrgTree::CreateImageList(int width, int height, const char* firstBitmap, const char* secondBitmap,
                              ColorRef maskColor)
{
    m_images.reset();
    auto images = std::make_unique<ImageList>(width, height, maskColor);
    const Bitmap first = firstBitmap ? ReadBitmap(ResourceBitmap(firstBitmap), true) : Bitmap();
    Bitmap second;
    if (secondBitmap)
        second = ReadBitmap(ResourceBitmap(secondBitmap), true);
    // Image indexes are positions in the list, so the first strip must go in before the second and
    // both before the flags. A second bitmap that was not asked for is no failure.
    if (first.isNull() || (secondBitmap && second.isNull()) || images->addStrip(first) < 0 ||
        (secondBitmap && images->addStrip(second) < 0))
    {
        // m_images stays null here, and Insert then gives its lines image -1.
        setImageList(ImageList());
        return;
    }
    for (int n = 0; n < NationalityCount; ++n)
    {
        // One image per nationality, whatever the flag's size, so that the
        // later flags keep their indexes.
        const Bitmap flag = ReadBitmap(std::string(NationalityNameOrX(n).c_str()) + "/Flag.bmp", false);
        images->addImage(flag.isNull() ? first : flag);
    }
    m_images = std::move(images);
    setImageList(*m_images);
}

void OrgTree::CreateItemMap()
{
    // The new map is empty, and FindItem does not fall back to searching while a map exists, so
    // items are found only after the next Build.
    m_map = std::make_unique<OrgItemMap>();
}

void OrgTree::Build()
{
    // The map keeps the first line stored for an item, so entries from the previous tree would
    // block the new ones and lead to deleted lines.
    if (m_map)
        m_map = std::make_unique<OrgItemMap>();
    deleteAllItems();
    const TreeItem root = insertItem(m_rootTitle.c_str());
    if (m_items)
        for (const ListNode<Item*>* n = m_items->First(); n; n = n->next)
            Insert(n->value, root);
    expand(root);
}

void OrgTree::Insert(Item* item, TreeItem parent)
{
    // The recursion stops at units and at null entries.
    if (!item || item->IsUnit())
        return;
    // Returning before the children are visited drops the whole branch, whatever nationality the
    // subordinates have. A nationality that belongs to no side is never hidden.
    const int side = SideOfNationality(item->Nationality());
    if (IsSide(side) && m_sideHidden[static_cast<std::size_t>(side)])
        return;
    int image = -1;
    if (m_images)
    {
        // ImageIndex is virtual and knows nothing of the list's size, so an index past the end
        // becomes "no picture".
        image = ImageIndex(item);
        if (image >= m_images->count())
            image = -1;
    }
    const TreeItem line = insertItem(item->Name().c_str(), image, image, parent, TVI_LAST);
    if (!line)
        return;
    setItemData(line, reinterpret_cast<LParam>(item));
    if (m_map)
        m_map->Insert(item, line);
    if (const auto* compound = dynamic_cast<const CompoundItem*>(item))
        for (const ListNode<Item*>* n = compound->Children().First(); n; n = n->next)
            Insert(n->value, line);
}

TreeItem OrgTree::FindItem(const Item* item) const
{
    if (!item)
        return {};
    if (m_map)
        return m_map->Find(item);
    return Search(getRootItem(), item);
}

TreeItem OrgTree::Search(TreeItem line, const Item* item) const
{
    for (; line; line = getNextSiblingItem(line))
    {
        // FindItem has already turned away null, so a line without an item cannot match.
        if (reinterpret_cast<const Item*>(getItemData(line)) == item)
            return line;
        if (const TreeItem found = Search(getChildItem(line), item))
            return found;
    }
    return {};
}

Item* OrgTree::GetSelectedItem() const
{
    const TreeItem line = getSelectedItem();
    return line ? reinterpret_cast<Item*>(getItemData(line)) : nullptr;
}

int OrgTree::ImageIndex(const Item* item) const
{
    if (!item)
        return -1;
    const Item* parent = item->Parent();
    const bool flag = !parent || parent->Nationality() != item->Nationality();
    if (!flag)
        return item->Level() + 1;
    // Nationality 5 at the top shows image 14, while a level 3 formation under a parent of its own
    // nationality shows image 4.
    return IsNationality(item->Nationality()) ? item->Nationality() + FlagImageBase : 0;
}

void OrgTree::SetSideHidden(int side, bool hidden)
{
    if (IsSide(side))
        m_sideHidden[static_cast<std::size_t>(side)] = hidden;
}

bool OrgTree::IsSideHidden(int side) const
{
    return IsSide(side) && m_sideHidden[static_cast<std::size_t>(side)];
}
