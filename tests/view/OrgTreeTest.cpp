// The organisation tree: formations only, in order, below the root; the
// pictures of levels and flags; the item map and its buckets; the sides
// left out.

#include "OrgTree.h"

#include "DialogFolder.h"
#include "MapDrawFixture.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"
#include "OrderOfBattle.h"

#include "window/Application.h"
#include "window/Dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using platform::RGB;
using platform::TreeItem;

namespace
{

// White is both the background WriteStrip paints and the transparent colour handed to
// CreateImageList, so the two must stay the same for the transparency check at pixel (0, 0).
constexpr platform::ColorRef kWhite = RGB(255, 255, 255);
const platform::ColorRef kStar = RGB(250, 200, 0);
// Gives each level its own red value: level 0 is RGB(5, 100, 0) and level 7 is RGB(75, 100, 0).
// Flags have no red and the star has 250, so a wrong picture cannot pass for the expected one.
platform::ColorRef LevelColour(int level)
{
    return RGB(10 * level + 5, 100, 0);
}
platform::ColorRef FlagColour(int nation)
{
    return RGB(0, 50, nation + 100);
}

// An image of w x 12 pixels per colour, white around a solid block.
void WriteStrip(const std::filesystem::path& path, const std::vector<platform::ColorRef>& colours, int w = 18)
{
    std::filesystem::create_directories(path.parent_path());
    const int width = w * static_cast<int>(colours.size()), height = 12;
    // Palette entry 0 is the white background, so colour i sits at entry i + 1 and the zero-filled
    // index array starts out all white. Indexes are single bytes, which limits a strip to 255
    // colours.
    std::vector<platform::ColorRef> palette{kWhite};
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width * height), 0);
    for (std::size_t i = 0; i < colours.size(); ++i)
    {
        palette.push_back(colours[i]);
        // The block leaves a two-pixel white border. The tests rely on this: they sample (5, 5)
        // inside the block and (0, 0) outside it. With two colours and w = 18, the second block
        // starts at x = 20 of a 36-pixel row.
        for (int y = 2; y < 10; ++y)
            for (int x = 2; x < w - 2; ++x)
                index[static_cast<std::size_t>(y * width + static_cast<int>(i) * w + x)] =
                    static_cast<std::uint8_t>(i + 1);
    }
    mapdraw_test::WriteIndexedBmp(path, width, height, palette, index);
}

// Gives each test a fresh order of battle, a game folder of its own and a tree attached to a live
// dialog. Build is left to the tests, because side hiding, the item map and the images are set up
// before it. No bitmaps exist until a test calls WriteImages.
class OrgTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test name is part of the folder name, so bitmaps written by one test do not turn up
        // in the one that expects none.
        root = view_dialog_test::WithDialogTemplates({}, "org-tree-" + test);
        // Must be read before SetGameFolder replaces it, since TearDown restores the game folder
        // from it.
        previous = GameFiles::Game().Root();
        GameFiles::SetGameFolder(root);
        SetLogPaths((root / "program.log").string(), "", "");
        republican = NationalityFromName("Republican");
        nationalist = NationalityFromName("Nationalist");
        ASSERT_GE(republican, 0);
        ASSERT_GE(nationalist, 0);
        // The hidden-side test passes the literal sides 0 and 1, so the two nationalities must lie
        // on exactly those sides.
        ASSERT_EQ(SideOfNationality(republican), 0);
        ASSERT_EQ(SideOfNationality(nationalist), 1);
        // Seven formations (1, 2, 3, 6, 7, 50, 52) and three units (4, 5, 51). An entry that names
        // no nationality takes that of its parent: company 2 is Republican through battalion 1,
        // while company 6 names its own and so differs from its parent.
        std::istringstream order(
            "2 100\n"
            "Republican B 1 Battalion\nBegin\n"
            "C 2 A Company\nBegin\nP 3 First Platoon\nBegin\nS 4 4 4 3 0 Team\nEnd\nEnd\n"
            "L 5 3 2 0 Major\n"
            "Nationalist C 6 Attached Company\nBegin\nEnd\n"
            "C 7 B Company\nBegin\nEnd\n"
            "End\n"
            "Nationalist C 50 Enemy Company\nBegin\nS 51 5 3 4 0 Enemy Team\n"
            "P 52 Enemy Platoon\nBegin\nEnd\nEnd\n");
        ASSERT_TRUE(oob.Read(order));
        dialog = std::make_unique<platform::Dialog>("OrgDialog");
        ASSERT_TRUE(dialog->createModeless());
        // The tree receives a pointer to the formations held by oob, so oob has to outlive it. The
        // member order ensures that as well, as members are destroyed in reverse.
        tree = std::make_unique<OrgTree>("Organizations", &oob.Formations());
        tree->attach(*dialog, 101);
    }
    void TearDown() override
    {
        // The tree goes before the dialog it is attached to. Both resets also work on null
        // pointers, which matters because TearDown still runs when an ASSERT in SetUp has failed.
        tree.reset();
        dialog.reset();
        SetLogPaths("", "", "");
        GameFiles::SetGameFolder(previous);
    }
    void WriteImages()
    {
        WriteStrip(root / "resources" / "Star.bmp", {kStar});
        std::vector<platform::ColorRef> levels;
        for (int i = 0; i < 8; ++i)
            levels.push_back(LevelColour(i));
        WriteStrip(root / "resources" / "Orgs.bmp", levels);
        // Only the Republican flag is written. The missing Nationalist one is what lets a test see
        // the star used in its place.
        WriteStrip(root / "Republican" / "Flag.bmp", {FlagColour(republican)});
    }
    Item* ById(int id) const { return oob.FindById(id); }
    std::string Text(TreeItem line) const { return tree->getItemText(line); }
    std::string Log() const
    {
        std::ifstream in(root / "program.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path root, previous;
    int republican = -1, nationalist = -1;
    OrderOfBattle oob;
    std::unique_ptr<platform::Dialog> dialog;
    std::unique_ptr<OrgTree> tree;
};

} // namespace

TEST_F(OrgTreeTest, TheTreeListsTheFormationsInOrderBelowTheRootAndNoUnits)
{
    tree->Build();
    const TreeItem top = tree->getRootItem();
    EXPECT_EQ(Text(top), "Organizations");
    EXPECT_TRUE(tree->isExpanded(top));
    const TreeItem battalion = tree->getChildItem(top);
    EXPECT_EQ(Text(battalion), "Battalion");
    EXPECT_EQ(Text(tree->getNextSiblingItem(battalion)), "Enemy Company");
    const TreeItem a = tree->getChildItem(battalion);
    EXPECT_EQ(Text(a), "A Company");
    EXPECT_EQ(Text(tree->getChildItem(a)), "First Platoon");
    EXPECT_FALSE(tree->getChildItem(tree->getChildItem(a))) << "the team is a unit";
    EXPECT_EQ(Text(tree->getNextSiblingItem(a)), "Attached Company") << "the leader is a unit";
    EXPECT_EQ(Text(tree->getNextSiblingItem(tree->getNextSiblingItem(a))), "B Company");
    // The root plus seven formations. A second Build that added to the old lines instead of
    // replacing them would raise this count.
    EXPECT_EQ(tree->getCount(), 8);
    EXPECT_EQ(reinterpret_cast<Item*>(tree->getItemData(a)), ById(2));

    // Built again, the same tree.
    tree->Build();
    EXPECT_EQ(tree->getCount(), 8);
}

TEST_F(OrgTreeTest, ImageIndexesGiveFlagsAtTheTopAndWhereTheNationalityChangesElseTheLevel)
{
    struct Case
    {
        int id;
        int image;
    };
    const Case cases[] = {
        {1, republican + 9},  // top-level battalion: its flag
        {2, 4 + 1},           // company (level 4) of the same nationality
        {3, 5 + 1},           // platoon (level 5)
        {6, nationalist + 9}, // attached from another nationality
        {50, nationalist + 9},
        {52, 5 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->ImageIndex(ById(c.id)), c.image) << c.id;

    // Having no nationality differs from the parent's, so this is the flag case. Plain arithmetic
    // would give -1 + 9 = 8, the picture of level 7, so the star must be chosen explicitly.
    ById(7)->SetNationality(-1);
    EXPECT_EQ(tree->ImageIndex(ById(7)), 0) << "no flag for no nationality: the star";
    EXPECT_EQ(tree->ImageIndex(nullptr), -1);
}

TEST_F(OrgTreeTest, TheImageListHoldsTheStarTheLevelsAndOneFlagPerNationality)
{
    WriteImages();
    // A flag twice as wide: still one image, so the next nation keeps its index.
    WriteStrip(root / NationalityNameOrX(0).c_str() / "Flag.bmp", {RGB(1, 2, 3), RGB(4, 5, 6)});
    tree->CreateImageList(18, 12, "Star", "Orgs", kWhite);
    const platform::ImageList* images = tree->Images();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->count(), 1 + 8 + NationalityCount);
    EXPECT_EQ(images->image(0).pixel(5, 5), kStar);
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(images->image(level + 1).pixel(5, 5), LevelColour(level)) << level;
    // Nationality 0 shows the left half of its double-width flag. Had both halves been added,
    // nationality 1 would have moved from index 10 to 11.
    EXPECT_EQ(images->image(9).pixel(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(images->image(republican + 9).pixel(5, 5), FlagColour(republican));
    EXPECT_EQ(images->image(nationalist + 9).pixel(5, 5), kStar) << "a missing flag is the star";
    EXPECT_FALSE(images->isOpaqueAt(0, 0, 0)) << "white is transparent";

    tree->Build();
    const TreeItem battalion = tree->getChildItem(tree->getRootItem());
    EXPECT_EQ(tree->getItemImage(battalion), republican + 9);
    EXPECT_EQ(tree->getItemSelectedImage(battalion), republican + 9);
    EXPECT_EQ(tree->itemImage(battalion).pixel(5, 5), FlagColour(republican));
    EXPECT_EQ(tree->getItemImage(tree->getRootItem()), -1) << "the root has no picture";
    const TreeItem enemy = tree->getNextSiblingItem(battalion);
    EXPECT_EQ(tree->itemImage(enemy).pixel(5, 5), kStar);
}

TEST_F(OrgTreeTest, WithoutItsBitmapsTheTreeHasNoPictures)
{
    tree->CreateImageList(18, 12, "Star", "Orgs", kWhite);
    EXPECT_EQ(tree->Images(), nullptr);
    EXPECT_NE(Log().find("resources/Star.bmp not found"), std::string::npos) << Log();
    tree->Build();
    // Without an image list Build stores -1 for the line, although ImageIndex itself works out a
    // number without needing the list.
    EXPECT_EQ(tree->getItemImage(tree->getChildItem(tree->getRootItem())), -1);
    EXPECT_EQ(tree->getCount(), 8);
}

TEST_F(OrgTreeTest, AHiddenSideLeavesOutEveryFormationOfThatSide)
{
    tree->SetSideHidden(1, true);
    tree->CreateItemMap();
    tree->Build();
    const TreeItem battalion = tree->getChildItem(tree->getRootItem());
    EXPECT_FALSE(tree->getNextSiblingItem(battalion)) << "no enemy company";
    const TreeItem a = tree->getChildItem(battalion);
    EXPECT_EQ(Text(tree->getNextSiblingItem(a)), "B Company") << "the attached company is side 1's";
    // The root and formations 1, 2, 3 and 7. Hiding works on a formation's own side, so company 6
    // drops out although its parent battalion stays.
    EXPECT_EQ(tree->getCount(), 5);
    EXPECT_FALSE(tree->FindItem(ById(50)));
    EXPECT_FALSE(tree->FindItem(ById(52)));

    tree->SetSideHidden(1, false);
    tree->SetSideHidden(0, true);
    // Changed side settings show up in the tree through a new Build.
    tree->Build();
    EXPECT_EQ(Text(tree->getChildItem(tree->getRootItem())), "Enemy Company");
    // The root, company 50 and platoon 52. Company 6 belongs to the visible side 1, but it is left
    // out along with its hidden parent battalion.
    EXPECT_EQ(tree->getCount(), 3);
    // The map is in use here, so entries of the previous build must be gone, or the battalion
    // would still be found.
    EXPECT_FALSE(tree->FindItem(ById(1)));
}

TEST_F(OrgTreeTest, FindItemWithAndWithoutTheItemMap)
{
    tree->Build();
    // The map is optional: FindItem gives the same answers without it.
    EXPECT_EQ(tree->ItemMap(), nullptr);
    const TreeItem platoon = tree->FindItem(ById(52));
    ASSERT_TRUE(platoon);
    EXPECT_EQ(Text(platoon), "Enemy Platoon");
    EXPECT_FALSE(tree->FindItem(ById(4))) << "a unit is not in the tree";
    EXPECT_FALSE(tree->FindItem(nullptr));

    tree->CreateItemMap();
    // Once a map exists FindItem relies on it alone and does not fall back to the lines already in
    // the tree, so Build has to follow CreateItemMap.
    EXPECT_FALSE(tree->FindItem(ById(52))) << "an empty map until the next build";
    tree->Build();
    ASSERT_NE(tree->ItemMap(), nullptr);
    // One entry per formation. The root line stands for no item and is not counted.
    EXPECT_EQ(tree->ItemMap()->Count(), 7);
    EXPECT_EQ(Text(tree->FindItem(ById(52))), "Enemy Platoon");
    EXPECT_EQ(Text(tree->FindItem(ById(6))), "Attached Company");
    EXPECT_FALSE(tree->FindItem(ById(4)));

    ASSERT_TRUE(tree->selectItem(tree->FindItem(ById(3))));
    EXPECT_EQ(tree->GetSelectedItem(), ById(3));
}

TEST(OrgItemMapTest, ItemsOfOneBucketAreKeptApartAndTheFirstLineWins)
{
    // (low 16 bits XOR the next 16) modulo 10240.
    EXPECT_EQ(OrgItemMap::Bucket(std::uintptr_t{0x00000000u}), 0);
    EXPECT_EQ(OrgItemMap::Bucket(std::uintptr_t{0x00010001u}), 0);
    EXPECT_EQ(OrgItemMap::Bucket(std::uintptr_t{0x00002800u}), 0); // 10240
    // 0xffff XOR 0x0001 is 65534, which leaves 4094 after division by 10240. The next case gives
    // 0x444c, or 17484, and so bucket 7244.
    EXPECT_EQ(OrgItemMap::Bucket(std::uintptr_t{0x0001ffffu}), 0xfffe % 10240);
    EXPECT_EQ(OrgItemMap::Bucket(std::uintptr_t{0x12345678u}), (0x5678 ^ 0x1234) % 10240);

    OrgItemMap map;
    // Addresses that are never read, chosen to share bucket 0.
    const auto* a = reinterpret_cast<const Item*>(std::uintptr_t{0x00010001u});
    const auto* b = reinterpret_cast<const Item*>(std::uintptr_t{0x00020002u});
    const auto* c = reinterpret_cast<const Item*>(std::uintptr_t{0x00002800u});
    // This one falls into bucket 16, which stays empty, so looking it up must give a null
    // TreeItem.
    const auto* other = reinterpret_cast<const Item*>(std::uintptr_t{0x00000010u});
    EXPECT_TRUE(map.Insert(a, TreeItem{11}));
    EXPECT_TRUE(map.Insert(b, TreeItem{22}));
    EXPECT_TRUE(map.Insert(c, TreeItem{33}));
    EXPECT_FALSE(map.Insert(b, TreeItem{99})) << "the first line stored stays";
    EXPECT_EQ(map.BucketSize(0), 3);
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.Find(a), TreeItem{11});
    EXPECT_EQ(map.Find(b), TreeItem{22});
    EXPECT_EQ(map.Find(c), TreeItem{33});
    EXPECT_FALSE(map.Find(other));
}
