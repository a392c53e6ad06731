/*
 * Checks that settings written through Profile read back by section and key, and that they reach a
 * file in a folder named after the organisation. The fixture builds an application name from the
 * running test's name, clears the settings before and after, and puts the organisation back to its
 * default. The tests that look on disk rebuild the path from XDG_CONFIG_HOME, the organisation and
 * that same application name.
 */
#include "system/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace platform;

namespace
{
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test has settings of its own: ctest runs them side by side.
        m_application = std::string("torvale-profile-test-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Profile::setApplicationName(m_application);
        // A run that stopped midway may have left settings under the same name.
        Profile::clear();
    }
    void TearDown() override
    {
        // Clear comes first, while the organisation the test left in force is still set.
        Profile::clear();
        Profile::setOrganisation("");
    }
    std::string m_application;
};
} // namespace

TEST_F(ProfileTest, IntegersAndTextsReadBackByAndSectionKey)
{
    // Nothing is stored yet, so the caller's 7 comes back; after the write the same call gives 1.
    EXPECT_EQ(Profile::getInt("Options", "Auto Scroll", 7), 7);
    EXPECT_TRUE(Profile::writeInt("Options", "Auto Scroll", 1));
    EXPECT_TRUE(Profile::writeInt("Options", "Zoom", -3));
    EXPECT_TRUE(Profile::writeString("Install", "Media", "Sounds"));
    EXPECT_EQ(Profile::getInt("Options", "Auto Scroll", 7), 1);
    EXPECT_EQ(Profile::getInt("Options", "Zoom", 0), -3);
    EXPECT_EQ(Profile::getInt("Install", "Auto Scroll", 9), 9) << "sections are apart";
    EXPECT_EQ(Profile::getString("Install", "Media", "Media"), "Sounds");
    EXPECT_TRUE(Profile::contains("Options", "Zoom"));
    Profile::remove("Options", "Zoom");
    EXPECT_FALSE(Profile::contains("Options", "Zoom"));
}

TEST_F(ProfileTest, SeveralIntegersWrittenAtOnceReadBackInTheirSectionOnly)
{
    EXPECT_TRUE(Profile::writeInt("Options", "Zoom", 4));
    EXPECT_TRUE(Profile::writeInts("Options", {{"Auto Scroll", 1}, {"Zoom", -3}, {"rules", 0x7F}}));
    EXPECT_EQ(Profile::getInt("Options", "Auto Scroll", 7), 1);
    EXPECT_EQ(Profile::getInt("Options", "Zoom", 0), -3) << "a value written before is replaced";
    EXPECT_EQ(Profile::getInt("Options", "rules", 0), 0x7F);
    EXPECT_FALSE(Profile::contains("Install", "Zoom"));
    // An empty list is a success that changes nothing, so Zoom stays at -3.
    EXPECT_TRUE(Profile::writeInts("Options", {}));
    EXPECT_EQ(Profile::getInt("Options", "Zoom", 0), -3);
}

TEST_F(ProfileTest, ATextThatIsNoNumberReadsAsTheDefault)
{
    Profile::writeString("Options", "Speed", "fast");
    // The stored text is no number, so getInt gives the caller's 500, not 0.
    EXPECT_EQ(Profile::getInt("Options", "Speed", 500), 500);
}

TEST_F(ProfileTest, SettingsLiveUnderTheOrganisationInTheConfigFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "tests run with their own configuration folder";
    Profile::writeInt("Options", "Auto Save", 1);
    // The file is read directly below, so the settings must be on disk by now.
    ASSERT_TRUE(Profile::flush());
    const std::filesystem::path file = std::filesystem::path(config) / "Kelmarsh" / (m_application + ".conf");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Options]"), std::string::npos);
    // The space in a key is written as %20.
    EXPECT_NE(text.str().find("Auto%20Save=1"), std::string::npos) << text.str();
}

TEST_F(ProfileTest, TheCompanyWordNamesTheFolderOfTheSettings)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    Profile::setOrganisation("Kelmarsh-Other");
    EXPECT_EQ(Profile::organisation(), "Kelmarsh-Other");
    Profile::writeInt("Options", "sound", 0);
    Profile::flush();
    const std::filesystem::path moved =
        std::filesystem::path(config) / "Kelmarsh-Other" / (m_application + ".conf");
    EXPECT_TRUE(std::filesystem::exists(moved)) << moved;
    // Must run before the organisation changes back, since TearDown clears under the default one.
    Profile::clear();
    Profile::setOrganisation("");
    EXPECT_EQ(Profile::organisation(), "Kelmarsh") << "an empty word restores the default";
    EXPECT_EQ(Profile::getInt("Options", "sound", 1), 1) << "the other company's settings stay apart";
}
