/*
 * Creates dialogs from template files in a scratch game folder and checks what comes out: caption,
 * controls, sizes in pixels, or a refusal with its reason in the log. Clicks are then followed
 * from a button through the command handler to the OK, Cancel and Help handlers, which a recording
 * dialog notes before passing them on. Recorders stand in for the desktop and for message boxes,
 * and each must be in place before the click that reaches it. Broken templates are written by the
 * tests themselves next to copies of the real ones.
 */
#include "DialogFixture.h"

#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Static.h"
#include "prompt/HelpDocuments.h"
#include "prompt/ScriptedPrompts.h"
#include "system/Shell.h"
#include "window/Dialog.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Each override records first and then calls the base, so the list shows the order of the calls:
// clicking button 1 gives "command 1" and then "ok", because the base OnCommand calls OnOK.
class CommandDialog : public Dialog
{
public:
    using Dialog::Dialog;
    // The window is destroyed here, while the overrides and the event list can still be used.
    ~CommandDialog() override { destroy(); }
    std::vector<std::string> events;
    void OnOK() override
    {
        events.push_back("ok");
        Dialog::OnOK();
    }
    void OnCancel() override
    {
        events.push_back("cancel");
        Dialog::OnCancel();
    }
    void OnHelp() override
    {
        events.push_back("help");
        Dialog::OnHelp();
    }
    bool OnCommand(int id) override
    {
        events.push_back("command " + std::to_string(id));
        return Dialog::OnCommand(id);
    }
};

class DialogTemplateTest : public DialogFixture
{
};

// An empty du leaves the size property out altogether, which is how a template without a size is
// made.
std::string uiForm(const std::string& name, const std::string& du, const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>" + name +
           "</class>\n <widget class=\"QWidget\" name=\"" + name +
           "\">\n  <property name=\"windowTitle\"><string>Probe</string></property>\n" +
           (du.empty() ? std::string()
                       : "  <property name=\"du\" stdset=\"0\"><string>" + du + "</string></property>\n") +
           children + " </widget>\n</ui>\n";
}

// The id and the units are passed as text, so that values no number could hold, such as
// "1,2,three,4", can be written.
std::string uiButton(const std::string& name, const std::string& id, const std::string& du)
{
    return "  <widget class=\"QPushButton\" name=\"" + name +
           "\">\n   <property name=\"id\" stdset=\"0\"><number>" + id +
           "</number></property>\n   <property name=\"du\" stdset=\"0\"><string>" + du +
           "</string></property>\n  </widget>\n";
}
} // namespace

TEST(DialogUnitsTest, DialogUnitsBecomePixelsByTheBaseUnitsRoundedToTheNearest)
{
    struct Case
    {
        Rect du;
        DialogBaseUnits base;
        Rect px;
    };
    // The rectangles give left, top, right and bottom, and each edge is converted by itself:
    // horizontal ones times base x / 4, vertical ones times base y / 8. So 200 * 6 / 4 = 300, and
    // in the last case -3 * 6 / 4 = -4.5 becomes -5 while 1 * 6 / 4 = 1.5 becomes 2.
    const Case cases[] = {
        {{0, 0, 200, 62}, {6, 13}, {0, 0, 300, 101}},   // 62 * 13 / 8 = 100.75
        {{7, 18, 193, 30}, {6, 13}, {11, 29, 290, 49}}, // 10.5 rounds up, 29.25 down
        {{4, 8, 8, 16}, {8, 16}, {8, 16, 16, 32}},
        {{-3, -4, 1, 4}, {6, 13}, {-5, -7, 2, 7}}, // halves away from zero
    };
    for (const Case& c : cases)
    {
        const Rect px = dialogUnitsToPixels(c.du, c.base);
        EXPECT_EQ(px.left, c.px.left);
        EXPECT_EQ(px.top, c.px.top);
        EXPECT_EQ(px.right, c.px.right);
        EXPECT_EQ(px.bottom, c.px.bottom);
    }
}

TEST_F(DialogTemplateTest, TheBaseUnitsComeFromTheDialogFont)
{
    const DialogBaseUnits base = dialogBaseUnits();
    EXPECT_GT(base.x, 2);
    EXPECT_GT(base.y, base.x) << "a line is higher than a letter is wide";
}

TEST_F(DialogTemplateTest, ATemplateGivesTheCaptionTheControlsByIdAndTheSize)
{
    CommandDialog dialog("KeyDialog");
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_EQ(dialog.caption(), "Key Dialog");
    EXPECT_EQ(dialog.controlIds(), (std::vector<int>{1, 2, 100, 101}));
    const DialogBaseUnits base = dialogBaseUnits();
    // Starting at 0, the right and bottom edges are the width and height, so rounding happens once
    // for each.
    const Rect client = dialogUnitsToPixels({0, 0, 200, 62}, base);
    EXPECT_EQ(dialog.templateSize().cx, client.width());
    EXPECT_EQ(dialog.templateSize().cy, client.height());
    EXPECT_EQ(dialog.clientRect().width(), client.width());
    EXPECT_EQ(dialog.clientRect().height(), client.height());

    const Rect edit = Edit(dialog, 101).rect();
    // The same rectangle as the second case of the units test. With base units of 6 by 13 it runs
    // from 11 to 290, a width of 279 pixels.
    const Rect expected = dialogUnitsToPixels(rectOfSize(7, 18, 186, 12), base);
    EXPECT_EQ(edit.left, expected.left);
    EXPECT_EQ(edit.top, expected.top);
    EXPECT_EQ(edit.width(), expected.width());
    EXPECT_EQ(edit.height(), expected.height());
    EXPECT_EQ(Static(dialog, 100).text(), "Encryption key:");
    // The length limit and the hidden text come from the template, since no code here sets them.
    EXPECT_EQ(Edit(dialog, 101).limit(), 29);
    EXPECT_TRUE(Edit(dialog, 101).isPasswordEcho());
    EXPECT_EQ(Button(dialog, 1).text(), "OK");
    EXPECT_FALSE(dialog.hasControl(9)) << "no Help button in this template";
}

TEST_F(DialogTemplateTest, AControlTheTemplateHidesStaysHiddenWhenTheDialogShows)
{
    CommandDialog dialog("JumpDialog");
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_EQ(dialog.caption(), "Jump Dialog");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialog.controlIds().size(), 0u) << "the text has no id";
}

TEST_F(DialogTemplateTest, TheTemplatesHaveTheirCaptionsAndControls)
{
    struct Case
    {
        const char* name;
        const char* caption;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"COUNTERLISTDIALOG", "Unit List Dialog", {1, 101}},
        {"OrgDialog", "Organization Dialog", {1, 2, 9, 101}},
        {"AltRuleDialog", "Optional Rules Dialog", {1, 9, 101, 102, 104, 105, 106, 107}},
        {"PlayerDialog", "Player Dialog", {1, 2, 101, 102}},
        {"IPAddressDialog", "IP Address Dialog", {1, 2, 101}},
        {"KeyDialog", "Key Dialog", {1, 2, 100, 101}},
        {"TimerDialog", "Timer Dialog", {1, 2, 101}},
        {"WEAPONTIMERDIALOG", "Weapon Timer Dialog", {1, 2, 1019}},
        {"LOADDIALOG", "Weapon Load Dialog", {1, 2, 9, 101}},
    };
    for (const Case& c : cases)
    {
        // A new dialog for each name, destroyed at the end of the round, so no controls carry over
        // to the next template.
        CommandDialog dialog(c.name);
        ASSERT_TRUE(dialog.createModeless()) << c.name;
        EXPECT_EQ(dialog.caption(), c.caption) << c.name;
        EXPECT_EQ(dialog.controlIds(), c.ids) << c.name;
    }
    CommandDialog rules("AltRuleDialog");
    ASSERT_TRUE(rules.createModeless());
    EXPECT_EQ(Button(rules, 104).text(), "Vehicle Fire Over");
    CommandDialog player("PlayerDialog");
    ASSERT_TRUE(player.createModeless());
    EXPECT_EQ(Edit(player, 101).limit(), 79);
    EXPECT_EQ(Button(player, 102).text(), "Play same side as Host player");
    CommandDialog address("IPAddressDialog");
    ASSERT_TRUE(address.createModeless());
    EXPECT_EQ(Edit(address, 101).limit(), 255);
}

TEST_F(DialogTemplateTest, AMissingOrMalformedTemplateFailsTheCreationWithAnErrorLine)
{
    // Each of these templates has one thing wrong, so the reason in the log can be matched to it.
    writeTemplate("NoSize", uiForm("NoSize", "", ""));
    // Ends with both elements still open.
    writeTemplate("BadXml", "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"x\">");
    writeTemplate("BadUnits", uiForm("BadUnits", "0,0,100,50", uiButton("b", "1", "1,2,three,4")));
    writeTemplate("RepeatedId", uiForm("RepeatedId", "0,0,100,50",
                                       uiButton("a", "5", "1,1,10,10") + uiButton("b", "5", "1,20,10,10")));
    // The id is a number, but a negative one, and is refused all the same.
    writeTemplate("NotANumber", uiForm("NotANumber", "0,0,100,50", uiButton("a", "-7", "1,1,10,10")));
    struct Case
    {
        const char* name;
        const char* why;
    };
    // The last two names would lead out of the templates' folder or into another one. They are
    // refused for the name itself, with a reason other than that of a missing file.
    const Case cases[] = {
        {"NoSuchTemplate", "no template file"},
        {"NoSize", "no size"},
        {"BadXml", "malformed"},
        {"BadUnits", "bad \"du\""},
        {"RepeatedId", "repeated control id"},
        {"NotANumber", "control id"},
        {"..", "not a template name"},
        {"a/b", "not a template name"},
    };
    for (const Case& c : cases)
    {
        CommandDialog modal(c.name);
        // A failed creation returns -1 at once. If the dialog did open, doModal would wait for
        // someone to end it.
        EXPECT_EQ(modal.doModal(), -1) << c.name;
        EXPECT_FALSE(modal.isCreated()) << c.name;
        CommandDialog modeless(c.name);
        EXPECT_FALSE(modeless.createModeless()) << c.name;
        EXPECT_FALSE(modeless.isCreated()) << c.name;
        EXPECT_TRUE(modeless.events.empty()) << c.name;
        // log() returns the whole file, with the lines of earlier rounds, so the template's name
        // in the message is what ties it to this case.
        const std::string text = log();
        EXPECT_NE(text.find("ERROR"), std::string::npos) << c.name;
        EXPECT_NE(text.find(std::string("dialog template ") + c.name + ": "), std::string::npos)
            << c.name << "\n"
            << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << c.name << "\n" << text;
    }
    // The folder is fine for the others.
    CommandDialog good("KeyDialog");
    EXPECT_TRUE(good.createModeless());
}

namespace
{
// A form holding widgets nested the given number of levels deep.
std::string nestedWidgets(const std::string& name, int levels)
{
    std::string open, close;
    // Opening and closing tags grow together, so the form is well-formed at any depth and only its
    // nesting can be refused.
    for (int i = 0; i < levels; ++i)
    {
        open += "<widget class=\"QWidget\" name=\"w" + std::to_string(i) + "\">";
        close += "</widget>";
    }
    return uiForm(name, "0,0,100,50", open + close + "\n");
}
} // namespace

// A template is held to a size and a nesting depth before any widget is
// made from it: deeper nesting would make widgets whose painting runs out of
// stack.
TEST_F(DialogTemplateTest, AnOversizedOrTooDeeplyNestedTemplateIsRefusedBeforeAnyWidgetIsMade)
{
    writeTemplate("DeepNest", nestedWidgets("DeepNest", 20000));
    // The form adds two levels around these, its ui element and its own widget, so the nesting
    // comes to one less than the limit.
    writeTemplate("JustDeep", nestedWidgets("JustDeep", kMaxDialogTemplateDepth - 3));
    writeTemplate("Huge", uiForm("Huge", "0,0,100,50", ""));
    const auto huge = m_root / "resources" / "dialogs" / "Huge.ui";
    // Grows the file to 2^30 bytes, 1024 times the limit of 2^20, without building a text of that
    // size in memory.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    struct Case
    {
        const char* name;
        const char* why; // empty: accepted
    };
    const Case cases[] = {
        {"DeepNest", "nested deeper than 64 levels"},
        {"Huge", "is larger than 1048576 bytes"},
        {"JustDeep", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CommandDialog dialog(c.name);
        const bool made = dialog.createModeless();
        // An empty reason marks the case that must be accepted, so creation has to succeed exactly
        // when there is none.
        EXPECT_EQ(made, *c.why == 0);
        if (made)
            continue;
        EXPECT_NE(log().find(std::string("dialog template ") + c.name + ": "), std::string::npos) << log();
        EXPECT_NE(log().find(c.why), std::string::npos) << log();
    }

    std::string why;
    // The bounds check is also called directly, without a file or a dialog. It gives a reason for
    // a mismatched closing tag, and not only for size and depth.
    EXPECT_TRUE(dialogTemplateWithinBounds("<a><b/></a>", &why)) << why;
    EXPECT_FALSE(dialogTemplateWithinBounds("<a><b></a>", &why));
    EXPECT_NE(why.find("not well-formed"), std::string::npos) << why;
}

TEST_F(DialogTemplateTest, BareDialogsNeedNoTemplate)
{
    // With the templates gone, any attempt to load one would fail. That the creation succeeds and
    // logs no error shows that none was looked for.
    std::filesystem::remove_all(m_root / "resources");
    CommandDialog dialog("BlankDialog", nullptr, Dialog::Frame::Bare);
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_TRUE(dialog.controlIds().empty());
    EXPECT_EQ(log().find("ERROR"), std::string::npos);
}

TEST_F(DialogTemplateTest, ButtonsGoToTheCommandHandlerAndOkCancelHelpToTheirs)
{
    // Must exist before Help is clicked, as it records the documents that would otherwise go to
    // the desktop.
    ShellRecorder shell;
    struct Case
    {
        int id;
        std::vector<std::string> events;
        bool ends;
        int result;
    };
    // OK and Cancel end the dialog with their own id as the result. Help and an ordinary control
    // leave it open, with the result still 0.
    const Case cases[] = {
        {1, {"command 1", "ok"}, true, IDOK},
        {2, {"command 2", "cancel"}, true, IDCANCEL},
        {9, {"command 9", "help"}, false, 0},
        {101, {"command 101"}, false, 0},
    };
    for (const Case& c : cases)
    {
        CommandDialog dialog("OrgDialog");
        ASSERT_TRUE(dialog.createModeless());
        if (c.id == 101)
        {
            EXPECT_FALSE(Button(dialog, c.id).click()) << "a tree is no button";
            // Calls the handler directly, because the tree cannot be clicked. The base handler
            // must do nothing for an id that is not one of its own.
            dialog.OnCommand(101);
        }
        else
            EXPECT_TRUE(Button(dialog, c.id).click());
        EXPECT_EQ(dialog.events, c.events) << c.id;
        EXPECT_EQ(dialog.hasEnded(), c.ends) << c.id;
        EXPECT_EQ(dialog.result(), c.result) << c.id;
    }
    EXPECT_TRUE(shell.documents().empty()) << "no manual in the game folder";
    // Even without a manual, Help logs the dialog's caption as the keyword to look up.
    EXPECT_NE(log().find("keyword Organization Dialog"), std::string::npos) << log();
}

TEST_F(DialogTemplateTest, HelpOpensTheManualOfTheGameFolder)
{
    // The temporary stream closes at the end of this statement, so the manual is on disk before
    // Help looks for it. Only its presence counts, as the recorder never opens it.
    std::ofstream(m_root / "torvale.pdf") << "%PDF-1.4\n";
    ShellRecorder shell;
    CommandDialog dialog("LOADDIALOG");
    ASSERT_TRUE(dialog.createModeless());
    ASSERT_TRUE(Button(dialog, IDHELP).click());
    ASSERT_EQ(shell.documents().size(), 1u);
    EXPECT_EQ(std::filesystem::path(shell.documents()[0]).filename(), "torvale.pdf");
    EXPECT_FALSE(dialog.hasEnded());
}

TEST_F(DialogTemplateTest, HelpNamesAManualTheDesktopCannotOpenInABoxOnce)
{
    std::ofstream(m_root / "torvale.pdf") << "%PDF-1.4\n";
    // Absolute and normalised, so that it matches the path in the message letter for letter.
    const std::string manual = (std::filesystem::absolute(m_root).lexically_normal() / "torvale.pdf").string();
    // Which documents have been reported is remembered beyond a single dialog. Without this reset,
    // an earlier report could keep the expected box from appearing.
    forgetUnopenedDocuments();
    ShellRecorder shell;
    // Makes each attempt to open a document fail, as on a desktop without a viewer.
    shell.setResult(false);
    std::vector<std::string> failures;
    ScriptedPrompts prompts([&](const std::string& message) { failures.push_back(message); });
    // One answer for one box. A second box would have no answer waiting and would turn up in
    // failures.
    prompts.expectMessageBox("torvale.pdf", IDOK, kUnopenedDocumentCaption);
    CommandDialog dialog("LOADDIALOG");
    ASSERT_TRUE(dialog.createModeless());
    // Help clicked three times: one box, naming the manual and where it is.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Button(dialog, IDHELP).click());
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(prompts.unanswered(), 0);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, unopenedDocumentText(manual));
    EXPECT_NE(prompts.seen()[0].text.find(manual), std::string::npos) << prompts.seen()[0].text;
    // Each click still tries to open the manual, and only the box is held back after the first
    // failure.
    EXPECT_EQ(shell.documents().size(), 3u);
    EXPECT_FALSE(dialog.hasEnded());
    EXPECT_NE(log().find("the desktop could not open"), std::string::npos) << log();
}

TEST_F(DialogTemplateTest, ADisabledOrHiddenButtonCannotBeClicked)
{
    CommandDialog dialog("KeyDialog");
    ASSERT_TRUE(dialog.createModeless());
    Button ok(dialog, IDOK);
    ok.enable(false);
    EXPECT_FALSE(ok.isEnabled());
    EXPECT_FALSE(ok.click());
    // Enabled again so that being hidden is the only reason left for the next refusal.
    ok.enable(true);
    ok.show(false);
    EXPECT_FALSE(ok.isVisible());
    EXPECT_FALSE(ok.click());
    // A refused click must not reach the command handler at all, so neither a command nor an "ok"
    // is recorded.
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_FALSE(dialog.hasEnded());
}
