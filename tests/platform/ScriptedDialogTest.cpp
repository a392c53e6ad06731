/*
 * Plays prepared answers into modal dialogs and checks what the dialogs' own handlers saw. A test
 * queues expectations on a ScriptedPrompts, runs doModal on an AnsweredDialog, and then compares
 * the events and values the dialog noted while its controls still existed. Expectations are queued
 * in the order the prompts will open. A script that goes wrong does not fail the test by itself:
 * its message lands in the fixture's failures, so a test can assert that the failure happened and
 * what it said.
 */
#include "DialogFixture.h"

#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/TreeCtrl.h"
#include "prompt/ScriptedPrompts.h"
#include "window/Dialog.h"

#include <string>
#include <vector>

using namespace platform;

namespace
{
// A dialog that reads its controls when it ends, as the program's do.
class AnsweredDialog : public Dialog
{
public:
    using Dialog::Dialog;
    // Destroys the window while this is still an AnsweredDialog. Once the base destructor runs,
    // virtual calls no longer reach these overrides and the members they write to are gone.
    ~AnsweredDialog() override { destroy(); }
    std::vector<std::string> events;
    std::string typed;
    // Lines count from 0, so the negative starting values here and in checked show that OnOK never
    // stored anything.
    int line = -2;
    int checked = -1;

    // One class serves several templates, where 101 may be a list, a tree or something else. Each
    // kind is tried, and exists() decides which one is filled.
    bool OnInitDialog() override
    {
        ListBox list(*this, 101);
        if (list.exists())
            for (const char* t : {"HE", "AP", "Smoke"})
                list.addString(t);
        TreeCtrl tree(*this, 101);
        if (tree.exists())
        {
            const TreeItem root = tree.insertItem("Organizations");
            // The inner insertItem runs first, because its result is the parent of the outer one.
            // Depth first the lines are Organizations 0, Regiment 1, 1st Battalion 2.
            tree.insertItem("1st Battalion", -1, -1, tree.insertItem("Regiment", -1, -1, root));
        }
        return true;
    }
    void OnControl(int id, ControlEvent event) override
    {
        events.push_back((event == ControlEvent::DoubleClicked ? "double click " : "control ") +
                         std::to_string(id));
    }
    // All three reads are made whatever kind of control the template has, and a test looks at the
    // one that fits. They come before Dialog::OnOK because that call ends the dialog.
    void OnOK() override
    {
        line = ListBox(*this, 101).getCurSel();
        typed = Edit(*this, 101).text();
        checked = CheckBox(*this, 102).getCheck();
        events.push_back("ok");
        Dialog::OnOK();
    }
};

class ScriptedDialogTest : public DialogFixture
{
protected:
    std::vector<std::string> failures;
    // The handler captures the fixture, which outlives a ScriptedPrompts local to a test body, so
    // a failure reported from its destructor still has somewhere to go.
    ScriptedPrompts::FailureHandler record()
    {
        return [this](const std::string& message) { failures.push_back(message); };
    }
};
} // namespace

TEST_F(ScriptedDialogTest, AScriptAnswersTheDialogThroughItsRealControls)
{
    ScriptedPrompts prompts(record());
    prompts.expectDialog("LOADDIALOG", DialogScript().select(101, 1).ok());
    prompts.expectDialog("PlayerDialog", DialogScript().type(101, "Kestrel").check(102).ok());
    prompts.expectDialog("IPAddressDialog", DialogScript().type(101, "127.0.0.1").cancel());

    AnsweredDialog load("LOADDIALOG");
    EXPECT_EQ(load.doModal(), IDOK);
    EXPECT_EQ(load.line, 1);
    EXPECT_EQ(load.events, (std::vector<std::string>{"control 101", "ok"}));

    AnsweredDialog player("PlayerDialog");
    EXPECT_EQ(player.doModal(), IDOK);
    EXPECT_EQ(player.typed, "Kestrel");
    EXPECT_EQ(player.checked, 1);

    AnsweredDialog address("IPAddressDialog");
    EXPECT_EQ(address.doModal(), IDCANCEL);
    EXPECT_EQ(address.typed, "") << "OnOK never ran";
    EXPECT_FALSE(address.isCreated());

    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(prompts.unanswered(), 0);
    ASSERT_EQ(prompts.seen().size(), 3u);
    EXPECT_EQ(prompts.seen()[1].kind, "dialog");
    EXPECT_EQ(prompts.seen()[1].text, "PlayerDialog");
    EXPECT_EQ(prompts.seen()[1].caption, "Player Dialog");
}

TEST_F(ScriptedDialogTest, TreeLinesAreCountedDepthFirstAndRunStepsSeeTheShownDialog)
{
    ScriptedPrompts prompts(record());
    std::string selected;
    bool shown = false;
    // The run step sits between the double click and ok, because the tree's selection has to be
    // read while the dialog is still up.
    prompts.expectDialog("OrgDialog", DialogScript()
                                          .doubleClick(101, 2)
                                          .run(
                                              [&](Dialog& d)
                                              {
                                                  shown = d.isVisible();
                                                  TreeCtrl tree(d, 101);
                                                  selected = tree.getItemText(tree.getSelectedItem());
                                              })
                                          .ok());
    AnsweredDialog org("OrgDialog");
    EXPECT_EQ(org.doModal(), IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(selected, "1st Battalion");
    // The double click selects the line first, which gives a plain control event ahead of the
    // double click itself.
    EXPECT_EQ(org.events, (std::vector<std::string>{"control 101", "double click 101", "ok"}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(ScriptedDialogTest, AnUnexpectedDialogFailsAtOnceWithItsTemplateAndCaption)
{
    // Nothing is queued, so the first dialog to open is already unexpected; it is cancelled
    // instead of waiting for input.
    ScriptedPrompts prompts(record());
    AnsweredDialog dialog("KeyDialog");
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unexpected dialog KeyDialog \"Key Dialog\""), std::string::npos)
        << failures[0];
    EXPECT_FALSE(dialog.isCreated());

    // Emptied so that the size check below counts the second dialog's failure alone.
    failures.clear();
    prompts.expectMessageBox("Sure?", IDOK);
    AnsweredDialog other("TimerDialog");
    EXPECT_EQ(other.doModal(), IDCANCEL) << "a box was expected, not a dialog";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("TimerDialog"), std::string::npos);
    EXPECT_EQ(prompts.unanswered(), 1);
    // The wrong dialog did not use up the box's expectation. Answering it here keeps the
    // destructor of prompts from reporting a prompt that never came.
    prompts.messageBox("Sure?", "", MB_OKCANCEL);
}

TEST_F(ScriptedDialogTest, AScriptThatCannotBePlayedOrLeavesTheDialogOpenFails)
{
    struct Case
    {
        const char* name;
        DialogScript script;
        const char* failure;
    };
    const Case cases[] = {
        {"no such control", DialogScript().click(555).ok(), "no control 555"},
        {"no such line", DialogScript().select(101, 3).ok(), "no line 3 in list 101"},
        {"not an edit", DialogScript().type(1, "x"), "not an edit field: 1"},
        {"left open", DialogScript().select(101, 0), "still open"},
        {"ended early", DialogScript().cancel().select(101, 0), "ended before its script"},
    };
    for (const Case& c : cases)
    {
        failures.clear();
        // Made anew for each case, so an expectation or failure from one script cannot carry over
        // into the next.
        ScriptedPrompts prompts(record());
        prompts.expectDialog("LOADDIALOG", c.script);
        AnsweredDialog dialog("LOADDIALOG");
        EXPECT_EQ(dialog.doModal(), IDCANCEL) << c.name;
        ASSERT_FALSE(failures.empty()) << c.name;
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << c.name << ": " << failures[0];
        EXPECT_NE(failures[0].find("LOADDIALOG \"Weapon Load Dialog\""), std::string::npos) << failures[0];
    }
}

TEST_F(ScriptedDialogTest, AnExpectedDialogThatNeverCameFails)
{
    {
        // The inner scope matters: the missing dialog is reported when prompts is destroyed, so
        // the checks have to follow the closing brace.
        ScriptedPrompts prompts(record());
        prompts.expectDialog("OrgDialog", DialogScript().ok());
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("never came"), std::string::npos);
}

TEST_F(ScriptedDialogTest, ADialogWithoutButtonsIsEndedByEnterOrEscape)
{
    ScriptedPrompts prompts(record());
    // Two expectations for one template are used in order: the first opening gets ok, the second
    // cancel.
    prompts.expectDialog("JumpDialog", DialogScript().ok());
    prompts.expectDialog("JumpDialog", DialogScript().cancel());
    AnsweredDialog first("JumpDialog");
    EXPECT_EQ(first.doModal(), IDOK);
    AnsweredDialog second("JumpDialog");
    EXPECT_EQ(second.doModal(), IDCANCEL);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ScriptedDialogTest, BareDialogsAreNotHandedToTheResponder)
{
    ScriptedPrompts prompts(record());
    AnsweredDialog picture("BlankDialog", nullptr, Dialog::Frame::Bare);
    picture.events.clear();
    struct Ender : AnsweredDialog
    {
        using AnsweredDialog::AnsweredDialog;
        bool OnInitDialog() override
        {
            // Ends the dialog before it waits for anything. Had it gone to the responder, with
            // nothing expected, the result would be IDCANCEL and a recorded failure rather than 7.
            endDialog(7);
            return true;
        }
    } ender("BlankDialog", nullptr, Dialog::Frame::Bare);
    EXPECT_EQ(ender.doModal(), 7);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(prompts.seen().empty());
}
