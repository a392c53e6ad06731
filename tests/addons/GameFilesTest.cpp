/*
 * Checks how Windows-style names, with backslashes and in any case, are turned into real files
 * below a game folder. The fixture builds a small folder tree and one file beside it; its tests
 * make a GameFiles on that tree and compare the returned path, list or result with what is on
 * disk. Reading, names chosen by the player and writing follow different rules about leaving the
 * folder, so they are tested apart. Wildcard matching needs no folder.
 */
#include "GameFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class GameFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders; the removal below clears what an aborted run with the same id left.
        root = fs::temp_directory_path() / ("torvale-files-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "map" / "alt");
        fs::create_directories(root / "Info");
        fs::create_directories(root / "Republican");
        // The two names differ in case from each other and from what the tests ask for, so a
        // lookup has to ignore case and still return the spelling on disk.
        Touch(root / "map" / "2dterrain100.bmp");
        Touch(root / "map" / "2DTerrain50.bmp");
        Touch(root / "map" / "alt" / "2DUnits100.bmp");
        Touch(root / "demo.scn");
        Touch(root / "other.SCN");
        Touch(root / "notes.txt");
        Touch(root / "Info" / "Misc.dat");
        ::mkfifo((root / "pipe.scn").c_str(), 0600);
        // Links are judged by their target: device.map leads to a character device and is refused,
        // link.scn leads to a regular file and is accepted under its own name.
        fs::create_symlink("/dev/null", root / "device.map");
        fs::create_symlink(root / "demo.scn", root / "link.scn");
        fs::create_directories(root / "folder.map");
        // A sibling of the root, not a child: removing the root leaves it behind, so TearDown
        // deletes it separately.
        outside = root.parent_path() / (root.filename().string() + "-outside.dat");
        Touch(outside);
    }
    void TearDown() override
    {
        fs::remove_all(root);
        fs::remove(outside);
    }
    // The temporary stream is closed at the end of the statement, so the byte is written when the
    // call returns. The parent folder must exist already.
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path root, outside;
};

TEST_F(GameFilesTest, ResolvesOrRefusesNames)
{
    struct Row
    {
        const char* name;
        const char* found; // relative to the root; nullptr when refused
        const char* reason;
    };
    const Row rows[] = {
        {"Map\\2DTerrain100.bmp", "map/2dterrain100.bmp", nullptr},
        {"MAP/2dterrain50.BMP", "map/2DTerrain50.bmp", nullptr},
        {"map\\Alt\\2dunits100.bmp", "map/alt/2DUnits100.bmp", nullptr},
        {"demo.scn", "demo.scn", nullptr},
        {".\\demo.scn", "demo.scn", nullptr},
        {"Map\\\\2DTerrain100.bmp", "map/2dterrain100.bmp", nullptr},
        {"link.scn", "link.scn", nullptr},
        {"info\\misc.DAT", "Info/Misc.dat", nullptr},
        {"/etc/passwd", nullptr, "absolute"},
        {"\\Windows\\system.ini", nullptr, "absolute"},
        {"C:\\game\\demo.scn", nullptr, "absolute"},
        {"..\\outside.dat", nullptr, "leaves the game folder"},
        {"map/../demo.scn", nullptr, "leaves the game folder"},
        {"map", nullptr, "not a regular file"},
        {"folder.map", nullptr, "not a regular file"},
        {"pipe.scn", nullptr, "not a regular file"},
        {"device.map", nullptr, "not a regular file"},
        {"missing.scn", nullptr, "not found"},
        {"nofolder\\x.bmp", nullptr, "not found"},
        {"demo.scn\\x", nullptr, "not found"},
        {"", nullptr, "empty"},
        {".", nullptr, "names no file"},
    };
    const GameFiles files(root);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto path = files.Resolve(row.name, &error);
        if (row.found)
        {
            ASSERT_TRUE(path.has_value()) << error;
            // The comparison works on the text of the paths and follows no link, so link.scn must
            // come back as link.scn and not as demo.scn.
            EXPECT_EQ(path->lexically_relative(root).generic_string(), row.found);
        }
        else
        {
            EXPECT_FALSE(path.has_value());
            EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        }
    }
    // The escape attempt really names an existing file outside.
    EXPECT_TRUE(fs::exists(root / ".." / outside.filename()));
    EXPECT_FALSE(files.Resolve("../" + outside.filename().string()).has_value());
}

// A relative name starts at the root, and ".." or an absolute path may lead outside the folder,
// which Resolve refuses. The type check still applies, so /dev/null fails even when named in full.
TEST_F(GameFilesTest, ANameThePlayerChoseIsTakenAsGivenButMustBeARegularFile)
{
    struct Row
    {
        std::string name;
        // The path found; empty when refused.
        fs::path found;
        const char* reason;
    };
    const std::string outsideName = outside.filename().string();
    const std::vector<Row> rows = {
        {outside.string(), outside, nullptr},
        {"../" + outsideName, root / ".." / outsideName, nullptr},
        {"map/../demo.scn", root / "map/../demo.scn", nullptr},
        {(root / "demo.scn").string(), root / "demo.scn", nullptr},
        {"demo.scn", root / "demo.scn", nullptr},
        // Not there as given: a game-folder name, "\\" and any case.
        {"Map\\2DTerrain100.bmp", root / "map/2dterrain100.bmp", nullptr},
        {"DEMO.SCN", root / "demo.scn", nullptr},
        {"pipe.scn", {}, "not a regular file"},
        {(root / "pipe.scn").string(), {}, "not a regular file"},
        {(root / "folder.map").string(), {}, "not a regular file"},
        {"device.map", {}, "not a regular file"},
        {"/dev/null", {}, "not a regular file"},
        {(root / "missing.scn").string(), {}, "not found"},
        {"../missing.scn", {}, "not found"},
        {"missing.scn", {}, "not found"},
        {"", {}, "empty"},
    };
    const GameFiles files(root);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto path = files.ResolveChosen(row.name, &error);
        if (!row.found.empty())
        {
            ASSERT_TRUE(path.has_value()) << error;
            // Path equality compares element by element without resolving "..", so
            // root/map/../demo.scn differs from root/demo.scn and the ".." must be kept.
            EXPECT_EQ(*path, row.found);
        }
        else
        {
            EXPECT_FALSE(path.has_value());
            EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        }
    }
}

TEST_F(GameFilesTest, ResolveForWriteFindsTheFolderAndKeepsTheNewName)
{
    const GameFiles files(root);
    auto p = files.ResolveForWrite("MAP\\Snapshot.bmp");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->lexically_relative(root).generic_string(), "map/Snapshot.bmp");
    // An existing file that differs in case is returned with its spelling on disk; with the typed
    // one, saving would create a second file beside it.
    p = files.ResolveForWrite("DEMO.SCN");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->lexically_relative(root).generic_string(), "demo.scn");
    // A missing folder is not created, and an existing target that is no regular file is refused.
    EXPECT_FALSE(files.ResolveForWrite("nofolder\\x.btl").has_value());
    EXPECT_FALSE(files.ResolveForWrite("folder.map").has_value());
    EXPECT_FALSE(files.ResolveForWrite("pipe.scn").has_value());
    EXPECT_FALSE(files.ResolveForWrite("../x.btl").has_value());
    EXPECT_FALSE(files.ResolveForWrite("/tmp/x.btl").has_value());
}

TEST_F(GameFilesTest, ListsRegularFilesByWildcard)
{
    const GameFiles files(root);
    using V = std::vector<std::string>;
    // Results are bare names in a fixed order, and the pattern ignores case, which is why
    // other.SCN is listed.
    EXPECT_EQ(files.List("*.scn"), (V{"demo.scn", "link.scn", "other.SCN"})); // no FIFO, no folder
    // Each "?" stands for exactly one character: two of them fit the 50 in 2DTerrain50.bmp but not
    // the 100 in 2dterrain100.bmp.
    EXPECT_EQ(files.List("Map\\2DTerrain??.bmp"), (V{"2DTerrain50.bmp"}));
    // Subfolders are not searched: map/alt/2DUnits100.bmp would fit "*100.bmp" too.
    EXPECT_EQ(files.List("map/*100.bmp"), (V{"2dterrain100.bmp"}));
    EXPECT_EQ(files.List("*.none"), V{});
    EXPECT_EQ(files.List("../*"), V{});
    EXPECT_EQ(files.List("missing\\*"), V{});
}

TEST(GameFilesWildcard, Patterns)
{
    struct Row
    {
        const char* pattern;
        const char* text;
        bool match;
    };
    // For "a*b*c" and "aXXbYYc" the stars take "XX" and "YY"; in "aXXbYY" nothing is left for the
    // final c. The pattern has to use up the whole text, so "*.btl" rejects "a.btl.x".
    const Row rows[] = {
        {"*", "", true},          {"*", "abc", true},          {"*.btl", "a.btl", true},
        {"*.btl", "a.btl.x", false}, {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false},
        {"?.scn", "x.scn", true}, {"?.scn", "xy.scn", false},  {"*.SCN", "demo.scn", true},
        {"**a", "bba", true},     {"", "", true},               {"", "a", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GameFiles::WildcardMatch(row.pattern, row.text), row.match) << row.pattern << " ~ " << row.text;
}

TEST_F(GameFilesTest, DeleteRemovesOnlyRegularFiles)
{
    const GameFiles files(root);
    EXPECT_TRUE(files.Delete("NOTES.TXT"));
    EXPECT_FALSE(fs::exists(root / "notes.txt"));
    EXPECT_FALSE(files.Delete("notes.txt"));
    EXPECT_FALSE(files.Delete("map"));
    EXPECT_TRUE(fs::exists(root / "map"));
}
} // namespace
