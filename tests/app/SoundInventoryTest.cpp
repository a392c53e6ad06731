/*
 * These tests lay out a small game folder on disk and check what SoundInventory finds in it. The
 * fixture gives each test an empty root, Touch fills it with files, and Count builds an inventory
 * over whatever is there, so the files have to be in place first. The cases cover numbered
 * variants that must run without a gap from 0, index ranges and their fallbacks, and the
 * continuous flags read from sounds.dat. The last test needs no files and pins the exact spelling
 * of the sound file names.
 */
#include "SoundInventory.h"

#include "GameFiles.h"
#include "GameNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

class SoundInventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's own name ends the path, so tests of this fixture don't see each
        // other's files.
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-app-sounds" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clearing happens before the test, not after it: files left by an earlier run would raise
        // the counts, and the folder of a failed test stays on disk to look at.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }

    // A file of the game folder; its content does not matter for counting.
    void Touch(const std::string& name, const std::string& text = "RIFF") const
    {
        const fs::path path = m_root / name;
        // Names may carry subfolders, such as a nationality folder below Media, and opening an
        // output stream doesn't create them.
        fs::create_directories(path.parent_path());
        // Binary mode keeps line ends as written, which the sounds.dat tests rely on. The stream
        // is a temporary, so the file is flushed and closed when the statement ends, before any
        // inventory is built.
        std::ofstream(path, std::ios::binary) << text;
    }

    SoundInventory Count(const std::string& chargeWord = "") const
    {
        return SoundInventory(GameFiles(m_root), "Media", "Ambience", chargeWord);
    }

    fs::path m_root;
};

} // namespace

TEST_F(SoundInventoryTest, EachCountStopsAtTheFirstMissingVariant)
{
    // Weapon class 3: weapon 0, explosion 1, weapon 2 count as three variants.
    Touch("Media/3Weapon0.wav");
    Touch("Media/3Explosion1.wav");
    Touch("Media/3Weapon2.wav");
    // Number 3 has neither a weapon nor an explosion file, so the count for class 3 ends at 3 and
    // this file is not reached.
    Touch("Media/3Weapon4.wav");
    // Class 4 has no variant 0: nothing counts.
    Touch("Media/4Weapon1.wav");
    // An explosion without a weapon of the same number is enough for a variant, so class 99 counts
    // 1.
    Touch("Media/99Explosion0.wav");
    Touch("Media/0Movement0.wav");
    Touch("Media/0Movement1.wav");
    // Movement 2 is missing, so class 0 stays at 2 although three files exist.
    Touch("Media/0Movement3.wav");
    Touch("Media/74Movement0.wav");
    Touch("Media/Impact0.wav");
    Touch("Media/Impact1.wav");
    Touch("Media/Assault0.wav");
    // Without variant 0 the mine count is 0, whatever follows.
    Touch("Media/Mine1.wav");
    Touch("Media/Incoming0.wav");
    Touch("Media/Incoming1.wav");
    Touch("Media/Incoming2.wav");
    Touch("Media/Incoming4.wav");
    Touch("Media/Fury0.wav");
    Touch("Media/Fury1.wav");
    Touch("Ambience/Background0.wav");
    Touch("Ambience/Background1.wav");
    Touch("Ambience/0Background0.wav");
    Touch("Ambience/19Background0.wav");
    Touch("Ambience/19Background1.wav");
    Touch("Ambience/19Background2.wav");
    Touch("Ambience/20Background0.wav");
    // Background files belong to the background folder only.
    Touch("Media/Background0.wav");
    Touch("Media/Background1.wav");
    // If the sound folder were searched for backgrounds too, this file would follow Background0
    // and Background1 and give 3 instead of the expected 2.
    Touch("Media/Background2.wav");
    Touch("Media/" + std::string(NationalityNameOrX(0).c_str()) + "/Rally0.wav");
    Touch("Media/" + std::string(NationalityNameOrX(0).c_str()) + "/Rally1.wav");
    Touch("Media/" + std::string(NationalityNameOrX(50).c_str()) + "/Rally0.wav");
    // Nationality 7 has variant 1 but no variant 0, so its rally count is 0.
    Touch("Media/" + std::string(NationalityNameOrX(7).c_str()) + "/Rally1.wav");

    const SoundInventory inventory = Count("Fury");
    EXPECT_EQ(inventory.WeaponCount(3), 3);
    EXPECT_EQ(inventory.WeaponCount(4), 0);
    EXPECT_EQ(inventory.WeaponCount(99), 1);
    EXPECT_EQ(inventory.WeaponCount(0), 0);
    EXPECT_EQ(inventory.MovementCount(0), 2);
    EXPECT_EQ(inventory.MovementCount(74), 1);
    EXPECT_EQ(inventory.MovementCount(1), 0);
    EXPECT_EQ(inventory.ImpactCount(), 2);
    EXPECT_EQ(inventory.AssaultCount(), 1);
    EXPECT_EQ(inventory.MineCount(), 0);
    EXPECT_EQ(inventory.IncomingCount(), 3);
    EXPECT_EQ(inventory.ChargeCount(), 2);
    EXPECT_EQ(inventory.BackgroundCount(), 2);
    EXPECT_EQ(inventory.SetCount(0), 1);
    // A set within range that has no files gives 0; it does not fall back to the general count,
    // which is 2 here.
    EXPECT_EQ(inventory.SetCount(1), 0);
    EXPECT_EQ(inventory.SetCount(19), 3);
    EXPECT_EQ(inventory.RallyCount(0), 2);
    EXPECT_EQ(inventory.RallyCount(50), 1);
    EXPECT_EQ(inventory.RallyCount(7), 0);
    EXPECT_EQ(inventory.RallyCount(1), 0);
}

TEST_F(SoundInventoryTest, WithoutAChargeWordNoChargeSoundIsCounted)
{
    // With no word in front of the number, charge names would shrink to 0.wav and 1.wav. These two
    // files would then count as 2 charge sounds, where 0 is expected.
    Touch("Media/0.wav");
    Touch("Media/1.wav");
    Touch("Media/Fury0.wav");
    EXPECT_EQ(Count("").ChargeCount(), 0);
    EXPECT_EQ(Count("Fury").ChargeCount(), 1);
}

TEST_F(SoundInventoryTest, NamesMatchWithoutRegardToLetterCaseLikeEveryGameFile)
{
    // One folder each, spelled otherwise than asked for.
    Touch("MEDIA/3weapon0.WAV");
    Touch("MEDIA/assault0.wav");
    // Variants 0 and 1 differ in spelling from each other as well, yet form one run of 2.
    Touch("MEDIA/ASSAULT1.wav");
    Touch("ambience/BACKGROUND0.wav");
    std::string nation = NationalityNameOrX(0).c_str();
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, and a plain char may be negative for letters outside ASCII.
    for (char& c : nation)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Touch("MEDIA/" + nation + "/rally0.wav");

    const SoundInventory inventory = Count();
    EXPECT_EQ(inventory.WeaponCount(3), 1);
    EXPECT_EQ(inventory.AssaultCount(), 2);
    EXPECT_EQ(inventory.BackgroundCount(), 1);
    EXPECT_EQ(inventory.RallyCount(0), 1);
}

TEST_F(SoundInventoryTest, OnlyRegularFilesCount)
{
    Touch("Media/Impact0.wav");
    // A folder bearing the name of variant 1 must end the run at 1. Were it accepted, Impact2.wav
    // would follow and the count would be 3.
    fs::create_directories(m_root / "Media" / "Impact1.wav");
    Touch("Media/Impact2.wav");
    EXPECT_EQ(Count().ImpactCount(), 1);
}

TEST_F(SoundInventoryTest, MissingFoldersCountNothing)
{
    const SoundInventory inventory = Count("Fury");
    // ASSERT leaves the test at the first wrong class, so one mistake does not print a failure for
    // each class.
    for (int c = 0; c < SoundInventory::WeaponClassCount; ++c)
        ASSERT_EQ(inventory.WeaponCount(c), 0);
    EXPECT_EQ(inventory.BackgroundCount(), 0);
    EXPECT_EQ(inventory.ChargeCount(), 0);
    for (int k = 0; k < SoundInventory::BackgroundSetCount; ++k)
        ASSERT_FALSE(inventory.IsContinuous(k));
}

TEST_F(SoundInventoryTest, AccessorsOutOfRangeGiveNoSoundAndASetOutOfRangeTheGeneralBackground)
{
    Touch("Media/0Weapon0.wav");
    Touch("Media/99Weapon0.wav");
    Touch("Media/0Movement0.wav");
    Touch("Media/74Movement0.wav");
    Touch("Ambience/Background0.wav");
    // Two general backgrounds against one file in each of sets 0 and 19 make the fallback visible:
    // a 2 from SetCount can only be the general count.
    Touch("Ambience/Background1.wav");
    Touch("Ambience/0Background0.wav");
    Touch("Ambience/19Background0.wav");
    Touch("Media/" + std::string(NationalityNameOrX(0).c_str()) + "/Rally0.wav");
    Touch("Media/" + std::string(NationalityNameOrX(50).c_str()) + "/Rally0.wav");
    // Every line carries a plus, so the 0 expected for continuous -1 and 20 has to come from the
    // range limit, not from an unmarked line.
    Touch("sounds.dat", "+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n+\n");

    const SoundInventory inventory = Count();
    struct Row
    {
        const char* what;
        int got;
        int expected;
    };
    // Each range is tried at its first and last valid index and one step beyond either end. The
    // flags from IsContinuous are stored as 0 or 1 to share the int columns.
    const Row rows[] = {
        {"weapon 0", inventory.WeaponCount(0), 1},
        {"weapon 99", inventory.WeaponCount(99), 1},
        {"weapon -1", inventory.WeaponCount(-1), 0},
        {"weapon 100", inventory.WeaponCount(100), 0},
        {"movement 0", inventory.MovementCount(0), 1},
        {"movement 74", inventory.MovementCount(74), 1},
        {"movement -1", inventory.MovementCount(-1), 0},
        {"movement 75", inventory.MovementCount(75), 0},
        {"set 0", inventory.SetCount(0), 1},
        {"set 19", inventory.SetCount(19), 1},
        {"set -1", inventory.SetCount(-1), 2},
        {"set 20", inventory.SetCount(20), 2},
        {"set 25", inventory.SetCount(25), 2},
        {"continuous 0", inventory.IsContinuous(0), 1},
        {"continuous 19", inventory.IsContinuous(19), 1},
        {"continuous -1", inventory.IsContinuous(-1), 0},
        {"continuous 20", inventory.IsContinuous(20), 0},
        {"rally 0", inventory.RallyCount(0), 1},
        {"rally 50", inventory.RallyCount(50), 1},
        {"rally -1", inventory.RallyCount(-1), 0},
        {"rally 51", inventory.RallyCount(51), 0},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row failed.
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
}

TEST_F(SoundInventoryTest, SoundsDatMarksTheSetsWhoseLineBeginsWithAPlus)
{
    // Line k belongs to set k; only a "+" in the first column counts; a CR
    // line end changes nothing; the last line may lack its line feed.
    Touch("sounds.dat", "+ forest\r\n- town\n +late\n\n+\n+x");
    const SoundInventory inventory = Count();
    const bool expected[] = {true, false, false, false, true, true};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(inventory.IsContinuous(k), expected[k]) << "set " << k;
    // Sets beyond the last line of the file stay unmarked.
    for (int k = 6; k < SoundInventory::BackgroundSetCount; ++k)
        EXPECT_FALSE(inventory.IsContinuous(k)) << "set " << k;
}

TEST_F(SoundInventoryTest, SoundsDatIsReadForTwentyLinesAtMost)
{
    std::string text;
    for (int k = 0; k < 25; ++k)
        text += k >= 18 ? "+\n" : "-\n";
    Touch("sounds.dat", text);
    const SoundInventory inventory = Count();
    EXPECT_FALSE(inventory.IsContinuous(17));
    EXPECT_TRUE(inventory.IsContinuous(18));
    EXPECT_TRUE(inventory.IsContinuous(19));
    EXPECT_FALSE(inventory.IsContinuous(20));
}

TEST_F(SoundInventoryTest, FileNamesAreBuiltOneWayForCountingAndPlaying)
{
    EXPECT_EQ(SoundInventory::WeaponFile(12, 0), "12Weapon0.wav");
    // Numbers are written without padding, so variant 10 simply takes two digits.
    EXPECT_EQ(SoundInventory::ExplosionFile(3, 10), "3Explosion10.wav");
    EXPECT_EQ(SoundInventory::MovementFile(7, 2), "7Movement2.wav");
    EXPECT_EQ(SoundInventory::AssaultFile(1), "Assault1.wav");
    EXPECT_EQ(SoundInventory::MineFile(0), "Mine0.wav");
    EXPECT_EQ(SoundInventory::ImpactFile(4), "Impact4.wav");
    EXPECT_EQ(SoundInventory::IncomingFile(3), "Incoming3.wav");
    EXPECT_EQ(SoundInventory::ChargeFile("Fury", 2), "Fury2.wav");
    EXPECT_EQ(SoundInventory::BackgroundFile(5), "Background5.wav");
    EXPECT_EQ(SoundInventory::SetFile(19, 0), "19Background0.wav");
    // A rally name already contains its nationality folder, so PathOf only has to put the sound
    // folder in front.
    EXPECT_EQ(SoundInventory::RallyFile(0, 1), std::string(NationalityNameOrX(0).c_str()) + "/Rally1.wav");
    EXPECT_EQ(SoundInventory::PathOf("Media", "Hit.wav"), "Media/Hit.wav");
    // With no folder given, the name stays as it is, without a leading slash that would turn it
    // into an absolute path.
    EXPECT_EQ(SoundInventory::PathOf("", "Hit.wav"), "Hit.wav");
}
