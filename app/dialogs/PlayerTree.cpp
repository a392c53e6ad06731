/*
 * Marks each formation in a tree with the roster position of the player holding it. ImageIndex
 * gets the position from HolderPosition and turns it into a picture number, or -1 for no picture.
 * CreatePlayerImages has to run first: until then m_numberedIcons is 0 and no formation gets a
 * number.
 */
#include "PlayerTree.h"

#include "GameNames.h"
#include "Item.h"

using namespace platform;

PlayerTree::PlayerTree(const List<Item*>* formations, const std::array<List<Player>, 2>* rosters)
    : OrgTree(kCaption, formations), m_rosters(rosters)
{
}

PlayerTree::~PlayerTree() = default;

void PlayerTree::CreatePlayerImages()
{
    CreateImageList(18, 12, kStrip, nullptr, RGB(255, 255, 255));
    // The organisation tree adds a picture per nationality after the strip;
    // only the strip's icons are numbers.
    m_numberedIcons = Images() ? Images()->count() - NationalityCount : 0;
    if (m_numberedIcons < 0)
        m_numberedIcons = 0;
}

void PlayerTree::BuildWithNumbers()
{
    Build();
    const TreeItem root = getRootItem();
    // Icon 1 exists only when the strip has at least two icons, since numbering starts at 0.
    if (root && Images() && m_numberedIcons > 1)
        setItemImage(root, 1, 1);
}

int PlayerTree::HolderPosition(const std::array<List<Player>, 2>& rosters, const Item* item)
{
    if (!item)
        return 0;
    const int side = SideOfNationality(item->Nationality());
    if (!IsSide(side))
        return 0;
    int position = 1;
    for (const ListNode<Player>* n = rosters[static_cast<std::size_t>(side)].First(); n;
         n = n->next, ++position)
        if (n->value.organisations.Find(item))
            return position;
    return 0;
}

int PlayerTree::ImageIndex(const Item* item) const
{
    if (!m_rosters)
        return -1;
    const int position = HolderPosition(*m_rosters, item);
    // With 10 numbered icons, positions 1 to 9 have a picture; position 10 would already hit the
    // nationality pictures.
    return position > 0 && position < m_numberedIcons ? position : -1;
}

void PlayerTree::Renumber()
{
    const TreeItem root = getRootItem();
    if (!root || !Images())
        return;
    // Starts below the root, so the root keeps the icon set by BuildWithNumbers.
    Renumber(getChildItem(root));
}

void PlayerTree::Renumber(TreeItem line)
{
    // Siblings are walked in the loop and children by recursion.
    for (; line; line = getNextSiblingItem(line))
    {
        const int image = ImageIndex(reinterpret_cast<const Item*>(getItemData(line)));
        setItemImage(line, image, image);
        Renumber(getChildItem(line));
    }
}
