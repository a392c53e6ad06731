/*
 * Checks that a script of expected prompts can stand in for message boxes and file dialogs. A test
 * queues its answers first, then calls messageBox, openFile or saveFile, which reach the script
 * through the installed responder. Prompts that were not expected, and expected ones that never
 * came, are reported as failures. The script ends with its object, so two tests put it in an inner
 * scope and look at the result after it.
 */
#include "PlatformTest.h"
#include "TestPrompts.h"

#include "prompt/Prompts.h"
#include "prompt/ScriptedPrompts.h"

#include "Logging.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace platform;

TEST(ScriptedPromptsTest, AnswersExpectedPromptsInOrder)
{
    TestPrompts prompts;
    // Part of the box's text is enough for a match; nullopt stands for a cancelled dialog.
    prompts.expectMessageBox("save the current file", IDNO, "File Has Changed")
        .expectOpenFile(std::string("/tmp/a.btl"))
        .expectSaveFile(std::nullopt);
    EXPECT_EQ(messageBox("Do you want to save the current file?", "File Has Changed", MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(openFile({"Open", ".", {"Battles (*.btl)"}, "btl"}), std::optional<std::string>("/tmp/a.btl"));
    EXPECT_EQ(saveFile({"Save", ".", {}, "btl"}), std::nullopt);
    EXPECT_EQ(prompts.unanswered(), 0);
    ASSERT_EQ(prompts.seen().size(), 3u);
    EXPECT_EQ(prompts.seen()[0].style, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST(ScriptedPromptsTest, FileDialogsReturnAbsolutePathsAsTheRealOnesDo)
{
    TestPrompts prompts;
    prompts.expectOpenFile(std::string("a.btl"))
        .expectSaveFile(std::string("sub/../b.btl"))
        .expectOpenFile(std::string("c.btr"))
        .expectOpenFile(std::string("/elsewhere/d.btl"));
    // In the folder the dialog starts in, or in the folder of the name it proposes.
    EXPECT_EQ(openFile({"Open", "/games/torvale/*.btl", {}, "btl"}), std::optional<std::string>("/games/torvale/a.btl"));
    // The proposed file name is cut off and sub/.. folded away, which leaves /games/torvale/b.btl.
    EXPECT_EQ(saveFile({"Save As", "/games/torvale/battle.btl", {}, "btl"}),
              std::optional<std::string>("/games/torvale/b.btl"));
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(openFile({"Open", here, {}, "btr"}), std::optional<std::string>(here + "/c.btr"));
    EXPECT_EQ(openFile({"Open", here, {}, "btl"}), std::optional<std::string>("/elsewhere/d.btl"));
    EXPECT_EQ(prompts.unanswered(), 0);
}

TEST(ScriptedPromptsTest, LoggingBoxesGoThroughTheScript)
{
    TestPrompts prompts;
    // The script sees the formatted text, with %s already filled in.
    prompts.expectMessageBox("missing.btl not found", IDOK, "ERROR");
    LogMessage(LOG_TO_STDERR, true, LOG_ERROR, ID_NOT_FOUND, __FILE__, __LINE__, "Test::Op", "%s not found",
               "missing.btl");
    EXPECT_EQ(prompts.unanswered(), 0);
}

TEST(ScriptedPromptsTest, AnUnexpectedPromptIsAFailureShowingItsText)
{
    // Declared outside the scope because the script's destructor still adds to it.
    std::vector<std::string> failures;
    {
        ScriptedPrompts prompts([&](const std::string& m) { failures.push_back(m); });
        prompts.expectMessageBox("first", IDOK);
        // Unexpected prompts are answered as cancelled, so the caller can go on.
        EXPECT_EQ(messageBox("something else", "Caption", MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(openFile({"Pick a battle", ".", {}, ""}), std::nullopt);
    }
    // Two unexpected prompts, and the box still waiting when the script was destroyed.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("something else"), std::string::npos);
    EXPECT_NE(failures[0].find("Caption"), std::string::npos);
    EXPECT_NE(failures[1].find("Pick a battle"), std::string::npos);
    EXPECT_NE(failures[2].find("first"), std::string::npos) << "the expected box never came";
}

TEST(ScriptedPromptsTest, TheResponderIsRemovedWithTheScript)
{
    {
        TestPrompts prompts;
        EXPECT_EQ(promptResponder(), &prompts);
    }
    EXPECT_EQ(promptResponder(), nullptr);
}
