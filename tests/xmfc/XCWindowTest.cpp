/*
 * Checks how XCWindow opens, saves, closes and starts documents, using real files in a folder made
 * for each test. Document replaces the reading, writing and dialog descriptions with functions and
 * values that a test sets, while XCWindow's own code does the rest. A test first queues the
 * answers to the boxes and dialogs it expects, then calls a command, and last compares the result,
 * the modified flag, the files and the logs. The error log builds up within a test, so tests that
 * loop over rows and search it remove it between rows.
 */
#include "XCWindow.h"

#include "GameFiles.h"
#include "Logging.h"
#include "platform/TestPrompts.h"
#include "window/Application.h"
#include "xmfc/XmfcTest.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A file that cannot be opened gives an empty string, so a search in a log that was never written
// finds nothing and does not stop the test.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A document whose reading, writing and dialog descriptions the test sets.
class Document : public XCWindow
{
public:
    using XCWindow::XCWindow;

    // Accepts any content without reading it, for tests in which the content does not matter.
    std::function<bool(std::istream&)> read = [](std::istream&) { return true; };
    std::function<bool(std::ostream&)> write = [](std::ostream& out)
    {
        out << "document\n";
        return true;
    };
    bool readOnlyFolder = false;
    int saves = 0;
    int newFiles = 0;
    std::string readFrom; // the current name while Read runs

    bool Read(std::istream& in) override
    {
        // Taken before the reader runs, so a test can tell whether the document was renamed before
        // or after the read.
        readFrom = GetFileName();
        return read(in);
    }
    bool Write(std::ostream& out) override { return write(out); }
    void OnFileSave() override
    {
        // Counted before the base class runs, so a save that fails or is abandoned counts as well.
        ++saves;
        XCWindow::OnFileSave();
    }
    void NewFile() override { ++newFiles; }
    void GetOpenData(XCData& data) override
    {
        data.SetFlags(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY);
        data.SetFilter("Battle Files (*.btl)|*.btl|");
        data.SetDefaultExtension("btl");
        // A fixed proposal that takes no notice of the document's current name. The tests of the
        // open and save dialogs compare the proposed path with it.
        data.SetFileName("battle.btl");
    }
    void GetSaveData(XCData& data) override
    {
        data.SetFlags(OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_HIDEREADONLY);
        data.SetFilter("Battle Files (*.btl)|*.btl|");
        data.SetDefaultExtension("btl");
        data.SetFileName("battle.btl");
    }

protected:
    // Lets a test pretend that the folder is read-only without changing real permissions, which
    // would not hold back root.
    bool GameFolderIsReadOnly() const override { return readOnlyFolder; }
};

// Keeps what the file dialogs were asked to show.
class RecordingPrompts : public TestPrompts
{
public:
    std::vector<platform::FileDialogRequest> requests;
    std::optional<std::string> openFile(const platform::FileDialogRequest& request) override
    {
        // Recorded before the queued answer is fetched, so a cancelled dialog leaves its request
        // here too.
        requests.push_back(request);
        return TestPrompts::openFile(request);
    }
    std::optional<std::string> saveFile(const platform::FileDialogRequest& request) override
    {
        requests.push_back(request);
        return TestPrompts::saveFile(request);
    }
};

class XCWindowTest : public XmfcTest
{
protected:
    void SetUp() override
    {
        XmfcTest::SetUp();
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-xcwindow" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        GameFiles::SetGameFolder(m_root);
        SetGameHomeDirectory(m_root.string());
        // Both logs go into the test's own folder, which must already exist by now. Files() leaves
        // them out by their extension.
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
        // The level is a global shared with other tests, so it is kept here and put back in
        // TearDown.
        m_level = _loglevel;
        _loglevel = 1;
    }
    void TearDown() override
    {
        _loglevel = m_level;
        SetLogPaths("", "", "");
        SetGameHomeDirectory("");
    }

    std::string Path(const char* name) const { return (m_root / name).string(); }
    std::string ErrorLog() const { return ReadText(m_root / "error.log"); }
    std::string ProgramLog() const { return ReadText(m_root / "torvale.log"); }
    // The files in the game folder besides the logs.
    std::vector<std::string> Files() const
    {
        // Lists folders as well as files but does not look inside them. The names are sorted
        // because a directory iterator gives them in no fixed order, and the tests compare the
        // whole list to catch leftover temporary files.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_root))
            if (e.path().extension() != ".log")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
    int m_level = 1;
};

// Reads lines and fails on the first line that is "bad".
bool ReadLinesUntilBad(std::istream& in)
{
    // getline takes the line feed along with the line, so when this stops at "bad" the stream
    // already stands at the start of the next line.
    std::string line;
    while (std::getline(in, line))
        if (line == "bad")
            return false;
    return true;
}

// Reads numbers and fails on anything else.
bool ReadNumbers(std::istream& in)
{
    // The loop ends either at the end of the data or at something that is no number, and eof tells
    // the two apart. For "5 x" it reads 5, stops before the x without reaching the end, and
    // returns false.
    int n = 0;
    while (in >> n)
    {
    }
    return in.eof();
}
} // namespace

TEST_F(XCWindowTest, CanCloseAsksOnlyForUnsavedChangesAndClosesOnlyWhenTheSaveCleared)
{
    // How the save turns out when the player answers yes; the other rows do not get that far.
    enum class Save
    {
        Works,
        Fails,
        NoName, // Save As, and the player cancels the dialog
    };
    struct Row
    {
        const char* name;
        bool modified;
        bool readOnlyFolder;
        // Also decides whether a question is queued at all, so a row with 0 expects CanClose to
        // decide without asking.
        int answer; // 0: no box expected
        Save save;
        bool result;
        // How often OnFileSave is expected to run, whether or not it succeeds.
        int saves;
        // Stays true when the folder is read-only: the window may close, but the changes are not
        // marked as saved. Answering no clears it, because the player gave the changes up.
        bool modifiedAfter;
    };
    const Row rows[] = {
        {"nothing changed", false, false, 0, Save::Works, true, 0, false},
        {"read-only game folder never asks", true, true, 0, Save::Works, true, 0, true},
        {"cancel keeps the window", true, false, IDCANCEL, Save::Works, false, 0, true},
        {"no drops the changes", true, false, IDNO, Save::Works, true, 0, false},
        {"yes with a save that works", true, false, IDYES, Save::Works, true, 1, false},
        {"yes with a save that fails", true, false, IDYES, Save::Fails, false, 1, true},
        {"yes with an abandoned save as", true, false, IDYES, Save::NoName, false, 1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestPrompts prompts;
        // Without a name, saving has to go through the Save As dialog, which is the only way to
        // reach the NoName case.
        Document document(row.save == Save::NoName ? nullptr : Path("battle.btl").c_str());
        document.SetModified(row.modified);
        document.readOnlyFolder = row.readOnlyFolder;
        if (row.save == Save::Fails)
            document.write = [](std::ostream&) { return false; };
        if (row.answer)
            prompts.expectMessageBox("Do you want to save the current file?", row.answer, "File Has Changed");
        // A failed save shows its own box after the question, so this row needs a second answer in
        // the queue.
        if (row.answer == IDYES && row.save == Save::Fails)
            prompts.expectMessageBox("could not write out its contents", IDOK, "File Write Error");
        if (row.answer == IDYES && row.save == Save::NoName)
            prompts.expectSaveFile(std::nullopt);
        EXPECT_EQ(document.CanClose(), row.result);
        EXPECT_EQ(document.saves, row.saves);
        EXPECT_EQ(document.IsModified(), row.modifiedAfter);
        if (row.answer)
        {
            ASSERT_FALSE(prompts.seen().empty());
            // The question is the first box seen; in the failing row the write error comes after
            // it.
            EXPECT_EQ(prompts.seen()[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        }
    }
}

TEST_F(XCWindowTest, TheRealFolderCheckAsksInAWritableFolder)
{
    TestPrompts prompts;
    // A plain XCWindow, not a Document, so its own check of the game folder runs. If that check
    // took the folder for read-only, CanClose would return true without the question.
    XCWindow window;
    window.SetModified(true);
    prompts.expectMessageBox("Do you want to save the current file?", IDCANCEL);
    EXPECT_FALSE(window.CanClose());
}

TEST_F(XCWindowTest, TheCloseMessageAndExitCloseOnlyWhenCanCloseAgrees)
{
    TestPrompts prompts;
    Document document(Path("battle.btl").c_str());
    ASSERT_TRUE(document.createFrame("Torvale", {0, 0, 200, 100}, true));
    document.SetModified(true);

    prompts.expectMessageBox("Do you want to save the current file?", IDCANCEL);
    // Only posts the close, so the question is queued beforehand but asked during processEvents.
    document.OnFileExit();
    EXPECT_TRUE(document.isCreated()) << "posted, not yet handled";
    platform::processEvents();
    EXPECT_TRUE(document.isCreated());

    prompts.expectMessageBox("Do you want to save the current file?", IDYES);
    document.postClose();
    platform::processEvents();
    EXPECT_FALSE(document.isCreated());
    // The yes must have saved before the window went: this is the text of Document's default
    // writer.
    EXPECT_EQ(ReadText(m_root / "battle.btl"), "document\n");
}

TEST_F(XCWindowTest, ADataErrorNamesTheLineItWasFoundOn)
{
    struct Row
    {
        const char* name;
        const char* text;
        bool (*read)(std::istream&);
        int line;
    };
    const Row rows[] = {
        {"getline of a bad first line, which took its line feed", "bad\nok\n", ReadLinesUntilBad, 2},
        {"getline of a bad fourth line", "ok\nok\nok\nbad\nok\n", ReadLinesUntilBad, 5},
        {"numbers, first line", "x 1\n", ReadNumbers, 1},
        {"numbers, after the third line feed", "1 2\n3\n4\n5 x\n", ReadNumbers, 4},
        {"numbers, the last line without its line feed", "1\n2\n3\nx", ReadNumbers, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row must find its message in a log of its own, not in what an earlier row wrote.
        fs::remove(m_root / "error.log");
        TestPrompts prompts;
        const std::string path = Path("battle.btl");
        WriteText(path, row.text);
        Document document(path.c_str());
        document.read = row.read;
        document.SetModified(true);
        const std::string message = path + " file data error, at or before line " + std::to_string(row.line);
        prompts.expectMessageBox(message, IDOK, "ERROR");
        EXPECT_FALSE(document.ReadFile());
        EXPECT_TRUE(document.IsModified()) << "a failed read leaves the flag";
        EXPECT_NE(ErrorLog().find("ID 1000"), std::string::npos);
        EXPECT_NE(ErrorLog().find(message), std::string::npos);
    }
}

TEST_F(XCWindowTest, AReadFailingOnItsFirstLineReportsLineOne)
{
    // The reader stops as soon as the first line is wrong, before its line feed.
    TestPrompts prompts;
    WriteText(m_root / "battle.btl", "junk\nmore\n");
    Document document(Path("battle.btl").c_str());
    document.read = [](std::istream& in)
    {
        std::string word;
        in >> word;
        return word == "header";
    };
    prompts.expectMessageBox("file data error, at or before line 1", IDOK, "ERROR");
    EXPECT_FALSE(document.ReadFile());
}

TEST_F(XCWindowTest, AMissingOrUnopenableFileIsReportedAndNothingIsRead)
{
    TestPrompts prompts;
    Document document(Path("missing.btl").c_str());
    bool readCalled = false;
    // Assigns and returns the same value: the reader would succeed if it were called, and the test
    // checks at the end that it never was.
    document.read = [&](std::istream&) { return readCalled = true; };
    prompts.expectMessageBox(Path("missing.btl") + " not found", IDOK, "ERROR");
    EXPECT_FALSE(document.ReadFile());
    // The closing bracket matters, since "ID 100" alone would also match the ID 1000 of a data
    // error.
    EXPECT_NE(ErrorLog().find("ID 100]"), std::string::npos);

    // A folder is no file.
    fs::create_directories(m_root / "folder.btl");
    document.SetFileName(Path("folder.btl").c_str());
    prompts.expectMessageBox("folder.btl file open error\n\nFile: " + Path("folder.btl") +
                                 "\nReason: it is a folder, not a file", IDOK, "ERROR");
    EXPECT_FALSE(document.ReadFile());
    EXPECT_FALSE(readCalled);
}

TEST_F(XCWindowTest, AGoodReadClearsTheFlagAndGameFolderNamesAreFound)
{
    TestPrompts prompts;
    fs::create_directories(m_root / "Saves");
    WriteText(m_root / "Saves" / "Battle.btl", "ok\n");
    // Separator and case differ from Saves/Battle.btl on disk. The file has to be found, yet the
    // document keeps the name exactly as it was given, and the log shows that name too.
    Document document("saves\\battle.btl");
    document.read = ReadLinesUntilBad;
    document.SetModified(true);
    EXPECT_TRUE(document.ReadFile());
    EXPECT_FALSE(document.IsModified());
    EXPECT_STREQ(document.GetFileName(), "saves\\battle.btl");
    EXPECT_NE(ProgramLog().find("in XCWindow::ReadFile(), opening saves\\battle.btl for reading"),
              std::string::npos);
    EXPECT_NE(ProgramLog().find("entering XCWindow::ReadFile()"), std::string::npos);
    EXPECT_NE(ProgramLog().find("exiting XCWindow::ReadFile()"), std::string::npos);
}

TEST_F(XCWindowTest, OpenReadsTheChosenPathAndNamesTheDocumentOnlyWhenTheReadSucceeds)
{
    RecordingPrompts prompts;
    const std::string good = Path("good.btl");
    const std::string corrupt = Path("corrupt.btl");
    WriteText(good, "ok\n");
    WriteText(corrupt, "ok\nbad\n");
    Document document(Path("current.btl").c_str());
    document.read = ReadLinesUntilBad;

    prompts.expectOpenFile(corrupt);
    prompts.expectMessageBox("corrupt.btl file data error, at or before line 3", IDOK, "ERROR");
    document.OnFileOpen();
    EXPECT_EQ(document.readFrom, Path("current.btl")) << "the name is not yet the new one while reading";
    EXPECT_STREQ(document.GetFileName(), Path("current.btl").c_str()) << "a failed open keeps the name";

    prompts.expectOpenFile(good);
    // Makes sure the second open goes straight to the file dialog, without the question about
    // unsaved changes.
    document.SetModified(false);
    document.OnFileOpen();
    EXPECT_STREQ(document.GetFileName(), good.c_str());
    EXPECT_FALSE(document.IsModified());

    ASSERT_EQ(prompts.requests.size(), 2u);
    const platform::FileDialogRequest& r = prompts.requests[0];
    // The proposal is the description's file name in the current directory, not the path of the
    // open document.
    EXPECT_EQ(r.initialPath, fs::current_path().string() + "/battle.btl");
    // The filter text holds a label and a pattern separated by bars; only the label is passed on
    // as the name.
    EXPECT_EQ(r.nameFilters, std::vector<std::string>{"Battle Files (*.btl)"});
    EXPECT_EQ(r.defaultSuffix, "btl");
    EXPECT_TRUE(r.mustExist);
}

TEST_F(XCWindowTest, OpenStopsWhenCanCloseRefusesAndACancelledDialogReadsNothing)
{
    TestPrompts prompts;
    Document document(Path("current.btl").c_str());
    bool readCalled = false;
    document.read = [&](std::istream&) { return readCalled = true; };
    document.SetModified(true);
    // Only the question is queued, no file dialog, because a cancel has to end the command there.
    prompts.expectMessageBox("Do you want to save the current file?", IDCANCEL);
    document.OnFileOpen();

    document.SetModified(false);
    prompts.expectOpenFile(std::nullopt);
    document.OnFileOpen();
    // Covers both attempts, the refused one and the one whose dialog was cancelled.
    EXPECT_FALSE(readCalled);
    EXPECT_STREQ(document.GetFileName(), Path("current.btl").c_str());
}

TEST_F(XCWindowTest, AFailingWriteLeavesTheOldFileWholeAndTheChangesUnsaved)
{
    const std::string path = Path("battle.btl");
    const std::string old = "the old battle\nline two\n";
    struct Row
    {
        const char* name;
        std::function<bool(std::ostream&)> write;
        const char* reason;
        // The text for the log, which differs from the reason shown to the player. The second row
        // shows why the stream is checked as well as the writer's result: the writer returns true
        // on a stream that has gone bad.
        const char* logged;
    };
    // Four times the 64 KiB limit set below, so the system has to refuse part of it.
    const std::string big(256 * 1024, 'x');
    const Row rows[] = {
        {"Write fails halfway",
         [](std::ostream& out)
         {
             out << "half a battle";
             return false;
         },
         "the program could not write out its contents", "file write error"},
        {"the stream fails although Write says it worked",
         [](std::ostream& out)
         {
             out << "half a battle";
             out.setstate(std::ios::badbit);
             return true;
         },
         "the program could not write out its contents", "file close error"},
        // The system refuses the data on the way, as a full disk does: here
        // a file larger than this process may write.
        {"the system refuses the data",
         [&big](std::ostream& out)
         {
             out << big;
             return true;
         },
         "File too large", "file write error: File too large"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestPrompts prompts;
        // Writes the old content afresh, so that each row starts from a known file.
        WriteText(path, old);
        Document document(path.c_str());
        document.write = row.write;
        document.SetModified(true);
        prompts.expectMessageBox(path + "\n\n" + row.reason, IDOK, "File Write Error");
        {
            // Past the limit the system refuses a write (rather than ending
            // the program) and says why.
            const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Lowers only the soft limit. The hard limit stays as it was, because a process
            // without privileges could not raise it again afterwards.
            const rlimit small{64 * 1024, limit.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &small);
            // The limit holds for every file this process writes, so the block covers just this
            // call. It uses EXPECT and not ASSERT because a return from here would leave the limit
            // and the signal handler changed for later tests.
            EXPECT_FALSE(document.WriteFile());
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, oldHandler);
        }
        EXPECT_EQ(ReadText(path), old);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(Files(), std::vector<std::string>{"battle.btl"}) << "no temporary file is left behind";
        EXPECT_NE(ErrorLog().find("[ERROR ID "), std::string::npos);
        EXPECT_NE(ErrorLog().find(path + " " + row.logged), std::string::npos) << "the detail stays in the log";
        ASSERT_FALSE(prompts.seen().empty());
        // The player's box must not carry the log's error number. The last box seen is the one
        // about the write.
        EXPECT_EQ(prompts.seen().back().text.find("ERROR ID"), std::string::npos) << prompts.seen().back().text;
        fs::remove(m_root / "error.log");
    }
}

TEST_F(XCWindowTest, AWriteReplacesTheFileKeepingItsPermissions)
{
    TestPrompts prompts;
    const std::string path = Path("battle.btl");
    // Longer than the new content, so any remainder of the old text would show up in the
    // comparison.
    WriteText(path, "a much longer old battle than the new one\n");
    // Group may read and others may not. A newly created file would normally get other
    // permissions, so a replacement that does not copy them is noticed.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Document document(path.c_str());
    document.SetModified(true);
    EXPECT_TRUE(document.WriteFile());
    EXPECT_EQ(ReadText(path), "document\n");
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Files(), std::vector<std::string>{"battle.btl"});
    EXPECT_NE(ProgramLog().find("opening " + path + " for writing"), std::string::npos);
}

TEST_F(XCWindowTest, AWriteThroughALinkReplacesTheFileLinkedTo)
{
    TestPrompts prompts;
    fs::create_directories(m_root / "saves");
    WriteText(m_root / "saves" / "real.btl", "old\n");
    fs::create_symlink(m_root / "saves" / "real.btl", m_root / "link.btl");
    Document document(Path("link.btl").c_str());
    EXPECT_TRUE(document.WriteFile());
    // Replacing the file under the name given would turn the link into an ordinary file and leave
    // the real one with its old text.
    EXPECT_TRUE(fs::is_symlink(m_root / "link.btl"));
    EXPECT_EQ(ReadText(m_root / "saves" / "real.btl"), "document\n");
    // The folder "saves" is listed because Files() includes folders. A temporary file left beside
    // the link would appear here, while one inside "saves" would not.
    EXPECT_EQ(Files(), (std::vector<std::string>{"link.btl", "saves"}));
}

TEST_F(XCWindowTest, AFileThatCannotBeMadeIsAnOpenErrorWithTheSystemsReason)
{
    struct Row
    {
        const char* name;
        std::string file;
        const char* reason;
    };
    // Stands where the second row wants to put its file, just as "plain" stands where the third
    // row needs a folder.
    fs::create_directories(m_root / "folder.btl");
    WriteText(m_root / "plain", "a file, not a folder\n");
    const Row rows[] = {
        {"no such folder", Path("nowhere/battle.btl"), "No such file or directory"},
        {"a folder in the way", Path("folder.btl"), "Is a directory"},
        // No one can make a file there, root included.
        {"a file where the folder should be", Path("plain/battle.btl"), "Not a directory"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestPrompts prompts;
        Document document(row.file.c_str());
        document.SetModified(true);
        // Failing to create the file has its own wording, with an opening sentence and a full stop
        // after the reason. Failures during the write show just the path and the reason.
        prompts.expectMessageBox("The file could not be saved:\n" + row.file + "\n\n" + row.reason + ".", IDOK,
                                 "File Write Error");
        EXPECT_FALSE(document.WriteFile());
        EXPECT_TRUE(document.IsModified());
        EXPECT_NE(ErrorLog().find(row.file + " file open error: " + row.reason), std::string::npos) << ErrorLog();
    }
    // The things in the way must survive the failed saves unchanged.
    EXPECT_TRUE(fs::is_directory(m_root / "folder.btl"));
    EXPECT_EQ(ReadText(m_root / "plain"), "a file, not a folder\n");
}

TEST_F(XCWindowTest, AFileProtectedAgainstWritingIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TestPrompts prompts;
    const std::string path = Path("kept.btl");
    WriteText(path, "kept\n");
    // Only the file is protected; its folder can still be written. On POSIX systems a rename over
    // the file would therefore succeed, so the write has to respect the file's own permissions.
    fs::permissions(path, fs::perms::owner_read);
    Document document(path.c_str());
    document.SetModified(true);
    prompts.expectMessageBox(path + "\n\nPermission denied", IDOK, "File Write Error");
    EXPECT_FALSE(document.WriteFile());
    EXPECT_EQ(ReadText(path), "kept\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST_F(XCWindowTest, SaveWithoutANameAsksForOneProposingTheDescriptionsName)
{
    RecordingPrompts prompts;
    // Made without a name, which is what turns the plain save below into a Save As.
    Document document;
    document.SetModified(true);
    const std::string chosen = Path("chosen.btl");
    prompts.expectSaveFile(chosen);
    document.OnFileSave();
    // The chosen path becomes the document's name, so the document is no longer nameless when Save
    // As runs next.
    EXPECT_STREQ(document.GetFileName(), chosen.c_str());
    EXPECT_EQ(ReadText(chosen), "document\n");
    EXPECT_FALSE(document.IsModified());

    // Save As proposes the description's name, not the current one.
    prompts.expectSaveFile(Path("other.btl"));
    document.OnFileSaveAs();
    ASSERT_EQ(prompts.requests.size(), 2u);
    for (const auto& r : prompts.requests)
    {
        EXPECT_EQ(r.initialPath, fs::current_path().string() + "/battle.btl");
        EXPECT_TRUE(r.confirmOverwrite);
        EXPECT_EQ(r.defaultSuffix, "btl");
    }
    EXPECT_STREQ(document.GetFileName(), Path("other.btl").c_str());
}

TEST_F(XCWindowTest, NewAsksFirstThenEmptiesTheNameAndTheFlag)
{
    TestPrompts prompts;
    Document document(Path("battle.btl").c_str());
    document.SetModified(true);
    prompts.expectMessageBox("Do you want to save the current file?", IDCANCEL);
    document.OnFileNew();
    // A cancel stops the command before NewFile runs, so neither the content nor the name is
    // touched.
    EXPECT_EQ(document.newFiles, 0);
    EXPECT_STREQ(document.GetFileName(), Path("battle.btl").c_str());

    // No gives up the changes and lets the command go on, so NewFile runs once and the name
    // becomes empty.
    prompts.expectMessageBox("Do you want to save the current file?", IDNO);
    document.OnFileNew();
    EXPECT_EQ(document.newFiles, 1);
    EXPECT_STREQ(document.GetFileName(), "");
    EXPECT_FALSE(document.IsModified());
}
