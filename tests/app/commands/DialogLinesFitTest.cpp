// The lists and trees of the demo battle's dialogs show every line whole:
// each line is no wider than its control shows without scrolling, in the
// fonts this system draws the dialogs with (the support list with its
// longest status, the strength trees opened down to their last formation,
// the objective and location lists, the unit search's results).

#include "CommandWindowFixture.h"

#include "FindDialog.h"
#include "HexListDialog.h"
#include "LocationDialog.h"
#include "ObjectiveDialog.h"
#include "StrengthDialog.h"
#include "SupportDialog.h"

#include "SupportEntry.h"

#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/TreeCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// A line that does not fit its control: the text and its width.
struct Overflow
{
    std::string text;
    int width = 0;
    int shown = 0;
};

std::string Describe(const std::vector<Overflow>& lines)
{
    std::string out;
    for (const Overflow& o : lines)
        out += "\n  \"" + o.text + "\" needs " + std::to_string(o.width) + " of " + std::to_string(o.shown);
    return out;
}

// Every line of a list: how many there are, and those that do not fit.
int CheckList(platform::ListBox list, std::vector<Overflow>& overflow)
{
    for (int i = 0; i < list.getCount(); ++i)
        if (list.lineWidth(i) > list.visibleWidth())
            overflow.push_back({list.getText(i), list.lineWidth(i), list.visibleWidth()});
    return list.getCount();
}

// Every line of a tree, each opened so that all of them show.
int CheckTree(platform::TreeCtrl tree, std::vector<Overflow>& overflow)
{
    int lines = 0;
    std::function<void(platform::TreeItem)> walk = [&](platform::TreeItem item) {
        for (; item; item = tree.getNextSiblingItem(item))
        {
            tree.expand(item);
            ++lines;
            if (tree.lineWidth(item) > tree.visibleWidth())
                overflow.push_back({tree.getItemText(item), tree.lineWidth(item), tree.visibleWidth()});
            walk(tree.getChildItem(item));
        }
    };
    walk(tree.getRootItem());
    return lines;
}

class DialogLinesFitTest : public CommandWindowFixture
{
protected:
    // Runs the check while the dialog shows, then OK.
    void While(const char* templateName, const std::function<void(platform::Dialog&)>& check)
    {
        prompts->expectDialog(templateName, platform::DialogScript().run(check).ok());
    }
};

TEST_F(DialogLinesFitTest, EverySupportMissionShowsWholeWithItsStatus)
{
    Make();
    Control& e = Engine();
    // Every mission of the side to move due now: the longest status.
    int own = 0;
    for (ListNode<SupportEntry>* n = e.Support().First(); n; n = n->next)
        if (n->value.unit && SideOfNationality(n->value.unit->Nationality()) == e.Side())
        {
            n->value.callState = e.TurnNumber();
            n->value.callsLeft = std::max(n->value.callsLeft, 3);
            ++own;
        }
    ASSERT_GT(own, 0) << "the demo battle gives the side to move support";
    std::vector<Overflow> overflow;
    int lines = 0;
    While(SupportDialog::kTemplate, [&](platform::Dialog& d) {
        lines = CheckList(platform::ListBox(d, SupportDialog::kList), overflow);
    });
    SupportDialog dialog(frame.get(), e);
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(lines, own);
    EXPECT_TRUE(overflow.empty()) << Describe(overflow);
}

TEST_F(DialogLinesFitTest, EveryFormationOfBothStrengthTreesShowsWholeWithItsCounts)
{
    Make();
    std::vector<Overflow> overflow;
    int lines[2] = {0, 0};
    While(StrengthDialog::kTemplate, [&](platform::Dialog& d) {
        lines[0] = CheckTree(platform::TreeCtrl(d, StrengthDialog::kTree0), overflow);
        lines[1] = CheckTree(platform::TreeCtrl(d, StrengthDialog::kTree1), overflow);
    });
    frame->command(602);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_GT(lines[0], 1);
    EXPECT_GT(lines[1], 1);
    EXPECT_TRUE(overflow.empty()) << Describe(overflow);
}

TEST_F(DialogLinesFitTest, EveryObjectiveAndLocationLineShowsWhole)
{
    Make();
    struct Case
    {
        unsigned command;
        const char* templateName;
    };
    for (const Case c : {Case{603, ObjectiveDialog::kTemplate}, Case{604, LocationDialog::kTemplate}})
    {
        SCOPED_TRACE(c.templateName);
        std::vector<Overflow> overflow;
        int lines = 0;
        While(c.templateName, [&](platform::Dialog& d) {
            lines = CheckList(platform::ListBox(d, HexListDialog::kList), overflow);
        });
        frame->command(c.command);
        EXPECT_EQ(prompts->unanswered(), 0);
        EXPECT_GT(lines, 0);
        EXPECT_TRUE(overflow.empty()) << Describe(overflow);
    }
}

TEST_F(DialogLinesFitTest, EveryNameTheUnitSearchFindsShowsWhole)
{
    Make();
    std::vector<Overflow> overflow;
    int lines = 0;
    // A search for a blank finds every item with one in its name.
    While(FindDialog::kTemplate, [&](platform::Dialog& d) {
        platform::Edit(d, FindDialog::kSearchText).setText(" ");
        d.OnCommand(FindDialog::kSearch);
        lines = CheckList(platform::ListBox(d, FindDialog::kResults), overflow);
    });
    FindDialog dialog(frame.get(), Engine());
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_GT(lines, 20);
    EXPECT_TRUE(overflow.empty()) << Describe(overflow);
}

} // namespace
