/*
 * Checks the readers for load, weapon and vehicle records, the lookups by name, the letters that
 * stand for flags and grades, and the tests that classify loads and weapons. The three readers
 * form a chain: weapons name loads and vehicles name weapons, so each list must be filled before
 * the next file is read. A record holds copies of the entries it names, and reading stops at the
 * first record that fails. ReadAll runs the chain on text, and Names turns a list into one string,
 * so most reading tests can compare whole lists at once.
 */
#include "LoadType.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string FixturePath(const char* name)
{
    return std::string(TORVALE_FIXTURES) + "/data/" + name;
}

// The members follow the reading order. The entries in weapons hold their own loads, and those in
// vehicles hold their own weapons, each with its loads.
struct DataLists
{
    List<LoadType> loads;
    List<WeaponType> weapons;
    List<VehicleType> vehicles;
};

DataLists ReadAll(const std::string& loads, const std::string& weapons, const std::string& vehicles)
{
    DataLists lists;
    std::istringstream l(loads), w(weapons), v(vehicles);
    // The counts returned by the readers are not checked, because the callers judge by what is
    // left in the lists. A file that fails part way does not stop the next reader, which then
    // works with the entries that were kept.
    ReadLoadTypes(l, lists.loads);
    ReadWeaponTypes(w, lists.loads, lists.weapons);
    ReadVehicleTypes(v, lists.weapons, lists.vehicles);
    return lists;
}

// Each name is followed by a semicolon, the last one included, so a record with an empty name
// still shows up as a lone semicolon. The overloads also take the lists inside a record, such as
// the loads of one weapon.
std::string Names(const List<LoadType>& list)
{
    std::string s;
    for (auto* n = list.First(); n; n = n->next)
        s += std::string(n->value.name) + ";";
    return s;
}
std::string Names(const List<WeaponType>& list)
{
    std::string s;
    for (auto* n = list.First(); n; n = n->next)
        s += std::string(n->value.name) + ";";
    return s;
}
std::string Names(const List<VehicleType>& list)
{
    std::string s;
    for (auto* n = list.First(); n; n = n->next)
        s += std::string(n->value.name) + ";";
    return s;
}

} // namespace

TEST(DataRecords, LoadRecordReadsEveryFieldInFileOrder)
{
    // The numbers differ from one another, so two fields read in the wrong order would show.
    // 4294967295 is the largest value of an unsigned 32-bit word and would not fit a signed int,
    // so flags must be read as unsigned.
    std::istringstream in("1 2 3 4 5 4294967295 7 8 9 10 11 Long Name With  Blanks \n");
    LoadType load;
    ASSERT_TRUE(load.Read(in));
    EXPECT_EQ(load.lethality, 1);
    EXPECT_EQ(load.penetration, 2);
    EXPECT_EQ(load.effectiveRange, 3);
    EXPECT_EQ(load.minimumRange, 4);
    EXPECT_EQ(load.reliability, 5);
    EXPECT_EQ(load.flags, 0xFFFFFFFFu);
    EXPECT_EQ(load.weaponSound, 7);
    EXPECT_EQ(load.explosionSound, 8);
    EXPECT_EQ(load.explosionPicture, 9);
    EXPECT_EQ(load.explosionRadius, 10);
    EXPECT_EQ(load.explosionLength, 11);
    // Only the one separating character is skipped; trailing blanks stay in the name.
    EXPECT_STREQ(load.name, "Long Name With  Blanks ");
}

TEST(DataRecords, DefaultsBeforeAnyRead)
{
    // These values matter to records that are built in code. The classification tests below set
    // only the fields they are about and rely on the defaults for the rest.
    LoadType load;
    EXPECT_EQ(load.reliability, 6);
    EXPECT_EQ(load.weaponSound, -1);
    EXPECT_EQ(load.explosionSound, -1);
    EXPECT_EQ(load.explosionPicture, -1);
    EXPECT_EQ(load.flags, 0u);
    WeaponType weapon;
    EXPECT_EQ(weapon.reliability, 6);
    EXPECT_EQ(weapon.picture, 0);
    VehicleType vehicle;
    EXPECT_EQ(vehicle.reliability, 6);
    EXPECT_EQ(vehicle.soundClass, 0);
}

TEST(DataRecords, FixtureFilesReadEveryFieldOfEveryRecord)
{
    DataLists lists;
    std::ifstream l(FixturePath("Loads.dat")), w(FixturePath("Weapons.dat")), v(FixturePath("Vehicles.dat"));
    // Checked first, so that a file that did not open is reported as such and not as wrong counts
    // further down.
    ASSERT_TRUE(l && w && v);
    EXPECT_EQ(ReadLoadTypes(l, lists.loads), 5);
    EXPECT_EQ(ReadWeaponTypes(w, lists.loads, lists.weapons), 4);
    EXPECT_EQ(ReadVehicleTypes(v, lists.weapons, lists.vehicles), 3);

    EXPECT_EQ(Names(lists.loads), "Rifle Ball;Heavy Shell;Smoke Round;Breaching Charge;Thermal Dart;");
    const LoadType* shell = FindLoadType("Heavy Shell", lists.loads);
    // A lookup that finds nothing returns null, so the pointer is checked before its fields are
    // used.
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->lethality, 40);
    EXPECT_EQ(shell->penetration, 18);
    EXPECT_EQ(shell->effectiveRange, 12);
    EXPECT_EQ(shell->minimumRange, 2);
    EXPECT_EQ(shell->reliability, 4);
    EXPECT_EQ(shell->flags, 17u);
    EXPECT_EQ(shell->weaponSound, 7);
    EXPECT_EQ(shell->explosionSound, 9);
    EXPECT_EQ(shell->explosionPicture, 2);
    EXPECT_EQ(shell->explosionRadius, 3);
    EXPECT_EQ(shell->explosionLength, 14);

    EXPECT_EQ(Names(lists.weapons), "Field Rifle;Light Howitzer;Charge Pack;Night Scope;");
    const WeaponType* howitzer = FindWeaponType("Light Howitzer", lists.weapons);
    ASSERT_TRUE(howitzer);
    EXPECT_EQ(howitzer->assault, 6);
    EXPECT_EQ(howitzer->reliability, 4);
    EXPECT_EQ(howitzer->crew, 3);
    EXPECT_EQ(howitzer->flags, 8u);
    EXPECT_EQ(howitzer->picture, 21);
    EXPECT_EQ(Names(howitzer->loads), "Heavy Shell;Smoke Round;");
    // The same 14 as in the shell above: the weapon's copy carries the load's data, not just its
    // name.
    EXPECT_EQ(howitzer->loads.First()->value.explosionLength, 14);

    EXPECT_EQ(Names(lists.vehicles), "Hill Tractor;Supply Cart;River Barge;");
    const VehicleType* tractor = FindVehicleType("Hill Tractor", lists.vehicles);
    ASSERT_TRUE(tractor);
    EXPECT_EQ(tractor->armor, 22);
    EXPECT_EQ(tractor->crew, 4);
    EXPECT_EQ(tractor->speed, 14);
    EXPECT_EQ(tractor->capacity, 6);
    EXPECT_EQ(tractor->stacking, 3);
    EXPECT_EQ(tractor->reliability, 5);
    EXPECT_EQ(tractor->flags, 1u);
    EXPECT_EQ(tractor->soundClass, 2);
    EXPECT_EQ(tractor->picture, 11);
    // The order is the one in which the vehicle names its weapons, not that of the weapon list,
    // where Field Rifle comes first.
    EXPECT_EQ(Names(tractor->weapons), "Light Howitzer;Field Rifle;");
    // The loads are reached through the vehicle's copy of the weapon, so copying a weapon must
    // take its load list along.
    EXPECT_EQ(Names(tractor->weapons.First()->value.loads), "Heavy Shell;Smoke Round;");
    const VehicleType* cart = FindVehicleType("Supply Cart", lists.vehicles);
    ASSERT_TRUE(cart);
    // A vehicle may name no weapons at all. Its list is then empty, and the record is still kept.
    EXPECT_TRUE(cart->weapons.IsEmpty());
    EXPECT_EQ(FindVehicleType("River Barge", lists.vehicles)->flags, 0x4081u);
}

TEST(DataRecords, RecordsAreCopiesOfTheListEntries)
{
    // The last number before a weapon's or vehicle's name says how many name lines follow: here
    // one load for Gun and one weapon for Car.
    DataLists lists = ReadAll("1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n", "0 6 1 0 0 1 Gun\nBall\n",
                              "0 1 1 0 0 6 0 0 0 1 Car\nGun\n");
    // Both changes come after the reading and must not reach the copies: the gun still has a ball
    // with lethality 1, and the car still has a gun with crew 1. Code that edits a list later
    // cannot count on the records made from it to follow.
    lists.loads.First()->value.lethality = 99;
    lists.weapons.First()->value.crew = 99;
    EXPECT_EQ(lists.weapons.First()->value.loads.First()->value.lethality, 1);
    EXPECT_EQ(lists.vehicles.First()->value.weapons.First()->value.crew, 1);
}

TEST(DataRecords, FindReturnsTheFirstOfEqualNames)
{
    std::istringstream in("1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n2 0 0 0 6 0 -1 -1 -1 0 0 Ball\n");
    List<LoadType> loads;
    // Equal names are not refused: both records are kept and counted, but a lookup stops at the
    // first, the one with lethality 1. Names must match exactly, including case and trailing
    // blanks.
    EXPECT_EQ(ReadLoadTypes(in, loads), 2);
    EXPECT_EQ(FindLoadType("Ball", loads)->lethality, 1);
    EXPECT_EQ(FindLoadType("ball", loads), nullptr);
    EXPECT_EQ(FindLoadType("Ball ", loads), nullptr);
}

// Each row: what the three files hold, and which names survive.
struct DropCase
{
    const char* name;
    const char* loads;
    const char* weapons;
    const char* vehicles;
    // The three expected results use the form that Names gives, with a semicolon after each name.
    // An empty string means that no record is left.
    const char* loadNames;
    const char* weaponNames;
    const char* vehicleNames;
};

// The names a list of "A;B;" holds.
int NameCount(const char* names)
{
    // Counting the semicolons is enough because each name ends with one: "A;B;" gives 2 and an
    // empty string gives 0.
    return static_cast<int>(std::count(names, names + std::strlen(names), ';'));
}

// The row as the test listings show it: "NameOnTheNextLine: keeps 2 loads, 0 weapons, 0 vehicles".
void PrintTo(const DropCase& row, std::ostream* out)
{
    *out << row.name << ": keeps " << NameCount(row.loadNames) << " loads, " << NameCount(row.weaponNames)
         << " weapons, " << NameCount(row.vehicleNames) << " vehicles";
}

class DataFileDrops : public testing::TestWithParam<DropCase>
{
};

TEST_P(DataFileDrops, KeepsTheRecordsBeforeTheFirstFailingOne)
{
    const DropCase& c = GetParam();
    // All three files are read in each row, even if only one has a fault, so a row also shows how
    // a loss carries on. In the DroppedWeapon row, G2 is lost because no load is called Z, V2
    // fails because it names G2, and V3 is lost with it although its own weapon exists.
    DataLists lists = ReadAll(c.loads, c.weapons, c.vehicles);
    EXPECT_EQ(Names(lists.loads), c.loadNames);
    EXPECT_EQ(Names(lists.weapons), c.weaponNames);
    EXPECT_EQ(Names(lists.vehicles), c.vehicleNames);
}

// Two good loads for the rows that are about weapons or vehicles, so that a failure there cannot
// come from the load file.
const char* const kTwoLoads = "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 0 0 6 0 -1 -1 -1 0 0 B\n";

// Many rows put a good record after the bad one, to show that reading ends there and does not just
// skip a record. Sounds and pictures may be -1 but not -2, while the other numbers tested here may
// not be negative. A vehicle may name 0 to 16 weapons, and 17 or -1 fails. A name may start on the
// line after the numbers, with either kind of line end. In the lines that name loads, leading
// blanks and tabs are skipped, but a trailing blank counts, so "B " does not find B.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataFileDrops,
    testing::Values(
        DropCase{"LastLineWithoutLineEnd", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 0 0 6 0 -1 -1 -1 0 0 B", "", "",
                 "A;B;", "", ""},
        DropCase{"NameOnTheNextLine", "1 0 0 0 6 0 -1 -1 -1 0 0\nA\n2 0 0 0 6 0 -1 -1 -1 0 0\nB\n", "", "",
                 "A;B;", "", ""},
        DropCase{"WindowsLineEndsReadLikeLineFeeds",
                 "1 0 0 0 6 0 -1 -1 -1 0 0\r\nA\r\n2 0 0 0 6 0 -1 -1 -1 0 0 B\r\n",
                 "0 6 1 0 0 2\r\nG\r\n  A\r\n  B\r\n", "0 1 1 0 0 6 0 0 0 1 V\r\nG\r\n", "A;B;", "G;", "V;"},
        DropCase{"BadNumberEndsTheLoads", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n1 x 0 0 6 0 -1 -1 -1 0 0 B\n" "3 0 0 0 6 0 -1 -1 -1 0 0 C\n",
                 "", "", "A;", "", ""},
        DropCase{"NumberOutOfRangeEndsTheLoads", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n9999999999 0 0 0 6 0 -1 -1 -1 0 0 B\n",
                 "", "", "A;", "", ""},
        DropCase{"NegativeLoadValueEndsTheLoads",
                 "1 0 0 0 6 0 -1 -1 -1 0 0 A\n-1 0 0 0 6 0 -1 -1 -1 0 0 B\n3 0 0 0 6 0 -1 -1 -1 0 0 C\n", "", "",
                 "A;", "", ""},
        DropCase{"NegativeLoadRangeEndsTheLoads", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 -5 0 6 0 -1 -1 -1 0 0 B\n", "",
                 "", "A;", "", ""},
        DropCase{"LoadSoundBelowNoneEndsTheLoads", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 0 0 6 0 -2 -1 -1 0 0 B\n", "",
                 "", "A;", "", ""},
        DropCase{"NegativeLoadFlagsEndTheLoads",
                 "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 0 0 6 -2147483648 -1 -1 -1 0 0 B\n", "", "", "A;", "", ""},
        DropCase{"NegativeExplosionRadiusEndsTheLoads", "1 0 0 0 6 0 -1 -1 -1 0 0 A\n2 0 0 0 6 0 -1 -1 -1 -1 0 B\n",
                 "", "", "A;", "", ""},
        DropCase{"NegativeWeaponValuesEndTheWeapons", kTwoLoads,
                 "0 6 1 0 0 1 G1\nA\n0 6 -1 0 0 1 G2\nA\n0 6 1 0 0 1 G3\nB\n", "", "A;B;", "G1;", ""},
        DropCase{"APictureOfMinusOneIsNone", kTwoLoads, "0 6 1 0 -1 1 G1\nA\n0 6 1 0 -2 1 G2\nA\n",
                 "0 1 1 0 0 6 0 0 -1 0 V1\n0 1 1 0 0 6 0 0 -2 0 V2\n", "A;B;", "G1;", "V1;"},
        DropCase{"NegativeWeaponFlagsEndTheWeapons", kTwoLoads, "0 6 1 0 0 1 G1\nA\n0 6 1 -1 0 1 G2\nA\n", "",
                 "A;B;", "G1;", ""},
        DropCase{"NegativeVehicleValuesEndTheVehicles", kTwoLoads, "0 6 1 0 0 1 G\nA\n",
                 "0 1 1 0 0 6 0 0 0 0 V1\n-3 1 1 0 0 6 0 0 0 0 V2\n0 1 1 0 0 6 0 0 0 0 V3\n", "A;B;", "G;", "V1;"},
        DropCase{"NegativeVehicleFlagsEndTheVehicles", kTwoLoads, "0 6 1 0 0 1 G\nA\n",
                 "0 1 1 0 0 6 0 0 0 0 V1\n0 1 1 0 0 6 -64 0 0 0 V2\n", "A;B;", "G;", "V1;"},
        DropCase{"UnknownLoadEndsTheWeapons", kTwoLoads, "0 6 1 0 0 1 G1\nA\n0 6 1 0 0 1 G2\nZ\n0 6 1 0 0 1 G3\nB\n",
                 "", "A;B;", "G1;", ""},
        DropCase{"LoadNameLinesSkipLeadingBlanksOnly", kTwoLoads, "0 6 1 0 0 1 G1\n \t A\n0 6 1 0 0 1 G2\nB \n", "",
                 "A;B;", "G1;", ""},
        DropCase{"DroppedWeaponEndsTheVehiclesFromTheFirstThatNamesIt", kTwoLoads,
                 "0 6 1 0 0 1 G1\nA\n0 6 1 0 0 1 G2\nZ\n",
                 "0 1 1 0 0 6 0 0 0 1 V1\nG1\n0 1 1 0 0 6 0 0 0 1 V2\nG2\n0 1 1 0 0 6 0 0 0 1 V3\nG1\n", "A;B;",
                 "G1;", "V1;"},
        DropCase{"NegativeWeaponCountDropsTheVehicleAndTheRest", kTwoLoads, "0 6 1 0 0 1 G\nA\n",
                 "0 1 1 0 0 6 0 0 0 0 V1\n0 1 1 0 0 6 0 0 0 -1 V2\n0 1 1 0 0 6 0 0 0 0 V3\n", "A;B;", "G;", "V1;"},
        DropCase{"SeventeenWeaponsDropTheVehicleAndTheRest", kTwoLoads, "0 6 1 0 0 1 G\nA\n",
                 "0 1 1 0 0 6 0 0 0 0 V1\n0 1 1 0 0 6 0 0 0 17 V2\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\n"
                 "0 1 1 0 0 6 0 0 0 0 V3\n",
                 "A;B;", "G;", "V1;"},
        DropCase{"SixteenWeaponsAreKept", kTwoLoads, "0 6 1 0 0 1 G\nA\n",
                 "0 1 1 0 0 6 0 0 0 16 V1\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\nG\n", "A;B;", "G;", "V1;"},
        DropCase{"WeaponCountBeyondTheFileFails", kTwoLoads, "0 6 1 0 0 3 G1\nA\nB\n", "", "A;B;", "", ""},
        DropCase{"EmptyFilesGiveEmptyLists", "", "", "", "", "", ""}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(DataRecords, TrailingBlankAfterTheNumbersGivesAnEmptyNameAndShiftsTheLines)
{
    // The blank is the skipped character, so the line end becomes the name's
    // end; the real name line is then read as the next record's numbers.
    std::istringstream in("1 0 0 0 6 0 -1 -1 -1 0 0 \nA\n2 0 0 0 6 0 -1 -1 -1 0 0 B\n");
    List<LoadType> loads;
    // The second read meets A where it needs a number and fails, so the count is 1 and the good
    // record for B is never reached.
    EXPECT_EQ(ReadLoadTypes(in, loads), 1);
    EXPECT_STREQ(loads.First()->value.name, "");
}

TEST(DataRecords, GradeLetters)
{
    const struct
    {
        // Grades 0 to 7 have letters, and anything outside gives a question mark. Both ends of the
        // int range are tried, because a check of only one bound would let the other index outside
        // the letters. The lowest int is written as a subtraction since 2147483648 itself does not
        // fit an int.
        int grade;
        const char* letter;
    } rows[] = {{0, "G"}, {1, "F"}, {2, "E"}, {3, "D"}, {4, "C"}, {5, "B"}, {6, "A"}, {7, "X"}, {8, "?"}, {-1, "?"},
                {-2147483647 - 1, "?"}, {2147483647, "?"}};
    for (const auto& r : rows)
        EXPECT_STREQ(GradeLetter(r.grade), r.letter) << r.grade;
}

TEST(DataRecords, LoadFlagLettersInReportOrder)
{
    LoadType load;
    load.flags = 0xFFFFFFFFu;
    // With all bits set, the result shows the full order of the letters, and bits that have no
    // letter add nothing. Passing false leaves out O and U, which is why 0x800 alone gives an
    // empty string below.
    EXPECT_STREQ(LoadFlagLetters(load, true), "ILSGVCDETORUMKNZB");
    EXPECT_STREQ(LoadFlagLetters(load, false), "ILSGVCDETRMKNZB");
    load.flags = 0x800;
    EXPECT_STREQ(LoadFlagLetters(load, false), "");
    EXPECT_STREQ(LoadFlagLetters(load, true), "U");
    load.flags = 0x8000;
    EXPECT_STREQ(LoadFlagLetters(load, false), "B");
    // The letters follow a fixed report order, not the order of the bits: Z for 0x10000 comes
    // before B for 0x8000 in the full string above.
    load.flags = 0x10000 | 0x4 | 0x1;
    EXPECT_STREQ(LoadFlagLetters(load, false), "ILZ");
}

TEST(DataRecords, WeaponFlagLettersInReportOrder)
{
    WeaponType weapon;
    weapon.flags = 0xFFFFFFFFu;
    EXPECT_STREQ(WeaponFlagLetters(weapon, true), "ISVOTFUHRLAGDPCXNMKEBJ");
    // Passing false leaves out O, H and N. The single-bit rows below therefore pass true, or those
    // three would give empty strings.
    EXPECT_STREQ(WeaponFlagLetters(weapon, false), "ISVTFURLAGDPCXMKEBJ");
    const struct
    {
        std::uint32_t bit;
        const char* letter;
    } rows[] = {{0x1, "I"},      {0x2, "S"},      {0x4, "V"},      {0x8, "T"},      {0x10, "U"},     {0x20, "H"},
                {0x40, "R"},     {0x80, "L"},     {0x100, "A"},    {0x200, "G"},    {0x400, "D"},    {0x800, "P"},
                {0x1000, "F"},   {0x2000, "C"},   {0x4000, "X"},   {0x8000, "O"},   {0x10000, "N"},  {0x20000, "M"},
                {0x40000, "K"},  {0x80000, "E"},  {0x100000, "B"}, {0x200000, "J"}};
    for (const auto& r : rows)
    {
        // One bit at a time ties each letter to its bit. The full string alone would not notice
        // two letters that had swapped their bits.
        weapon.flags = r.bit;
        EXPECT_STREQ(WeaponFlagLetters(weapon, true), r.letter) << r.bit;
    }
}

TEST(DataRecords, VehicleFlagLettersInReportOrder)
{
    VehicleType vehicle;
    vehicle.flags = 0xFFFFFFFFu;
    // There is no switch to leave letters out here. The report order again differs from the bit
    // order: O belongs to 0x8000 but comes second. For example, the flags 0x4081 of the River
    // Barge are T, L and F, and would be reported as TLF.
    EXPECT_STREQ(VehicleFlagLetters(vehicle), "TOGPHADINRCVLBSFEKM");
    const struct
    {
        std::uint32_t bit;
        const char* letter;
    } rows[] = {{0x1, "T"},     {0x2, "H"},     {0x4, "A"},     {0x8, "N"},      {0x10, "R"},     {0x20, "C"},
                {0x40, "V"},    {0x80, "L"},    {0x100, "G"},   {0x200, "P"},    {0x400, "B"},    {0x800, "D"},
                {0x1000, "I"},  {0x2000, "S"},  {0x4000, "F"},  {0x8000, "O"},   {0x10000, "E"},  {0x20000, "K"},
                {0x40000, "M"}};
    for (const auto& r : rows)
    {
        vehicle.flags = r.bit;
        EXPECT_STREQ(VehicleFlagLetters(vehicle), r.letter) << r.bit;
    }
}

TEST(DataRecords, LoadClassification)
{
    const struct
    {
        // Both answers need the Clearing flag and a lethality of 0. GroundTargetsOnly then decides
        // between them, so a load is never both. Any lethality above 0 in these rows makes both
        // false, whatever the flags.
        std::uint32_t flags;
        int lethality;
        bool clearingOnly;
        bool nonGroundClearing;
    } rows[] = {
        {LoadType::Clearing | LoadType::GroundTargetsOnly, 0, true, false},
        {LoadType::Clearing | LoadType::GroundTargetsOnly, 1, false, false},
        {LoadType::Clearing, 0, false, true},
        {LoadType::Clearing, 3, false, false},
        {LoadType::GroundTargetsOnly, 0, false, false},
        {0, 0, false, false},
    };
    for (const auto& r : rows)
    {
        LoadType load;
        load.flags = r.flags;
        load.lethality = r.lethality;
        EXPECT_EQ(load.IsClearingOnly(), r.clearingOnly) << r.flags << " " << r.lethality;
        EXPECT_EQ(load.IsNonGroundClearing(), r.nonGroundClearing) << r.flags << " " << r.lethality;
    }
}

TEST(DataRecords, WeaponClassification)
{
    LoadType plain;
    LoadType ranged;
    ranged.effectiveRange = 2;
    LoadType minRanged;
    minRanged.minimumRange = 1;
    LoadType infrared;
    infrared.flags = LoadType::Infrared;
    LoadType lethal;
    lethal.lethality = 5;

    // Builds a weapon from just the three things the classification looks at. The loads are
    // appended in the order given, and an empty list gives a weapon without loads.
    auto make = [](std::uint32_t flags, int crew, std::initializer_list<LoadType> loads) {
        WeaponType w;
        w.flags = flags;
        w.crew = crew;
        for (const LoadType& l : loads)
            w.loads.Append(l);
        return w;
    };
    using W = WeaponType;

    // Two things are needed: the Detection flag on the weapon and at least one infrared load,
    // which does not have to be the first.
    EXPECT_TRUE(make(W::Detection, 1, {plain, infrared}).DetectsWithInfrared());
    EXPECT_FALSE(make(W::Detection, 1, {plain}).DetectsWithInfrared());
    EXPECT_FALSE(make(0, 1, {infrared}).DetectsWithInfrared());

    // Each line after this one changes a single thing and must turn the answer to false: also
    // being OnVehicle, a crew of 0, no load, two loads, an effective range, a minimum range, or no
    // SingleUse flag. So exactly one load is needed, with both ranges at 0.
    EXPECT_TRUE(make(W::SingleUse, 1, {plain}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse | W::OnVehicle, 1, {plain}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse, 0, {plain}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse, 1, {}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse, 1, {plain, plain}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse, 1, {ranged}).IsPlainSingleUse());
    EXPECT_FALSE(make(W::SingleUse, 1, {minRanged}).IsPlainSingleUse());
    EXPECT_FALSE(make(0, 1, {plain}).IsPlainSingleUse());

    // SingleUse or Suicide is enough by itself, even with a load of lethality 5. Without these
    // flags each load must have lethality 0, so one lethal load among others gives false, while a
    // weapon with no loads at all gives true.
    EXPECT_TRUE(make(W::SingleUse, 1, {lethal}).HasOnlyEmptyLoads());
    EXPECT_TRUE(make(W::Suicide, 1, {lethal}).HasOnlyEmptyLoads());
    EXPECT_TRUE(make(0, 1, {plain, infrared}).HasOnlyEmptyLoads());
    EXPECT_TRUE(make(0, 1, {}).HasOnlyEmptyLoads());
    EXPECT_FALSE(make(0, 1, {plain, lethal}).HasOnlyEmptyLoads());
}
