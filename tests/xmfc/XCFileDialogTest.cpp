/*
 * Checks how the file dialogs turn a file name, an extension, flags and a filter string into the
 * request they hand to the platform, and how the answer comes back. Two free functions do the
 * string work and are tested on tables. The dialogs are tested through Request, which can be read
 * without showing anything, and through DoModal, whose answer is set beforehand.
 */
#include "XCFileDialog.h"

#include "Logging.h"
#include "platform/TestPrompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

TEST(XCFileDialogTest, TheInitialNameIsTheCurrentFolderWithTheNameOrAWildcardOfTheExtension)
{
    struct Row
    {
        const char* fileName;
        const char* extension;
        const char* expected;
    };
    // A null name counts as an empty one. With no extension either, the wildcard ends in a bare
    // dot.
    const Row rows[] = {
        {"", "btl", "/games/torvale/*.btl"},
        {nullptr, "scn", "/games/torvale/*.scn"},
        {"battle.btl", "btl", "/games/torvale/battle.btl"},
        {"snapshot.bmp", "", "/games/torvale/snapshot.bmp"},
        {"", "", "/games/torvale/*."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FileDialogInitialName("/games/torvale", row.fileName, row.extension), row.expected)
            << (row.fileName ? row.fileName : "(null)");
}

TEST(XCFileDialogTest, FilterPairsBecomeNameFilters)
{
    struct Row
    {
        const char* filter;
        std::vector<std::string> expected;
    };
    // Descriptions and patterns alternate between the bars. The pattern is added in brackets
    // unless the description already has it, semicolons become spaces, and *.* becomes *. A pair
    // with no description shows its pattern alone, one with no pattern is dropped, and the last
    // bar may be left out.
    const Row rows[] = {
        {"Battle Files (*.btl)|*.btl|", {"Battle Files (*.btl)"}},
        {"Encrypted Battle Files (*.btx)|*.btx|", {"Encrypted Battle Files (*.btx)"}},
        {"Scenario Files|*.scn|Battle Files (*.btl)|*.btl|",
         {"Scenario Files (*.scn)", "Battle Files (*.btl)"}},
        {"Pictures (*.bmp;*.dib)|*.bmp;*.dib|", {"Pictures (*.bmp *.dib)"}},
        {"All Files (*.*)|*.*|", {"All Files (*)"}},
        {"|*.btr|", {"*.btr"}},
        {"No pattern||Replay Files (*.btr)|*.btr", {"Replay Files (*.btr)"}},
        {"A description without its pattern|", {}},
        {"", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FileDialogNameFilters(row.filter), row.expected) << row.filter;
    EXPECT_TRUE(FileDialogNameFilters(nullptr).empty());
}

TEST(XCFileDialogTest, TheDialogsAskTheGatewayAndUseThePathAsChosen)
{
    TestPrompts prompts;
    const std::string folder = std::filesystem::current_path().string();
    XCFileOpenDialog open("btl", "", OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                          "Battle Files (*.btl)|*.btl|", nullptr);
    platform::FileDialogRequest r = open.Request();
    EXPECT_EQ(r.title, "Open");
    EXPECT_EQ(r.initialPath, folder + "/*.btl");
    EXPECT_EQ(r.nameFilters, std::vector<std::string>{"Battle Files (*.btl)"});
    EXPECT_EQ(r.defaultSuffix, "btl");
    EXPECT_TRUE(r.mustExist);

    prompts.expectOpenFile("/elsewhere/../My Battles/a b.btl");
    EXPECT_EQ(open.DoModal(), IDOK);
    // The path must not be tidied: its dots and spaces come back as chosen.
    EXPECT_STREQ(open.GetPathName(), "/elsewhere/../My Battles/a b.btl");
    prompts.expectOpenFile(std::nullopt);
    EXPECT_EQ(open.DoModal(), IDCANCEL);

    // The folder given here does not reach the request, whose path starts in the current folder.
    XCFileSaveDialog save("unused folder", "bmp", "snapshot.bmp", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                          "BMP Files (*.bmp)|*.bmp|", nullptr);
    r = save.Request();
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.initialPath, folder + "/snapshot.bmp");
    EXPECT_TRUE(r.confirmOverwrite);
    prompts.expectSaveFile("/tmp/snapshot.bmp");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_STREQ(save.GetPathName(), "/tmp/snapshot.bmp");

    XCFileSaveDialog quiet("txt", "a.txt", 0, "", nullptr);
    EXPECT_FALSE(quiet.Request().confirmOverwrite);
    XCFileOpenDialog any("txt", "", 0, "Text Files (*.txt)|*.txt|", nullptr);
    EXPECT_FALSE(any.Request().mustExist);
}

TEST(XCFileDialogTest, AWildcardNameNotAmongTheFiltersBecomesOne)
{
    XCFileOpenDialog listed("scn", "", 0, "Scenario Files (*.scn)|*.scn|", nullptr);
    EXPECT_EQ(listed.Request().nameFilters, std::vector<std::string>{"Scenario Files (*.scn)"});
    // The empty name makes the initial name *.btr, which no given filter covers, so it goes in
    // front as a filter of its own.
    XCFileOpenDialog unlisted("btr", "", 0, "Battle Files (*.btl)|*.btl|", nullptr);
    EXPECT_EQ(unlisted.Request().nameFilters, (std::vector<std::string>{"*.btr", "Battle Files (*.btl)"}));
}
