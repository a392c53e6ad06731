// The chat dialog as a player uses it: typing and Enter compose, log and
// send the line; the log keeps its newest 1023 characters.
#include "CommDialog.h"

#include "NetDialogFixture.h"

#include "controls/CheckBox.h"
#include "controls/Edit.h"

#include <string>
#include <vector>

using net_dialog_test::Call;
using net_dialog_test::NetDialogFixture;

namespace
{
// One run of the send callback: the line and the side-only state, both read from the dialog while
// the callback runs. The comparison lets a whole vector of them be checked in order.
struct Sent
{
    std::string line;
    bool sideOnly;
    bool operator==(const Sent& o) const { return line == o.line && sideOnly == o.sideOnly; }
};

class CommDialogTest : public NetDialogFixture
{
protected:
    void SetUp() override
    {
        NetDialogFixture::SetUp();
        dialog =
            std::make_unique<CommDialog>(nullptr, "Anna",
                                         Call(
                                             [this] {
                                                 sent.push_back({dialog->Line().c_str(), dialog->SideOnly()});
                                             }));
        ASSERT_TRUE(dialog->createModeless());
    }
    void TearDown() override
    {
        // The dialog goes before the base class takes away the scripted prompts and the game
        // folder.
        dialog.reset();
        NetDialogFixture::TearDown();
    }
    void Say(const std::string& text, bool sideOnly)
    {
        platform::CheckBox box(*dialog, CommDialog::kSideOnlyBox);
        // A click toggles the box and its state outlasts a call, so it is clicked only when it
        // differs from what is wanted.
        if ((box.getCheck() == 1) != sideOnly)
            box.click();
        ASSERT_TRUE(platform::Edit(*dialog, CommDialog::kInputEdit).type(text));
        dialog->OnKeyDown(0x0D, 1, 0); // Enter
    }
    std::string Input() const { return platform::Edit(*dialog, CommDialog::kInputEdit).text(); }
    std::string Shown() const { return platform::Edit(*dialog, CommDialog::kLogEdit).text(); }

    std::unique_ptr<CommDialog> dialog;
    std::vector<Sent> sent;
};
} // namespace

TEST_F(CommDialogTest, EnterSendsTheLineWithTheNameAndSideOnlyInBrackets)
{
    EXPECT_EQ(dialog->caption(), "Comm Dialog");
    Say("hello all", false);
    EXPECT_EQ(Input(), "") << "the input is emptied";
    Say("flank left", true);
    EXPECT_EQ(sent, (std::vector<Sent>{{"Anna: hello all", false}, {"(Anna): flank left", true}}));
    // The log text joins its lines with CR LF and has none after the last; the edit field gives
    // the same break back as a single LF.
    EXPECT_EQ(std::string(dialog->LogText().c_str()), "Anna: hello all\r\n(Anna): flank left");
    EXPECT_EQ(Shown(), "Anna: hello all\n(Anna): flank left") << "one line of the field per log line";
    EXPECT_FALSE(dialog->hasEnded()) << "Enter keeps the chat open";
}

TEST_F(CommDialogTest, AnEmptyInputSendsNothing)
{
    Say("", false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(std::string(dialog->LogText().c_str()), "");
}

TEST_F(CommDialogTest, TheInputTakesAtMost1023Characters)
{
    Say(std::string(1500, 'q'), false);
    ASSERT_EQ(sent.size(), 1u);
    // The limit counts the typed text alone: the name's 6 characters come on top, so the sent line
    // has 1029.
    EXPECT_EQ(sent[0].line, "Anna: " + std::string(1023, 'q'));
}

TEST_F(CommDialogTest, TheLogKeepsOnlyItsNewest1023Characters)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
        std::string expected;
    };
    const std::string a(1000, 'a');
    const std::string b(21, 'b');
    const std::string c(1023, 'c');
    // "é" is two bytes: a cut inside it moves past it.
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    // The break between lines counts too: 1000 + 2 + 21 is exactly 1023. In the cut-pair case 2 +
    // 2 + 1022 makes 1026, so "a", "b" and the CR go and the LF stays. The accents are 1200 bytes;
    // the last 1023 would start at byte 177, the second half of a character, so the cut moves on
    // one and leaves 1022.
    const std::vector<Case> cases = {
        {"exactly full", {a, b}, a + "\r\n" + b},
        {"one over drops the oldest character", {a, b + "x"}, a.substr(1) + "\r\n" + b + "x"},
        {"one long line", {std::string(2000, 'z')}, std::string(1023, 'z')},
        {"the newest line alone when it fills the log", {a, c}, c},
        {"the line feed of a cut pair stays", {"ab", c.substr(1)}, std::string(1, '\n') + c.substr(1)},
        {"never half a character", {accents}, accents.substr(accents.size() - 1022)},
    };
    for (const Case& k : cases)
    {
        // Each case gets a fresh dialog, so that no earlier text counts towards its limit. AddLine
        // needs no send callback.
        CommDialog log(nullptr, "Bo", nullptr);
        ASSERT_TRUE(log.createModeless());
        for (const std::string& line : k.lines)
            log.AddLine(line.c_str());
        const std::string kept = log.LogText().c_str();
        EXPECT_EQ(kept.size(), k.expected.size()) << k.what;
        EXPECT_EQ(kept, k.expected) << k.what;
        EXPECT_LE(kept.size(), 1023u) << k.what;
    }
}

TEST_F(CommDialogTest, AReceivedLineShowsTheHiddenDialogAtTheEndAndFlashesItOnce)
{
    // Hidden first, so that being visible afterwards can only come from the received lines.
    dialog->show(false);
    for (int i = 0; i < 40; ++i)
        dialog->AddLine(("Bo: line " + std::to_string(i)).c_str());
    EXPECT_TRUE(dialog->isVisible());
    platform::processEvents();
    EXPECT_TRUE(platform::Edit(*dialog, CommDialog::kLogEdit).isScrolledToEnd())
        << "the newest line is in view";
    EXPECT_TRUE(dialog->IsFlashing());
    EXPECT_TRUE(dialog->isTimerRunning(CommDialog::kFlashTimer));
    // The tick is delivered by hand instead of waiting for it. A single one must both end the
    // flash and stop the timer, even after forty lines.
    dialog->OnTimer(CommDialog::kFlashTimer); // 100 ms later
    EXPECT_FALSE(dialog->IsFlashing());
    EXPECT_FALSE(dialog->isTimerRunning(CommDialog::kFlashTimer));
    EXPECT_TRUE(sent.empty()) << "a received line is not sent again";
}
