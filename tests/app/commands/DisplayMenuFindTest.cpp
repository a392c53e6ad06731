// Find Unit and the organisation dialog: the search list, the choice of one
// of two items of the same name, formations, the refusals under fog of war
// and off the map, and the organisation tree's highlight with OK and Cancel.

#include "DisplayMenuFixture.h"

#include "FindDialog.h"
#include "OrgDialog.h"

#include "GameNames.h"
#include "List.h"
#include "UnitItem.h"

#include "controls/Edit.h"
#include "controls/TreeCtrl.h"
#include "prompt/DialogScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Ids looked up in the demo battle's order of battle through ItemOf. The expected lines, names and
// sides below hold only while that scenario keeps these numbers.
constexpr int kFirstSquad = 11;       // 1st Squad of 1st Platoon
constexpr int kSecondFirstSquad = 22; // 1st Squad of 2nd Platoon
constexpr int kBridgeCompany = 7;
constexpr int kRepublicans = 1;   // the first side's battalion
constexpr int kNationalists = 97; // the second side's battalion

class DisplayMenuFindTest : public DisplayMenuFixture
{
protected:
    // Fog and spotting are set by side number, not by item, so the tests derive the side from the
    // item's nationality instead of assuming 0 or 1.
    int SideOfItem(int id) { return SideOfNationality(ItemOf(id)->Nationality()); }

    // Takes the item's counter off the map; the counter as it stood.
    Counter TakeOffMap(int id)
    {
        int x = -1;
        int y = -1;
        // FindCounter fills in the hex and returns a position counted from 1, the same count
        // FindNth takes. The check is an EXPECT because ASSERT macros need a function that returns
        // void, and this one returns the counter.
        const int position = Engine().FindCounter(ItemOf(id), x, y);
        EXPECT_GT(position, 0);
        Units::StackNode* node = Engine().StackAt(x, y).FindNth(position);
        // Copied before the removal, because the node belongs to the stack that is about to
        // change. A caller can put the copy down again in another hex.
        Counter counter = node->value;
        Engine().RemoveWithCargo(x, y, node);
        return counter;
    }

    // The search as the player types and chooses it, then OK; the message
    // box expected after it, if any.
    void Find(const std::string& text, int line = 0, std::vector<std::string>* lines = nullptr,
              const char* box = nullptr, const char* caption = nullptr)
    {
        // The script grows in the order the player would act: type, click Search, look at the
        // list, choose a line, OK. The optional steps have to go in between, since each call adds
        // to the end.
        platform::DialogScript script;
        script.type(FindDialog::kSearchText, text).click(FindDialog::kSearch);
        // Reads the list after the search has filled it and before OK closes the dialog. The
        // caller's vector is overwritten, so whatever it held before shows whether this step ran.
        if (lines)
            script.run([lines](platform::Dialog& d) { *lines = static_cast<FindDialog&>(d).Lines(); });
        if (line > 0)
            script.select(FindDialog::kResults, line);
        prompts->expectDialog(FindDialog::kTemplate, script.ok());
        // The box has to be expected before the command runs: command 707 plays the whole dialog
        // and shows the box before it returns.
        if (box)
            prompts->expectMessageBox(box, IDOK, caption);
        frame->command(707);
    }
};

// The text of each item in the order the tree shows them, a parent before its children: the loop
// goes along the siblings and the recursion goes down. An empty item ends both, so an empty tree
// gives no lines. The lambda is held in a std::function so that it can call itself.
std::vector<std::string> TreeLines(platform::TreeCtrl& tree)
{
    std::vector<std::string> lines;
    std::function<void(platform::TreeItem)> walk = [&](platform::TreeItem item)
    {
        for (; item; item = tree.getNextSiblingItem(item))
        {
            lines.push_back(tree.getItemText(item));
            walk(tree.getChildItem(item));
        }
    };
    walk(tree.getRootItem());
    return lines;
}

// Matches a whole line only; a name that is merely part of a longer line does not count.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

} // namespace

TEST_F(DisplayMenuFindTest, TheSecondOfTwoEqualNamesIsFound)
{
    Make();
    List<Item*> found;
    Engine().Order().FindByName("1st Squad", found);
    ASSERT_GE(found.Count(), 2);
    ASSERT_EQ(found.First()->value, ItemOf(kFirstSquad));
    ASSERT_EQ(found.First()->next->value, ItemOf(kSecondFirstSquad));

    std::vector<std::string> lines;
    Find("1st Squad", 1, &lines);
    ASSERT_EQ(static_cast<int>(lines.size()), found.Count());
    // The lines all read the same, so the text cannot tell the two squads apart. Only the chosen
    // line's index can lead to the right one.
    for (const std::string& line : lines)
        EXPECT_EQ(line, "1st Squad");

    int x = -1;
    int y = -1;
    // The position counts from 1 and the panel's selection from 0, so a counter at position 3 is
    // expected as selection 2. Comparing whole vectors also demands that nothing else in the hex
    // is selected.
    const int position = Engine().FindCounter(ItemOf(kSecondFirstSquad), x, y);
    ASSERT_GT(position, 0);
    EXPECT_EQ(View().HotSpot(), HexPos(x, y));
    EXPECT_EQ(frame->Panel().HexX(), x);
    EXPECT_EQ(frame->Panel().HexY(), y);
    EXPECT_EQ(frame->Panel().GetSelectedPositions(), std::vector<int>{position - 1});
}

TEST_F(DisplayMenuFindTest, TextThatIsNoLineFindsTheFirstItemContainingIt)
{
    Make();
    // The text typed after the search matches no line: the first match wins.
    prompts->expectDialog(FindDialog::kTemplate, platform::DialogScript()
                                                     .type(FindDialog::kSearchText, "1st Squad")
                                                     .click(FindDialog::kSearch)
                                                     .select(FindDialog::kResults, 1)
                                                     .type(FindDialog::kSearchText, "Squad")
                                                     .ok());
    frame->command(707);
    int x = -1;
    int y = -1;
    Engine().FindCounter(ItemOf(kFirstSquad), x, y);
    EXPECT_EQ(View().HotSpot(), HexPos(x, y));
}

TEST_F(DisplayMenuFindTest, TypedTextWithoutASearchIsSearchedAtOK)
{
    Make();
    // The script never clicks Search, so the result list is not filled by the player before OK.
    prompts->expectDialog(FindDialog::kTemplate,
                          platform::DialogScript().type(FindDialog::kSearchText, "Lt. Dario Fenn").ok());
    frame->command(707);
    int x = -1;
    int y = -1;
    ASSERT_GT(Engine().FindCounter(ItemOf(10), x, y), 0);
    EXPECT_EQ(View().HotSpot(), HexPos(x, y));
}

TEST_F(DisplayMenuFindTest, AFormationIsHighlightedAndNothingMoves)
{
    Make();
    // A known hex to start from, so that the checks below can tell that neither the view nor the
    // panel moved.
    frame->SetHotSpot(2, 3);
    Find("Bridge Company");
    EXPECT_EQ(View().HighlightedOrganization(), ItemOf(kBridgeCompany));
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightOrganization);
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
    EXPECT_EQ(frame->Panel().HexX(), 2);
    EXPECT_EQ(frame->Panel().HexY(), 3);
}

TEST_F(DisplayMenuFindTest, NothingFoundSaysSoAndClearsTheHighlight)
{
    struct Case
    {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"an empty search text", ""},
        {"a text no name contains", "Zeppelin"},
    };
    // Each case gets a window of its own. The reset at the end of the loop destroys it before Make
    // builds the next one.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Make();
        // A highlight is set beforehand, since a null highlight at the end would otherwise prove
        // nothing.
        frame->HighlightOrganization(ItemOf(kBridgeCompany));
        frame->SetHotSpot(2, 3);
        // The placeholder line tells an empty result list from a script step that never ran: only
        // the step inside the dialog can replace it.
        std::vector<std::string> lines{"not searched"};
        Find(c.text, 0, &lines, "Unable to find string in order-of-battle", "Find Error");
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(View().HighlightedOrganization(), nullptr);
        EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
        frame.reset();
    }
}

TEST_F(DisplayMenuFindTest, CancelClearsTheHighlightAndFindsNothing)
{
    Make();
    frame->command(901);
    frame->SetHotSpot(2, 3);
    // The search is run before Cancel, so there are matches to go to, and the hot spot still has
    // to stay at (2, 3).
    prompts->expectDialog(FindDialog::kTemplate, platform::DialogScript()
                                                     .type(FindDialog::kSearchText, "1st Squad")
                                                     .click(FindDialog::kSearch)
                                                     .cancel());
    frame->command(707);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
}

TEST_F(DisplayMenuFindTest, ADoubleClickOnALineFindsIt)
{
    Make();
    // The script has no OK step: the double click itself must accept the line and close the
    // dialog.
    prompts->expectDialog(FindDialog::kTemplate, platform::DialogScript()
                                                     .type(FindDialog::kSearchText, "1st Squad")
                                                     .click(FindDialog::kSearch)
                                                     .doubleClick(FindDialog::kResults, 1));
    frame->command(707);
    int x = -1;
    int y = -1;
    Engine().FindCounter(ItemOf(kSecondFirstSquad), x, y);
    EXPECT_EQ(View().HotSpot(), HexPos(x, y));
}

TEST_F(DisplayMenuFindTest, AUnitOfASideUnderFogIsRefusedBeforeTheMapIsSearched)
{
    Make();
    // Off the map, so that a look at the map would say so instead.
    TakeOffMap(kSecondFirstSquad);
    // The fog here comes from giving the squad's own side to the AI. When the other side has it
    // instead, the search gets further and ends with a different refusal, as a later test shows.
    Engine().SetAIControl(SideOfItem(kSecondFirstSquad), true);
    frame->SetHotSpot(2, 3);
    Find("1st Squad", 1, nullptr, "Cannot attempt to find units under Extreme FOW", "Find FOW");
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
    EXPECT_EQ(View().HighlightedOrganization(), nullptr);
}

TEST_F(DisplayMenuFindTest, AUnitOffTheMapIsReported)
{
    Make();
    // No side is put under fog here, so the search gets past that refusal and goes on to look for
    // the counter on the map.
    TakeOffMap(kSecondFirstSquad);
    frame->SetHotSpot(2, 3);
    Find("1st Squad", 1, nullptr, "Unable to find selected unit on map", "Find Error");
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
}

TEST_F(DisplayMenuFindTest, AUnitInAHexTheFogHidesIsNotVisible)
{
    Make();
    const int own = SideOfItem(kSecondFirstSquad);
    const int other = SideOfItem(kNationalists);
    // With both on one side, the fog set below would cover the squad's own side too, and the
    // search would be refused earlier with the other message.
    ASSERT_NE(own, other);
    // The squad joins a stack the other side holds, which plays under fog
    // and which the squad's side has not spotted.
    HexPos held(-1, -1);
    // Takes the first hex held by the other side, column by column. HexPos(-1, -1) counts as not
    // set, and both loop conditions test it, so the search stops at the first hit and the
    // assertion catches a map without one.
    for (int x = 0; x < Engine().Width() && !held.IsSet(); ++x)
        for (int y = 0; y < Engine().Height() && !held.IsSet(); ++y)
            if (!Engine().StackAt(x, y).IsEmpty() &&
                SideOfNationality(Engine().HexNationality(x, y)) == other)
                held = HexPos(x, y);
    ASSERT_TRUE(held.IsSet());
    const Counter squad = TakeOffMap(kSecondFirstSquad);
    Engine().PlaceCounter(squad, held.x, held.y);
    Engine().SetAIControl(other, true);
    Engine().SetSpotted(own, held.x, held.y, 0);
    // Both conditions are needed to reach the intended message: the hex must be hidden, yet the
    // squad's own side must not be under fog, or the search would be refused before it looks at
    // the map.
    ASSERT_FALSE(Engine().ShowsUnits(held.x, held.y));
    ASSERT_FALSE(Engine().IsAIFog(own));

    frame->SetHotSpot(2, 3);
    Find("1st Squad", 1, nullptr, "Unit is not visible at this time", "Find FOW");
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
}

TEST_F(DisplayMenuFindTest, TheSearchTextIsCutAtItsLimit)
{
    Make();
    std::string typed;
    // The text is read back inside the script, while the edit control still exists. The 200
    // characters must be at least kMaxText, or nothing would be cut and the sizes would differ.
    prompts->expectDialog(
        FindDialog::kTemplate,
        platform::DialogScript()
            .type(FindDialog::kSearchText, std::string(200, 'x'))
            .run([&](platform::Dialog& d) { typed = platform::Edit(d, FindDialog::kSearchText).text(); })
            .cancel());
    frame->command(707);
    EXPECT_EQ(typed.size(), static_cast<std::size_t>(FindDialog::kMaxText));
}

// --- The organisation dialog -------------------------------------------------------

TEST_F(DisplayMenuFindTest, TheOrganisationDialogHighlightsEachChoiceAndOKKeepsIt)
{
    Make();
    // The window owns the dialog object and has it before the command opens it. That is why the
    // script can reach its tree and why its current item can still be read after it has closed.
    ASSERT_NE(frame->Organisations(), nullptr);
    const Item* whileOpen = nullptr;
    std::vector<std::string> lines;
    // Line 0 is the root, line 1 the first battalion.
    prompts->expectDialog(
        OrgDialog::kTemplate,
        platform::DialogScript()
            .run([&](platform::Dialog&) { lines = TreeLines(frame->Organisations()->Tree()); })
            .select(OrgDialog::kTree, 1)
            .run([&](platform::Dialog&) { whileOpen = View().HighlightedOrganization(); })
            .ok());
    frame->command(706);
    EXPECT_EQ(prompts->unanswered(), 0);
    // Stops here on an empty tree, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Organizations");
    EXPECT_EQ(lines.at(1), ItemOf(kRepublicans)->Name().c_str());
    EXPECT_EQ(whileOpen, ItemOf(kRepublicans));
    EXPECT_EQ(frame->Organisations()->CurrentItem(), ItemOf(kRepublicans));
    EXPECT_EQ(View().HighlightedOrganization(), ItemOf(kRepublicans));
}

TEST_F(DisplayMenuFindTest, CancellingTheOrganisationDialogClearsTheHighlight)
{
    Make();
    const Item* whileOpen = nullptr;
    prompts->expectDialog(OrgDialog::kTemplate,
                          platform::DialogScript()
                              .select(OrgDialog::kTree, 1)
                              .run([&](platform::Dialog&) { whileOpen = View().HighlightedOrganization(); })
                              .cancel());
    frame->command(706);
    // Shows that the choice did highlight the battalion, so the null highlight below is the work
    // of Cancel and not of a selection that never took effect.
    EXPECT_EQ(whileOpen, ItemOf(kRepublicans));
    EXPECT_EQ(View().HighlightedOrganization(), nullptr);
    EXPECT_EQ(View().CurrentHighlightMode(), ForcesDraw::HighlightNone);
}

TEST_F(DisplayMenuFindTest, TheOrganisationTreeLeavesOutASideUnderFog)
{
    Make();
    Engine().SetAIControl(SideOfItem(kNationalists), true);
    std::vector<std::string> lines;
    prompts->expectDialog(
        OrgDialog::kTemplate,
        platform::DialogScript()
            .run([&](platform::Dialog&) { lines = TreeLines(frame->Organisations()->Tree()); })
            .ok());
    frame->command(706);
    EXPECT_TRUE(Has(lines, ItemOf(kRepublicans)->Name().c_str()));
    // A company below the battalion is checked as well, so the side without fog keeps its lower
    // formations and not just its top line.
    EXPECT_TRUE(Has(lines, ItemOf(kBridgeCompany)->Name().c_str()));
    EXPECT_FALSE(Has(lines, ItemOf(kNationalists)->Name().c_str()));

    // Without fog both sides' formations are there again.
    Engine().SetAIControl(SideOfItem(kNationalists), false);
    // The second opening overwrites the same vector. The battalion missing from the first reading
    // can only appear if the tree is filled anew after the fog is lifted.
    prompts->expectDialog(
        OrgDialog::kTemplate,
        platform::DialogScript()
            .run([&](platform::Dialog&) { lines = TreeLines(frame->Organisations()->Tree()); })
            .ok());
    frame->command(706);
    EXPECT_TRUE(Has(lines, ItemOf(kNationalists)->Name().c_str()));
}

TEST_F(DisplayMenuFindTest, TheDialogsShowTheirCaptionsAndControls)
{
    Make();
    std::string findCaption;
    std::vector<int> findControls;
    prompts->expectDialog(FindDialog::kTemplate, platform::DialogScript()
                                                     .run(
                                                         [&](platform::Dialog& d)
                                                         {
                                                             findCaption = d.caption();
                                                             findControls = d.controlIds();
                                                         })
                                                     .cancel());
    frame->command(707);
    EXPECT_EQ(findCaption, "Find Unit Dialog");
    // Ids 1 and 2 are the standard IDOK and IDCANCEL. The comparison fixes the order and the
    // number of the controls too, so adding one to the template means changing this list.
    EXPECT_EQ(findControls, (std::vector<int>{1, 2, 9, 1201, 1202, 1203}));

    std::string orgCaption;
    prompts->expectDialog(
        OrgDialog::kTemplate,
        platform::DialogScript().run([&](platform::Dialog& d) { orgCaption = d.caption(); }).cancel());
    frame->command(706);
    EXPECT_EQ(orgCaption, "Organization Dialog");
}
