// The help documents against the game they describe: where the game shows
// a fire's and an assault's result and the hot spot's coordinates, and the
// buttons the Support Dialog shows the player on the walk-through's way.

#include "PlayWindowFixture.h"

#include "MapStatus.h"
#include "SupportDialog.h"

#include "GameNames.h"
#include "SupportEntry.h"
#include "UnitItem.h"

#include "controls/Button.h"
#include "window/ResourceTables.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class HelpDocumentsTest : public PlayWindowFixture
{
protected:
    static std::string Document(const char* name)
    {
        std::ifstream in(fs::path(TORVALE_SOURCE_DIR) / "docs" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The sentences of every help document, each on one line.
    static std::vector<std::string> Sentences()
    {
        std::vector<std::string> sentences;
        for (const auto& entry : fs::directory_iterator(fs::path(TORVALE_SOURCE_DIR) / "docs"))
        {
            if (entry.path().extension() != ".md")
                continue;
            std::string text = Document(entry.path().filename().string().c_str());
            text = std::regex_replace(text, std::regex("\\s+"), " ");
            std::size_t start = 0;
            for (std::size_t dot = text.find(". "); dot != std::string::npos; dot = text.find(". ", start))
            {
                sentences.push_back(entry.path().filename().string() + ": " + text.substr(start, dot - start));
                start = dot + 2;
            }
            sentences.push_back(entry.path().filename().string() + ": " + text.substr(start));
        }
        return sentences;
    }

    // The Support Dialog on the battle: its first line selected, the
    // button's text read, then (when asked) the button clicked and its text
    // read again; OK.
    std::vector<std::string> SupportButtons(bool press)
    {
        std::vector<std::string> texts;
        auto read = [&texts](platform::Dialog& d)
        {
            platform::Button b;
            b.attach(d, SupportDialog::kButton);
            texts.push_back(b.text());
        };
        platform::DialogScript script;
        script.select(SupportDialog::kList, 0).run(read);
        if (press)
            script.click(SupportDialog::kButton).run(read);
        prompts->expectDialog(SupportDialog::kTemplate, script.ok());
        SupportDialog dialog(window.get(), window->Engine());
        dialog.doModal();
        return texts;
    }
};

TEST_F(HelpDocumentsTest, TheWalkThroughClicksTheButtonsTheSupportDialogShowsForTheBattery)
{
    Open({0, 0});
    Control& e = window->Engine();
    SupportEntry* battery = nullptr;
    for (ListNode<SupportEntry>* n = e.Support().First(); n && !battery; n = n->next)
        if (n->value.unit && SideOfNationality(n->value.unit->Nationality()) == e.Side())
            battery = &n->value;
    ASSERT_NE(battery, nullptr);
    // The side's only mission: first the call, then, when its turn has
    // come, the target.
    const std::vector<std::string> first = SupportButtons(true);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_GT(battery->callState, e.TurnNumber());
    battery->callState = e.TurnNumber();
    const std::vector<std::string> due = SupportButtons(false);
    ASSERT_EQ(due.size(), 1u);

    const std::string started = Document("started.md");
    const std::size_t step = started.find("**Call the guns.**");
    ASSERT_NE(step, std::string::npos);
    const std::string text =
        std::regex_replace(started.substr(step, started.find("\n7. ", step) - step), std::regex("\\s+"), " ");
    std::vector<std::string> clicked;
    // "click", not "right-click" (that is on the map).
    const std::regex click("(^|[ (])click (\\w+)");
    for (std::sregex_iterator i(text.begin(), text.end(), click), end; i != end; ++i)
        clicked.push_back((*i)[2]);
    EXPECT_EQ(clicked, (std::vector<std::string>{first[0], due[0]})) << text;
    // The button the call leaves names what it would do next.
    EXPECT_NE(text.find(first[1]), std::string::npos) << text;
}

TEST_F(HelpDocumentsTest, ResultsAreSaidToShowOverTheHexAndCoordinatesToBeTheHotSpots)
{
    Open({0, 0});
    // The game: a fire's result is shown over its target, not in the status
    // bar; pane 1 shows the hot spot's coordinates.
    const HexPos firer(2, 2), target(4, 3);
    window->WhileBusy([&] { window->FireResult(firer, target, 0, "3", true, 0); });
    EXPECT_EQ(std::string(window->View().HexMessageText().c_str()), "3");
    EXPECT_EQ(window->View().HexMessageHex(), target);
    EXPECT_NE(window->StatusPaneText(), "3");
    window->SetHotSpot(5, 6);
    EXPECT_EQ(window->StatusBar().PaneText(1), "(5, 6)");

    // The documents.
    for (const std::string& sentence : Sentences())
    {
        const bool result = sentence.find("result") != std::string::npos || sentence.find("lost by") != std::string::npos;
        EXPECT_FALSE(result && sentence.find("status bar") != std::string::npos) << sentence;
        if (sentence.find("coordinates") != std::string::npos)
        {
            EXPECT_NE(sentence.find("hot spot"), std::string::npos) << sentence;
        }
    }
}

TEST_F(HelpDocumentsTest, TheToolbarsButtonsAreCountedAsTheLayoutsHaveThem)
{
    // The complete layout, the middle one and the narrow one, as the
    // General Help names them.
    const platform::ToolbarResource layouts = platform::ResourceTables::loadToolbars("Toolbar");
    std::vector<std::size_t> buttons;
    for (int number : {3, 2, 1})
        for (const platform::ToolbarLayout& layout : layouts)
            if (layout.number == number)
                buttons.push_back(layout.buttonCount());
    ASSERT_EQ(buttons.size(), 3u);
    const std::string help = std::regex_replace(Document("torvale.md"), std::regex("\\s+"), " ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(help, m,
                                  std::regex("The toolbar has (\\d+) buttons [^;]*?, (\\d+) on [^;]*?, and (\\d+) on")))
        << "the General Help no longer counts the toolbar's buttons";
    EXPECT_EQ(std::stoul(m[1]), buttons[0]);
    EXPECT_EQ(std::stoul(m[2]), buttons[1]);
    EXPECT_EQ(std::stoul(m[3]), buttons[2]);
}

} // namespace
