#include "PlatformTest.h"

#include "system/Shell.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace
{
class ShellTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-shell" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    std::filesystem::path make(const std::string& name)
    {
        const auto path = m_folder / name;
        std::ofstream(path) << "%PDF-1.4\n";
        return path;
    }
    std::filesystem::path m_folder;
};
} // namespace

TEST_F(ShellTest, DocumentsAreRecordedAsAbsolutePathsWhileARecorderExists)
{
    const auto path = make("started.pdf");
    ShellRecorder recorder;
    EXPECT_TRUE(openDocument(path.string()));
    recorder.setResult(false);
    EXPECT_FALSE(openDocument((m_folder / "." / "started.pdf").string()));
    ASSERT_EQ(recorder.documents().size(), 2u);
    EXPECT_EQ(recorder.documents()[0], path.string());
    EXPECT_EQ(recorder.documents()[1], path.string());
}

TEST_F(ShellTest, OnlyExistingRegularFilesAreOpened)
{
    ShellRecorder recorder;
    EXPECT_FALSE(openDocument(""));
    EXPECT_FALSE(openDocument((m_folder / "missing.pdf").string()));
    EXPECT_FALSE(openDocument(m_folder.string()));
    EXPECT_TRUE(recorder.documents().empty());
}

TEST_F(ShellTest, ANameWithShellCharactersIsHandedOverAsAFileUrl)
{
    const auto path = make("a;b $(x) `y` & 'z'.pdf");
    ShellRecorder recorder;
    EXPECT_TRUE(openDocument(path.string()));
    ASSERT_EQ(recorder.documents().size(), 1u);
    EXPECT_EQ(recorder.documents()[0], path.string());
    const std::string url = documentUrl("/games/a;b $(x) `y` & 'z'.pdf");
    EXPECT_EQ(url, "file:///games/a;b%20$(x)%20%60y%60%20&%20'z'.pdf");
}
