#pragma once

#include "OrgItemMap.h"

#include "List.h"
#include "String.h"

#include "controls/ImageList.h"
#include "controls/TreeCtrl.h"
#include "gdi/Types.h"

#include <array>
#include <memory>

class Item;

// The order of battle as a tree of formations with level and flag pictures,
// on a dialog's tree control (attach it to the control, then Build). Units
// are not listed, and neither is any formation of a side whose side-hidden
// flag is set (a side played by the opponent under fog of war).
//
// The image list made by CreateImageList: image 0 the first bitmap (the
// star), images 1 to 8 the second (the pictures of levels 0 to 7), images 9
// to 59 the flags of nationalities 0 to 50: "<Nationality>/Flag.bmp" of the
// game folder, its top-left image only, or the first bitmap where the flag
// is missing. Bitmap resources are "resources/<name>.bmp" of the game folder.
class OrgTree : public platform::TreeCtrl
{
public:
    static constexpr int FlagImageBase = 9;

    // The item list is not owned and must outlive the tree's use of it.
    OrgTree(String rootTitle, const List<Item*>* items);
    ~OrgTree() override;

    // Replaces the image list and hands it to the tree. When a bitmap
    // resource is missing or unreadable the tree has no pictures (a WARNING
    // line names it).
    void CreateImageList(int width, int height, const char* firstBitmap, const char* secondBitmap,
                         platform::ColorRef maskColor);
    void CreateItemMap();
    // Fills the tree: the root line with the title, then every listed
    // formation below it in list order, the root expanded.
    void Build();
    // The item's line: by the item map when there is one, else by a search of
    // the tree (depth first, children before following siblings).
    platform::TreeItem FindItem(const Item* item) const;
    Item* GetSelectedItem() const;
    // The picture of an item: its flag when it is at the top or its
    // nationality differs from its parent's, else the picture of its level.
    // A nationality outside 0 to 50 has no flag and shows the star.
    virtual int ImageIndex(const Item* item) const;

    void SetSideHidden(int side, bool hidden);
    bool IsSideHidden(int side) const;
    const platform::ImageList* Images() const { return m_images.get(); }
    const OrgItemMap* ItemMap() const { return m_map.get(); }
    const String& RootTitle() const { return m_rootTitle; }

private:
    void Insert(Item* item, platform::TreeItem parent);
    platform::TreeItem Search(platform::TreeItem line, const Item* item) const;

    String m_rootTitle;
    const List<Item*>* m_items;
    std::unique_ptr<platform::ImageList> m_images;
    std::unique_ptr<OrgItemMap> m_map;
    std::array<bool, 2> m_sideHidden{false, false};
};
