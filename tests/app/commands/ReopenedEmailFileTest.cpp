// An e-mail battle file gives the same battle however often it is opened:
// one enciphered hand-over opened in fresh windows, each time with a clock
// that has moved on, and the battles saved after the opening compared byte
// for byte. The hand-over is the demo's first turn, started by the player
// of side 1 and mailed at once to side 0, whose first phase opens with a
// rolling barrage: the opening draws its craters and hits.

#include "FileMenuFixture.h"

#include "GameNames.h"
#include "Random.h"

#include "prompt/DialogScript.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{

class ReopenedEmailFileTest : public FileMenuFixture
{
protected:
    void SetUp() override
    {
        FileMenuFixture::SetUp();
        // Every generator seeded from the clock takes a seed of its own, as
        // the clock moves on between two openings.
        SetSeedProvider([next = std::uint32_t{0}]() mutable { return ++next << 16; });
    }

    void TearDown() override
    {
        FileMenuFixture::TearDown();
        SetSeedProvider(nullptr);
    }

    void ExpectEmptySideKey() { prompts->expectDialog("KeyDialog", platform::DialogScript().ok()); }

    // The player of side 1 starts the demo battle by e-mail with the file
    // enciphered; side 0 moves first, so the battle is mailed at once.
    void WriteHandOver(const std::string& name)
    {
        Make();
        window->SetMode(3);
        window->SetEncryptionSetting(true);
        prompts->expectDialog("NewModemDialog", platform::DialogScript().check(102).ok());
        ASSERT_TRUE(window->ReadScenario("demo.scn"));
        ASSERT_EQ(prompts->unanswered(), 0);
        ASSERT_EQ(window->barrages, 0) << "the barrage is side 0's to fire";
        window->SetFileName(Path(name).c_str());
        ExpectEmptySideKey();
        prompts->expectMessageBox("Battle file is ready to be E-Mailed to your opponent", IDOK, "PBEM Message");
        window->OnFileSave();
        ASSERT_EQ(prompts->unanswered(), 0);
        window->StopAI();
        window.reset();
        ASSERT_EQ(ReadText(name).rfind("----- PEMX Header -----\n", 0), 0u) << "an enciphered file";
    }

    // The file opened by side 0 in a fresh window with the answer to the
    // replay question, then saved under the name; the saved file.
    std::string OpenAndSave(const std::string& file, int answer, const std::string& saved)
    {
        Make();
        window->SetMode(3);
        const std::string question = "Do you want to see the " + std::string(SideName(1).c_str()) + " battle replay?";
        prompts->expectMessageBox(question, answer, "Replay Message");
        if (answer == IDYES)
            prompts->expectMessageBox("End of Battle Replay", IDOK, "Replay Message");
        // Side 0's turn begins: its banner and its command report.
        prompts->expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts->expectMessageBox("", IDOK, "Command Report");
        EXPECT_TRUE(window->OpenBattle(Path(file).c_str()));
        for (int guard = 0; window->IsReplaying() && guard < 100000; ++guard)
            clock->advance(ModemMenu::kReplayPause);
        EXPECT_FALSE(window->IsReplaying());
        EXPECT_EQ(window->barrages, 1) << "side 0's first phase opened with its barrage";
        EXPECT_EQ(window->LocalSide(), 0);
        window->SetFileName(Path(saved).c_str());
        ExpectEmptySideKey();
        window->OnFileSave();
        EXPECT_EQ(prompts->unanswered(), 0);
        window->StopAI();
        window.reset();
        return ReadText(saved);
    }
};

TEST_F(ReopenedEmailFileTest, TheSameFileOpenedAgainGivesTheSameBattleWhetherOrNotItsReplayIsWatched)
{
    WriteHandOver("turn.bte");
    struct Row
    {
        const char* name;
        int answer;
    };
    std::vector<std::string> battles;
    for (const Row row : {Row{"no replay", IDNO}, Row{"replay watched", IDYES}})
    {
        SCOPED_TRACE(row.name);
        const std::string first = OpenAndSave("turn.bte", row.answer, std::string("first-") + row.name + ".bte");
        const std::string second = OpenAndSave("turn.bte", row.answer, std::string("second-") + row.name + ".bte");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(second, first) << "opened again, the file gave other results";
        battles.push_back(first);
    }
    EXPECT_EQ(battles[1], battles[0]) << "watching the replay changed what followed the opening";
}

}  // namespace
