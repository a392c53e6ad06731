// The roster dialog as a player uses it: the players of each side drawn in
// their lists, the organisations numbered by the player who holds them, the
// buttons handing the selection to the play-mode layer's callbacks.
#include "MultiDialog.h"

#include "NetDialogFixture.h"

#include "Dib.h"
#include "GameNames.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "Units.h"
#include "XCBitmap.h"

#include "controls/Button.h"
#include "controls/Static.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

using net_dialog_test::Call;
using net_dialog_test::NetDialogFixture;
using platform::ColorRef;
using platform::RGB;
using platform::TreeItem;

namespace
{
// An engine whose opponent's fog is set by the test.
class FogEngine : public Units
{
public:
    std::array<bool, 2> fog{false, false};
    // The side is checked before it is used as an index, so a value that is no side has no fog
    // instead of reading past the array.
    bool IsAIFog(int side) const override { return IsSide(side) && fog[static_cast<std::size_t>(side)]; }
};

// The player gets pointers to items that belong to the engine's order of battle, not copies, so
// the order must be read first and must outlive the rosters.
Player MakePlayer(std::uint32_t id, const char* name, std::vector<const Item*> organisations = {},
                  int flags = 0)
{
    Player p;
    p.id = id;
    p.name = name;
    for (const Item* item : organisations)
        p.organisations.Append(item);
    p.flags = flags;
    return p;
}

// The dialog works on the fixture's own engine and rosters. A test changes these directly and then
// tells the dialog through PlayerAdded, PlayersChanged, RenumberTrees or RebuildTrees; until then
// the lists and trees show the earlier state.
class MultiDialogTest : public NetDialogFixture
{
protected:
    void SetUp() override
    {
        NetDialogFixture::SetUp();
        SetSideNames("Allied", "Axis");
        // Side 0 has battalion 1 with companies 2 and 7, and side 1 has company 50. Company 6 is
        // of side 1 but stands inside side 0's battalion, which gives the trees an attached
        // formation to leave out. Platoons 3 and 52 lie one level down, for the cases where a
        // holder has the parent or the platoon itself.
        std::istringstream order(
            "2 100\n"
            "Republican B 1 Battalion\nBegin\n"
            "C 2 A Company\nBegin\nP 3 First Platoon\nBegin\nS 4 4 4 3 0 Team\nEnd\nEnd\n"
            "Nationalist C 6 Attached Company\nBegin\nEnd\n"
            "C 7 B Company\nBegin\nEnd\n"
            "End\n"
            "Nationalist C 50 Enemy Company\nBegin\nS 51 5 3 4 0 Enemy Team\n"
            "P 52 Enemy Platoon\nBegin\nEnd\nEnd\n");
        // This must come before the rosters are filled, because ById looks the items up in the
        // order read here.
        ASSERT_TRUE(engine.Order().Read(order));
        rosters[0].Append(MakePlayer(1, "Host", {ById(1)}));
        // Anna's company lies inside the battalion that Host holds, so the two holdings overlap
        // and the numbering has to tell them apart.
        rosters[0].Append(MakePlayer(2, "Anna", {ById(2)}, Player::kDone));
        rosters[1].Append(MakePlayer(3, "Bo", {ById(50)}));
        const Dib dib(PlayerList::kStrip);
        ASSERT_FALSE(dib.IsEmpty()) << "the game folder's player icons";
        // The test loads the strip for itself, with white as the transparent colour, so that drawn
        // icons can be compared with their source.
        strip = std::make_unique<XCBitmap>(dib, RGB(255, 255, 255));
    }
    void TearDown() override
    {
        dialog.reset();
        NetDialogFixture::TearDown();
    }
    void Open(platform::Window* owner = nullptr)
    {
        dialog = std::make_unique<MultiDialog>(owner, engine, rosters);
        // The names stand in the order of the CallbackKind values, since each is picked by its
        // kind's number.
        const char* names[] = {"selection", "assign", "deassign", "promote", "switch"};
        // Each callback notes its name and the selection as the dialog reports it at that moment,
        // such as "assign 0 1 B Company". The array of names is captured by copy because the
        // callbacks run after Open has returned.
        for (int k = 0; k < MultiDialog::CallbackCount; ++k)
            dialog->SetCallback(static_cast<MultiDialog::CallbackKind>(k),
                                Call(
                                    [this, k, names]
                                    {
                                        calls.push_back(std::string(names[k]) + " " +
                                                        std::to_string(dialog->SelectedSide()) + " " +
                                                        std::to_string(dialog->SelectedPosition()) + " " +
                                                        (dialog->SelectedOrganisation()
                                                             ? dialog->SelectedOrganisation()->Name().c_str()
                                                             : "none"));
                                    }));
        ASSERT_TRUE(dialog->createModeless());
    }
    Item* ById(int id) const { return engine.Order().FindById(id); }
    // Gives the number of the icon beside an item, or -1 for an item without one. An item that is
    // not in the tree fails the test and gives -99, which cannot be mistaken for either.
    int ImageOf(int side, int id)
    {
        PlayerTree& tree = dialog->PlayerTreeOf(side);
        const TreeItem line = tree.FindItem(ById(id));
        EXPECT_TRUE(line) << "item " << id << " in tree " << side;
        return line ? tree.getItemImage(line) : -99;
    }
    // The pixels of a drawn line left of the name that match the strip's
    // icon, and the number of its opaque pixels.
    std::pair<int, int> IconMatch(const platform::Bitmap& line, int icon) const
    {
        int matching = 0, opaque = 0;
        for (int y = 0; y < PlayerList::kIconHeight; ++y)
            for (int x = 0; x < PlayerList::kIconWidth; ++x)
            {
                // Transparent pixels show the line's background, so they say nothing about the
                // icon and are left out of both counts.
                if (!strip->IsOpaqueAt(PlayerList::kIconWidth * icon + x, y))
                    continue;
                const ColorRef want = strip->pixel(PlayerList::kIconWidth * icon + x, y);
                ++opaque;
                // The icon's top row is expected on the line's second row, hence the 1 added to y.
                matching += line.pixel(x, 1 + y) == want;
            }
        // Callers need both numbers: equal counts mean the icon is right, but an empty icon would
        // give 0 and 0, so the opaque count must be checked as well.
        return {matching, opaque};
    }
    // The pixels of the name's part of a line in the colour.
    static int Ink(const platform::Bitmap& line, ColorRef colour)
    {
        // Only exact matches count, so blended pixels at the edges of letters are not included.
        // The result serves to compare two lines or to show that a colour is absent, not as a
        // fixed number.
        int n = 0;
        for (int y = 0; y < line.height(); ++y)
            for (int x = PlayerList::kNameOffset; x < line.width(); ++x)
                n += line.pixel(x, y) == colour;
        return n;
    }

    FogEngine engine;
    std::array<List<Player>, 2> rosters;
    std::unique_ptr<XCBitmap> strip;
    std::unique_ptr<MultiDialog> dialog;
    std::vector<std::string> calls;
};
} // namespace

TEST_F(MultiDialogTest, TheDialogShowsEachSidesPlayersAndLabelsInRosterOrder)
{
    Open();
    EXPECT_EQ(dialog->caption(), "Multi-Player Dialog");
    PlayerList& allied = dialog->PlayerListOf(0);
    ASSERT_EQ(allied.getCount(), 2);
    EXPECT_EQ(allied.getText(0), "Host");
    EXPECT_EQ(allied.getText(1), "Anna");
    EXPECT_EQ(allied.getItemData(1), Player::kDone) << "a line's value is the player's flags";
    EXPECT_TRUE(allied.isOwnerDraw());
    EXPECT_EQ(allied.itemHeight(), 14);
    ASSERT_EQ(dialog->PlayerListOf(1).getCount(), 1);
    EXPECT_EQ(dialog->PlayerListOf(1).getText(0), "Bo");
    EXPECT_EQ(platform::Static(*dialog, MultiDialog::kPlayersLabel0).text(), "Allied Players");
    EXPECT_EQ(platform::Static(*dialog, MultiDialog::kPlayersLabel1).text(), "Axis Players");
    EXPECT_EQ(platform::Static(*dialog, MultiDialog::kAssignmentsLabel0).text(), "Allied Assignments");
    EXPECT_EQ(platform::Static(*dialog, MultiDialog::kAssignmentsLabel1).text(), "Axis Assignments");
    // Before anything is chosen the side and the position are both -1. Positions count from 0
    // here, while the icons count from 1.
    EXPECT_EQ(dialog->SelectedPosition(), -1);
    EXPECT_EQ(dialog->SelectedSide(), -1);
    EXPECT_EQ(dialog->SelectedOrganisation(), nullptr);
}

TEST_F(MultiDialogTest, EachLineShowsThePlayersNumberedIconAndItsName)
{
    // Two players of one name: only the Commander's is bold.
    rosters[1].Append(MakePlayer(4, "Bo"));
    // The players are appended before Open, so the dialog finds all three when it first fills the
    // list.
    rosters[1].Append(MakePlayer(5, "Cai", {}, Player::kDone));
    Open();
    PlayerList& axis = dialog->PlayerListOf(1);
    ASSERT_TRUE(axis.HasIcons());
    for (int i = 0; i < axis.getCount(); ++i)
    {
        const platform::Bitmap line = axis.renderItem(i);
        ASSERT_FALSE(line.isNull());
        EXPECT_EQ(line.height(), 14);
        const auto [matching, opaque] = IconMatch(line, i + 1);
        ASSERT_GT(opaque, 0);
        EXPECT_EQ(matching, opaque) << "line " << i << " shows icon " << i + 1 << " at its left, centred";
        EXPECT_EQ(line.pixel(0, 0), RGB(255, 255, 255)) << "the strip's white is transparent";
        // Nothing of the name left of its place.
        for (int y = 0; y < 14; ++y)
            for (int x = PlayerList::kIconWidth; x < PlayerList::kNameOffset; ++x)
                EXPECT_EQ(line.pixel(x, y), RGB(255, 255, 255)) << i << " " << x << "," << y;
    }
    // Both lines read "Bo" in the same colour, so a difference in ink can only come from the
    // weight of the letters.
    const int commander = Ink(axis.renderItem(0), PlayerList::kColour);
    const int second = Ink(axis.renderItem(1), PlayerList::kColour);
    EXPECT_GT(second, 0);
    EXPECT_GT(commander, second) << "the Commander's name is bold";
    EXPECT_EQ(Ink(axis.renderItem(0), PlayerList::kDoneColour), 0);
    EXPECT_GT(Ink(axis.renderItem(2), PlayerList::kDoneColour), 0) << "a player who is done is red";
    EXPECT_EQ(Ink(axis.renderItem(2), PlayerList::kColour), 0);
    // A name from another player is shown with at most 79 bytes, never half a character.
    std::string longName = std::string(78, 'n') + "\xC3\xA9" + "tail";
    rosters[1].Append(MakePlayer(6, longName.c_str()));
    // The 78 letters and the two-byte character make 80 bytes. A plain cut at 79 would keep half
    // of that character, so it is dropped whole and 78 bytes remain.
    dialog->PlayersChanged();
    EXPECT_EQ(axis.getText(3), std::string(78, 'n'));
    // The lines keep the roster's order, not the names' order.
    EXPECT_EQ(axis.getText(0), "Bo");
    EXPECT_EQ(axis.getText(2), "Cai");
}

TEST_F(MultiDialogTest, WithoutThePlayerIconsTheLinesShowNamesAndAWarningIsLogged)
{
    const std::filesystem::path folder = m_logs / "game";
    std::filesystem::create_directories(folder / "resources");
    // The dialog templates are linked in but the icon strip is not, so the dialog still opens and
    // the icons alone are missing.
    std::filesystem::create_directory_symlink(std::filesystem::path(TORVALE_BINARY_DIR) / "game" /
                                                  "resources" / "dialogs",
                                              folder / "resources" / "dialogs");
    // The folder is switched after SetUp has loaded the test's own strip and before Open makes the
    // dialog look for its icons. TearDown resets it.
    GameFiles::SetGameFolder(folder);
    Open();
    EXPECT_FALSE(dialog->PlayerListOf(0).HasIcons());
    EXPECT_GT(Ink(dialog->PlayerListOf(0).renderItem(0), PlayerList::kColour), 0);
    EXPECT_NE(ProgramLog().find("resources/Players.bmp not found"), std::string::npos) << ProgramLog();
}

TEST_F(MultiDialogTest, AnOrganisationShowsThePositionOfThePlayerHoldingExactlyIt)
{
    Open();
    PlayerTree& allied = dialog->PlayerTreeOf(0);
    EXPECT_EQ(allied.RootTitle(), "Available Organizations");
    EXPECT_EQ(allied.getItemImage(allied.getRootItem()), 1) << "the top line shows icon 1";
    EXPECT_EQ(ImageOf(0, 1), 1) << "the battalion is the Commander's";
    EXPECT_EQ(ImageOf(0, 2), 2) << "A Company is the second player's";
    // Platoon 3 belongs to Anna's company and to Host's battalion, yet neither roster lists it by
    // itself. The number marks exact holdings and is not passed down to the units below.
    EXPECT_EQ(ImageOf(0, 3), -1) << "held only through its company: no number";
    EXPECT_EQ(ImageOf(0, 7), -1);
    EXPECT_FALSE(allied.FindItem(ById(50))) << "the other side is left out";
    EXPECT_FALSE(allied.FindItem(ById(6))) << "an attached formation of the other side too";
    EXPECT_EQ(ImageOf(1, 50), 1);
    EXPECT_EQ(ImageOf(1, 52), -1);
    EXPECT_FALSE(dialog->PlayerTreeOf(1).FindItem(ById(1)));
    // The picture is the strip's numbered icon.
    const platform::Bitmap icon = allied.itemImage(allied.FindItem(ById(2)));
    ASSERT_FALSE(icon.isNull());
    // Icons are 18 pixels wide, so icon 2 starts at x = 36 and this compares the strip's pixel
    // (45, 6).
    EXPECT_EQ(icon.pixel(9, 6), strip->pixel(2 * 18 + 9, 6));

    // Assignments change: the numbers follow.
    rosters[0].First()->next->value.organisations.Clear();
    // Anna, the second node, now holds company 7 in place of company 2. The change is made
    // straight in the list, so the tree learns of it through RenumberTrees.
    rosters[0].First()->next->value.organisations.Append(ById(7));
    dialog->RenumberTrees();
    EXPECT_EQ(ImageOf(0, 2), -1);
    EXPECT_EQ(ImageOf(0, 7), 2);
    EXPECT_EQ(PlayerTree::HolderPosition(rosters, ById(7)), 2);
    // HolderPosition counts from 1 as the icons do, which leaves 0 free as the answer for no item.
    EXPECT_EQ(PlayerTree::HolderPosition(rosters, nullptr), 0);
}

TEST_F(MultiDialogTest, ASideUnderTheOpponentsFogIsLeftOutOfItsTree)
{
    // The fog is set before Open because the trees are filled when the dialog is created.
    engine.fog[1] = true;
    Open();
    EXPECT_FALSE(dialog->PlayerTreeOf(1).FindItem(ById(50)));
    EXPECT_EQ(dialog->PlayerTreeOf(1).getCount(), 1) << "the top line only";
    EXPECT_TRUE(dialog->PlayerTreeOf(0).FindItem(ById(1)));
    engine.fog[1] = false;
    // Lifting the fog changes which items belong in the tree, not just their numbers, so the tree
    // is filled again.
    dialog->RebuildTrees();
    EXPECT_TRUE(dialog->PlayerTreeOf(1).FindItem(ById(50)));
}

TEST_F(MultiDialogTest, TheButtonsAreEnabledByTheirFlagsAndCallTheirCallbacksWithTheSelection)
{
    Open();
    struct Case
    {
        bool host, commander;
        bool assign, deassign, promote, sw;
    };
    // The two flags act independently: the commander's enables assign and deassign, the host's
    // enables promote and switch. The last row leaves both set, which the clicks below rely on.
    const Case cases[] = {
        {false, false, false, false, false, false},
        {false, true, true, true, false, false},
        {true, false, false, false, true, true},
        {true, true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        dialog->SetHostFlag(c.host);
        dialog->SetCommanderFlag(c.commander);
        EXPECT_EQ(platform::Button(*dialog, MultiDialog::kAssign).isEnabled(), c.assign);
        EXPECT_EQ(platform::Button(*dialog, MultiDialog::kDeassign).isEnabled(), c.deassign);
        EXPECT_EQ(platform::Button(*dialog, MultiDialog::kPromote).isEnabled(), c.promote);
        EXPECT_EQ(platform::Button(*dialog, MultiDialog::kSwitch).isEnabled(), c.sw);
    }
    ASSERT_TRUE(dialog->PlayerListOf(0).choose(1));
    ASSERT_TRUE(dialog->PlayerTreeOf(0).selectItem(dialog->PlayerTreeOf(0).FindItem(ById(7))));
    for (int id : {MultiDialog::kAssign, MultiDialog::kDeassign, MultiDialog::kPromote, MultiDialog::kSwitch})
        EXPECT_TRUE(platform::Button(*dialog, id).click()) << id;
    // Choosing the player adds no entry; the first one comes from selecting the organisation. Each
    // button then reports the same selection, so a click does not clear it.
    EXPECT_EQ(calls, (std::vector<std::string>{"selection 0 1 B Company", "assign 0 1 B Company",
                                               "deassign 0 1 B Company", "promote 0 1 B Company",
                                               "switch 0 1 B Company"}));
    calls.clear();
    // A player of the other side, and an organisation of the other tree.
    ASSERT_TRUE(dialog->PlayerListOf(1).choose(0));
    ASSERT_TRUE(dialog->PlayerTreeOf(1).selectItem(dialog->PlayerTreeOf(1).FindItem(ById(52))));
    ASSERT_TRUE(platform::Button(*dialog, MultiDialog::kSwitch).click());
    // Choosing in the other list moves the side from 0 to 1 and the position to Bo's, 0. The
    // earlier choice on side 0 no longer counts.
    EXPECT_EQ(calls, (std::vector<std::string>{"selection 1 0 Enemy Platoon", "switch 1 0 Enemy Platoon"}));

    calls.clear();
    dialog->SetHostFlag(false);
    // The click on the disabled button is refused and its callback does not run, although a player
    // and an organisation are still selected.
    EXPECT_FALSE(platform::Button(*dialog, MultiDialog::kSwitch).click()) << "disabled";
    EXPECT_TRUE(calls.empty());
}

TEST_F(MultiDialogTest, TheSelectionCallbackHearsOfEachNewOrganisationAndOfNoneWhenTheDialogCloses)
{
    Open();
    PlayerTree& tree = dialog->PlayerTreeOf(0);
    ASSERT_TRUE(tree.selectItem(tree.FindItem(ById(2))));
    ASSERT_TRUE(tree.selectItem(tree.FindItem(ById(2))));
    ASSERT_TRUE(tree.selectItem(tree.FindItem(ById(3))));
    // Selecting A Company a second time adds no entry. Side and position are -1 because no player
    // was chosen: the organisation is reported without one.
    EXPECT_EQ(calls, (std::vector<std::string>{"selection -1 -1 A Company", "selection -1 -1 First Platoon"}))
        << "once per change";
    dialog->OnKeyDown(0x1B, 1, 0); // Escape closes
    // Closing clears the organisation and reports that through the same callback, so the layer
    // behind it is not left with a stale item.
    EXPECT_EQ(calls.back(), "selection -1 -1 none");
    EXPECT_EQ(dialog->SelectedOrganisation(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MultiDialogTest, AnAddedPlayerIsSelectedAndARemovedOneLeavesNoSelectionBehind)
{
    Open();
    rosters[1].Append(MakePlayer(7, "Dee", {ById(52)}));
    // The roster is changed first and the dialog told afterwards, with the side whose last player
    // is new. The selection then moves to that player.
    dialog->PlayerAdded(1);
    EXPECT_EQ(dialog->PlayerListOf(1).getCount(), 2);
    EXPECT_EQ(dialog->PlayerListOf(1).getCurSel(), 1);
    EXPECT_EQ(dialog->SelectedSide(), 1);
    EXPECT_EQ(dialog->SelectedPosition(), 1);
    // Dee is at position 1 of the roster, so her platoon shows icon 2.
    EXPECT_EQ(ImageOf(1, 52), 2) << "the new player's organisations are numbered";

    // The selected player leaves.
    rosters[1].Remove(rosters[1].Last());
    // The selected position 1 no longer exists in a list of one, so side and position both return
    // to -1. The trees are renumbered in the same call, which takes the icon off platoon 52.
    dialog->PlayersChanged();
    EXPECT_EQ(dialog->PlayerListOf(1).getCount(), 1);
    EXPECT_EQ(dialog->SelectedPosition(), -1);
    EXPECT_EQ(dialog->SelectedSide(), -1);
    EXPECT_EQ(ImageOf(1, 52), -1);

    // Another player leaves: the selection stays on its line.
    ASSERT_TRUE(dialog->PlayerListOf(0).choose(0));
    rosters[0].Remove(rosters[0].Last());
    // Anna was at position 1, behind the selected Host at 0, so filling the lists again must keep
    // the selection where it was.
    dialog->PlayersChanged();
    EXPECT_EQ(dialog->SelectedSide(), 0);
    EXPECT_EQ(dialog->SelectedPosition(), 0);
    EXPECT_EQ(dialog->PlayerListOf(0).getText(0), "Host");
}

TEST_F(MultiDialogTest, TheDialogIsCentredAtThreeQuartersOfTheMainWindow)
{
    platform::Window main;
    ASSERT_TRUE(main.create(nullptr, {100, 80, 900, 680}, 0));
    Open(&main);
    const platform::Rect m = main.windowRect();
    const platform::Rect d = dialog->windowRect();
    // A main window with exactly the rectangle asked for is 800 by 600 at (100, 80), which puts
    // the dialog's centre at x = 100 + 600 = 700 and y = 80 + 450 = 530. The expected values come
    // from the window's actual rectangle, in case it differs.
    EXPECT_EQ((d.left + d.right) / 2, m.left + m.width() * 3 / 4) << "x";
    EXPECT_EQ((d.top + d.bottom) / 2, m.top + m.height() * 3 / 4) << "y";
}
