/*
 * Checks an order of battle end to end: how its data files and its unit file are read, how the
 * item tree is searched, edited, moved and written back, and what is refused on bad input. The
 * data lists have to be loaded before a unit file is read, because vehicle and weapon lines are
 * looked up in them by name. Many tests fill an order from a fixture file or an inline string,
 * then compare a text form of the tree, a list of ids or the written bytes. A failed read keeps
 * the items appended before the failure, so the read tests check the result and the remaining ids
 * together. The later tests build units on their own, without a tree, to check starting values,
 * carrying rules and class comparison.
 */
#include "CompoundItem.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Leader.h"
#include "OrderOfBattle.h"
#include "Team.h"
#include "VehicleUnit.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The folder comes from a macro set by the build, so the tests do not depend on the directory they
// are started from.
std::string Fixture(const char* path)
{
    return std::string(TORVALE_FIXTURES) + "/" + path;
}

// An order of battle with the fixture data files.
OrderOfBattle FixtureOrder()
{
    return OrderOfBattle(GameFiles(Fixture("data")));
}

// Returns the reader's own result and leaves the order as the read left it, so a caller that
// expects a failure can still look at what was kept.
bool ReadText(OrderOfBattle& order, const std::string& text)
{
    std::istringstream in(text);
    return order.Read(in);
}

std::string WriteText(const OrderOfBattle& order)
{
    std::ostringstream out;
    // An EXPECT is needed here: an ASSERT returns from the function without a value, which does
    // not compile in one that returns a string.
    EXPECT_TRUE(order.Write(out));
    return out.str();
}

// One line per item, depth first, with every field the file sets.
void Dump(const Item& item, int depth, std::ostringstream& out)
{
    out << std::string(depth * 2, ' ') << item.Kind() << " L" << item.Level() << " #" << item.Id() << " n"
        << item.Nationality() << " '" << item.Name() << "'";
    // Units and formations print differently, and the casts below rest on IsUnit alone. A unit's
    // line gets its figures and type names before the line ends. A formation's line ends at once
    // and its children follow two spaces deeper.
    if (item.IsUnit())
    {
        const auto& unit = static_cast<const UnitItem&>(item);
        out << " s" << unit.Strength() << " q" << unit.Quality() << " a" << unit.Armor() << " p" << unit.Picture();
        if (unit.GetVehicleType())
            out << " vt'" << unit.GetVehicleType()->name << "'";
        if (unit.GetWeaponType())
            out << " wt'" << unit.GetWeaponType()->name << "'";
        out << "\n";
        // Contents is null for units that cannot hold weapons, and a list, possibly empty, for a
        // vehicle. No parent check is made here as there is for a formation's children, since a
        // weapon in a vehicle has the vehicle's formation as its parent, not the vehicle.
        if (const List<WeaponUnit*>* contents = unit.Contents())
            for (auto* n = contents->First(); n; n = n->next)
                Dump(*n->value, depth + 1, out);
    }
    else
    {
        out << "\n";
        for (auto* n = static_cast<const CompoundItem&>(item).Children().First(); n; n = n->next)
        {
            // Checks the link upwards while walking down, so each test that dumps a tree also
            // proves that its parent pointers survived the read or the move.
            EXPECT_EQ(n->value->Parent(), &item);
            Dump(*n->value, depth + 1, out);
        }
    }
}

std::string Dump(const OrderOfBattle& order)
{
    std::ostringstream out;
    out << "v" << order.Version() << " next " << order.NextId() << "\n";
    for (auto* n = order.Formations().First(); n; n = n->next)
    {
        // A formation at the top has no parent; null marks the root of a tree.
        EXPECT_EQ(n->value->Parent(), nullptr);
        Dump(*n->value, 0, out);
    }
    return out.str();
}

// Lists the ids found from 0 to the highest one, in rising order with a semicolon after each, as
// in "1;2;3;". Weapons carried by a vehicle have negative ids and so do not appear.
std::string Ids(const OrderOfBattle& order)
{
    std::string ids;
    for (int id = 0; id <= order.MaxId(); ++id)
        if (order.FindById(id))
            ids += std::to_string(id) + ";";
    return ids;
}

// Gives null both for an id that is not there and for one that belongs to a formation, so a test
// can assert on one pointer before it reads unit fields.
const UnitItem* Unit(const OrderOfBattle& order, int id)
{
    const Item* item = order.FindById(id);
    return item && item->IsUnit() ? static_cast<const UnitItem*>(item) : nullptr;
}

} // namespace

// Constructing the order is enough to load the lists; no separate call is made. Before any unit
// file is read the version is already 2 and the next id 0.
TEST(OrderOfBattle, ConstructionReadsTheThreeDataFiles)
{
    OrderOfBattle order = FixtureOrder();
    EXPECT_EQ(order.Loads().Count(), 5);
    EXPECT_EQ(order.Weapons().Count(), 4);
    EXPECT_EQ(order.Vehicles().Count(), 3);
    EXPECT_EQ(order.Version(), 2);
    EXPECT_EQ(order.NextId(), 0);
    EXPECT_TRUE(order.Formations().IsEmpty());
}

TEST(OrderOfBattle, MissingDataFilesGiveEmptyLists)
{
    const std::filesystem::path folder =
        std::filesystem::path(TORVALE_BINARY_DIR) / "test-oob-empty-folder";
    // Succeeds quietly when the folder is left over from an earlier run, so the test can be
    // repeated in the same build tree.
    std::filesystem::create_directories(folder);
    // The braces matter. With round brackets this line would declare a function named order that
    // takes a GameFiles parameter called folder, and no object would be built. The other tests can
    // use round brackets because their argument is a call with a string in it, which cannot be
    // read as a parameter.
    OrderOfBattle order{GameFiles(folder)};
    EXPECT_TRUE(order.Loads().IsEmpty());
    EXPECT_TRUE(order.Weapons().IsEmpty());
    EXPECT_TRUE(order.Vehicles().IsEmpty());
}

TEST(OrderOfBattle, Version2FileReadsEveryField)
{
    OrderOfBattle order = FixtureOrder();
    // Binary mode hands the reader the file's own line ends on every platform, so carriage returns
    // are not removed before it sees them.
    std::ifstream in(Fixture("oob/version2.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    const int rep = NationalityFromName("Republican");
    const int nat = NationalityFromName("Nationalist");
    ASSERT_GE(rep, 0);
    ASSERT_GE(nat, 0);
    std::ostringstream expected;
    // The leading number is the kind: -1 formation, 0 vehicle, 1 team, 2 leader, 3 weapon. Carried
    // weapons take ids made from the vehicle's: vehicle 21 gives -(16 * 21 + 2) = -338 and then
    // -339, and vehicle 31 gives -(16 * 31 + 2) = -498. Item 15 shows that a unit may differ in
    // nationality from the formation it stands in.
    expected << "v2 next 120\n"
             << "-1 L3 #10 n" << rep << " '1st Battalion'\n"
             << "  -1 L4 #11 n" << rep << " '1st Company'\n"
             << "    2 L7 #12 n" << rep << " 'Company Leader' s1 q5 a1 p3\n"
             << "    1 L7 #13 n" << rep << " '1st Rifle Team' s10 q4 a2 p1\n"
             << "    3 L7 #14 n" << rep << " 'Field Rifle' s2 q4 a0 p3 wt'Field Rifle'\n"
             << "    1 L7 #15 n" << nat << " 'Captured Team' s6 q3 a0 p7\n"
             << "  -1 L5 #20 n" << rep << " 'Tractor Platoon'\n"
             << "    0 L7 #21 n" << rep << " 'Hill Tractor' s4 q3 a0 p11 vt'Hill Tractor'\n"
             << "      3 L7 #-338 n" << rep << " 'Light Howitzer' s1 q4 a0 p21 wt'Light Howitzer'\n"
             << "      3 L7 #-339 n" << rep << " 'Field Rifle' s1 q4 a0 p3 wt'Field Rifle'\n"
             << "-1 L1 #30 n" << nat << " 'Coast Brigade'\n"
             << "  0 L7 #31 n" << nat << " 'River Barge' s5 q2 a0 p12 vt'River Barge'\n"
             << "    3 L7 #-498 n" << nat << " 'Night Scope' s1 q4 a0 p9 wt'Night Scope'\n"
             << "  -1 L6 #32 n" << nat << " 'Shore Squad'\n"
             << "    1 L7 #33 n" << nat << " '1st Shore Team' s4 q6 a0 p2\n";
    EXPECT_EQ(Dump(order), expected.str());
    // A vehicle's weapons stand in the vehicle's formation.
    const UnitItem* tractor = Unit(order, 21);
    ASSERT_TRUE(tractor);
    EXPECT_EQ(tractor->Contents()->First()->value->Parent(), tractor->Parent());
}

// A version 1 file is raised to version 2 while it is read: the order reports 2 afterwards, and
// the armour that the old layout lacks becomes 0. The other fields must still land in their
// places, which is why strength, quality and picture are checked beside it.
TEST(OrderOfBattle, Version1FileHasNoArmour)
{
    OrderOfBattle order = FixtureOrder();
    std::ifstream in(Fixture("oob/version1.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    EXPECT_EQ(order.Version(), 2);
    EXPECT_EQ(order.NextId(), 40);
    const UnitItem* leader = Unit(order, 2);
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->Kind(), KindLeader);
    EXPECT_EQ(leader->Quality(), 5);
    EXPECT_EQ(leader->Picture(), 3);
    EXPECT_EQ(leader->Armor(), 0);
    EXPECT_STREQ(leader->Name(), "Old Leader");
    const UnitItem* team = Unit(order, 3);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->Strength(), 8);
    EXPECT_EQ(team->Quality(), 4);
    EXPECT_EQ(team->Picture(), 6);
    EXPECT_EQ(team->Armor(), 0);
    EXPECT_STREQ(team->Name(), "Old Team");
    EXPECT_EQ(Unit(order, 4)->Quality(), 1);
    EXPECT_STREQ(Unit(order, 4)->GetVehicleType()->name, "Supply Cart");
    EXPECT_EQ(Unit(order, 5)->Strength(), 3);
    EXPECT_EQ(Ids(order), "1;2;3;4;5;");
}

TEST(OrderOfBattle, HeaderOnlyReadsAnEmptyTree)
{
    OrderOfBattle order = FixtureOrder();
    // The text is a version and a next id with no line feed after them. The end of the file
    // straight after the header is a complete file without formations, and the next id 7 is taken
    // over even though no item exists.
    EXPECT_TRUE(ReadText(order, "1 7"));
    EXPECT_TRUE(order.Formations().IsEmpty());
    EXPECT_EQ(order.Version(), 2);
    EXPECT_EQ(order.NextId(), 7);
}

// Each row: a file, whether it reads, and the ids found afterwards (the
// items appended before a failure stay).
struct ReadCase
{
    const char* name;
    std::string text;
    bool ok;
    // Must be the exact text that Ids builds, with the closing semicolon, and must not be null,
    // since the printer measures it with strlen. An empty string means that nothing was kept.
    const char* ids;
};

// The row as the test listings show it: "EmptyFileFails: fails, keeps 0 items".
void PrintTo(const ReadCase& row, std::ostream* out)
{
    *out << row.name << ": " << (row.ok ? "reads" : "fails") << ", keeps "
         << std::count(row.ids, row.ids + std::strlen(row.ids), ';') << " items";
}

class OrderOfBattleRead : public testing::TestWithParam<ReadCase>
{
};

// Runs once for each row. The result of the read and the ids left behind are separate checks,
// because a read that returns false may still leave part of the tree in place.
TEST_P(OrderOfBattleRead, ResultAndItemsKept)
{
    const ReadCase& c = GetParam();
    OrderOfBattle order = FixtureOrder();
    EXPECT_EQ(ReadText(order, c.text), c.ok);
    EXPECT_EQ(Ids(order), c.ids);
    // Every item kept can be found by walking the tree as well.
    for (int id = 0; id <= order.MaxId(); ++id)
    {
        const Item* walked = nullptr;
        // Stops at the first formation that knows the id. Ids that nobody uses are compared as
        // well: both searches must then give null, so an item that was refused cannot linger in
        // one way of looking it up and be absent from the other.
        for (auto* n = order.Formations().First(); n && !walked; n = n->next)
            walked = n->value->FindById(id);
        EXPECT_EQ(order.FindById(id), walked) << id;
    }
}

// Builds formations one inside the other with ids from 1 to depth, and a team 999 in the
// innermost. Nested(2) gives Q 1, Begin, Q 2, Begin, S 999. No End lines are written, because the
// end of the file may close open blocks, and the nationality stands once because inner items take
// it from outside.
std::string Nested(int depth)
{
    std::string text = "2 0\nRepublican";
    for (int i = 0; i < depth; ++i)
        text += " Q " + std::to_string(i + 1) + " Squad\nBegin\n";
    return text + "S 999 5 4 0 0 Deep Team\n";
}

// A refused unit leaves its formation, so those rows end with "1;", while a formation without
// Begin leaves nothing. Ids run from 0 up to, but not including, 67108864, which is 2 to the 26th.
// The id 4294967297 is 2 to the 32nd plus 1 and would turn into 1 if cut to 32 bits, so it has to
// be refused while it is still wide. Blocks may nest 64 deep; the 65th formation is not kept. Row
// names become test names, so they must be unique and hold letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, OrderOfBattleRead,
    testing::Values(
        ReadCase{"EmptyFileFails", "", false, ""},
        ReadCase{"BadHeaderFails", "2 x\n", false, ""},
        ReadCase{"BlockCutByTheEndOfTheFileIsAccepted",
                 "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 Team\nP 3 Pl\nBegin\nL 4 4 0 0 Lead", true, "1;2;3;4;"},
        ReadCase{"TeamInsideABlockTakesTheFormationsNationality", "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nEnd\n",
                 true, "1;2;"},
        ReadCase{"WindowsLineEndsReadLikeLineFeeds",
                 "2 0\r\nRepublican C 1 Co\r\n  Begin\r\n  S 2 5 4 0 0\r\nT\r\n  W 3 1 Field Rifle\r\n  End\r\n", true,
                 "1;2;3;"},
        ReadCase{"TopLevelItemWithoutNationalityFails", "2 0\nS 2 5 4 0 0 Team\n", false, ""},
        ReadCase{"NoNationalityWordXAtTheTopFails", "2 0\nX C 1 Co\nBegin\nEnd\n", false, ""},
        ReadCase{"XInsideABlockIsNoLetter", "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nX S 3 5 4 0 0 U\nEnd\n",
                 false, "1;2;"},
        ReadCase{"LowerCaseNationalityIsNoWord", "2 0\nrepublican C 1 Co\nBegin\nEnd\n", false, ""},
        ReadCase{"EndAtTheTopFails", "2 0\nRepublican C 1 Co\nBegin\nEnd\nEnd\n", false, "1;"},
        ReadCase{"FormationWithoutBeginFails", "2 0\nRepublican C 1 Co\nS 2 5 4 0 0 T\n", false, ""},
        ReadCase{"UnknownLetterFails", "2 0\nRepublican C 1 Co\nBegin\nZ 2 5 4 0 0 T\nEnd\n", false, "1;"},
        ReadCase{"LongWordIsNoLetter", "2 0\nRepublican C 1 Co\nBegin\nSS 2 5 4 0 0 T\nEnd\n", false, "1;"},
        ReadCase{"BadNumberFails",
                 "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nS 3 five 4 0 0 U\nS 4 5 4 0 0 V\nEnd\n", false,
                 "1;2;"},
        ReadCase{"MissingArmourFails", "2 0\nRepublican C 1 Co\nBegin\nL 2 5 4 Lead\nEnd\n", false, "1;"},
        ReadCase{"UnknownVehicleFails", "2 0\nRepublican C 1 Co\nBegin\nV 2 3 Hill Tractor \nEnd\n", false, "1;"},
        ReadCase{"UnknownWeaponFails", "2 0\nRepublican C 1 Co\nBegin\nW 2 1 field rifle\nEnd\n", false, "1;"},
        ReadCase{"NationalityWordThenEndOfFileFails", "2 0\nRepublican C 1 Co\nBegin\nNationalist", false, "1;"},
        ReadCase{"NegativeIdFails", "2 0\nRepublican C 1 Co\nBegin\nS -1 5 4 0 0 T\nEnd\n", false, "1;"},
        ReadCase{"IdAtTwoToThe26Fails", "2 0\nRepublican C 1 Co\nBegin\nV 67108864 3 Hill Tractor\nEnd\n", false,
                 "1;"},
        ReadCase{"IdBeyondIntFails", "2 0\nRepublican C 1 Co\nBegin\nS 4294967297 5 4 0 0 T\nEnd\n", false, "1;"},
        ReadCase{"DuplicateUnitIdFails", "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nS 2 5 4 0 0 U\nEnd\n", false,
                 "1;2;"},
        ReadCase{"FormationReusingAUnitIdFails",
                 "2 0\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nEnd\nRepublican C 2 Co2\nBegin\nEnd\n", false,
                 "1;2;"},
        ReadCase{"SixtyFourNestedBlocksRead", Nested(64), true,
                 "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33;34;35;36;"
                 "37;38;39;40;41;42;43;44;45;46;47;48;49;50;51;52;53;54;55;56;57;58;59;60;61;62;63;64;999;"},
        ReadCase{"SixtyFiveNestedBlocksFail", Nested(65), false,
                 "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;32;33;34;35;36;"
                 "37;38;39;40;41;42;43;44;45;46;47;48;49;50;51;52;53;54;55;56;57;58;59;60;61;62;63;64;"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(OrderOfBattle, HighestIdKeepsItsWeaponIdsApart)
{
    OrderOfBattle order = FixtureOrder();
    // 67108863 is the largest id the reader takes, and the vehicle has the one below it, so both
    // ends of the id arithmetic are used in one file.
    ASSERT_TRUE(ReadText(order, "2 0\nRepublican C 67108863 Co\nBegin\nV 67108862 3 Hill Tractor\nEnd\n"));
    const int first = VehicleUnit::ContentId(67108862, 1);
    // 16 * 67108862 + 2 is 1073741794, about half of what an int holds, so the negated id does not
    // overflow even for the highest vehicles.
    EXPECT_EQ(first, -(16 * 67108862 + 2));
    const Item* weapon = order.FindById(first);
    ASSERT_TRUE(weapon);
    EXPECT_EQ(weapon->Kind(), KindWeapon);
    EXPECT_EQ(order.FindById(first - 1)->Name(), String("Field Rifle"));
    // Hill Tractor carries two weapons, so the third place of this vehicle must be empty and must
    // not reach into the ids of another vehicle.
    EXPECT_EQ(order.FindById(first - 2), nullptr);
}

TEST(OrderOfBattle, FindByIdReachesVehicleWeaponsAndRefusesStrangeIds)
{
    OrderOfBattle order = FixtureOrder();
    std::ifstream in(Fixture("oob/version2.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    // Vehicle 21 carries -(16 * 21 + 2) and -(16 * 21 + 3).
    const Item* howitzer = order.FindById(-338);
    ASSERT_TRUE(howitzer);
    EXPECT_STREQ(howitzer->Name(), "Light Howitzer");
    // Searching from the whole order and from the vehicle alone must give the same object, not two
    // items with equal values.
    EXPECT_EQ(howitzer, order.FindById(21)->FindById(-338));
    // Vehicle 21's weapon ids start at 16 * 21 + 2. So -337 lies just before the first and -340
    // just after the second, and neither belongs to an item.
    EXPECT_EQ(order.FindById(-340), nullptr);
    EXPECT_EQ(order.FindById(-337), nullptr);
    // -1 is the id of an item that has none, so it must not match anything. INT_MIN has no
    // positive counterpart in an int, so a search that works out the vehicle by negating the id
    // has to deal with it first. 16 falls in a gap between used ids, and 9999 is above the
    // highest.
    for (int id : {-1, -2, -17, INT_MIN, INT_MIN + 1, INT_MAX, 0, 16, 9999})
        EXPECT_EQ(order.FindById(id), nullptr) << id;
}

TEST(OrderOfBattle, ItemsAppendedOutsideTheReaderAreFoundByWalking)
{
    OrderOfBattle order = FixtureOrder();
    ASSERT_TRUE(ReadText(order, "2 0\nRepublican C 1 Co\nBegin\nEnd\n"));
    auto* company = static_cast<CompoundItem*>(order.FindById(1));
    auto team = CreateItem(company->Nationality(), 'S', company);
    // The record starts after the letter: CreateItem has already been given the S, so the text
    // goes on with the id 8 and the team's numbers.
    std::istringstream record(" 8 3 4 0 0 Late Team\n");
    ASSERT_TRUE(team->Read(record, 2, order.Weapons(), order.Vehicles()));
    // The address is taken before the move, because Append takes over the ownership and leaves the
    // unique pointer empty.
    Item* added = team.get();
    company->Append(std::move(team));
    EXPECT_EQ(order.FindById(8), added);
}

TEST(OrderOfBattle, WriterMatchesTheFileLayout)
{
    OrderOfBattle order(GameFiles(Fixture("data")));
    std::istringstream loads("1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n");
    // The last number counts the load names that follow on lines of their own, here one, Ball.
    // That load has to be in the list already, which is why the loads are passed in beside the
    // weapons.
    std::istringstream weapons("0 6 1 0 0 1 Light Machinegun\nBall\n");
    std::istringstream vehicles("");
    // Replaces the lists that the constructor loaded, so the weapon name in the text below is
    // looked up in these records and not in the fixture's.
    order.ReadDataFiles(loads, weapons, vehicles);
    // The text is both input and expected output, so it has to be in the writer's exact form.
    // Begin, the items and End stand four spaces deeper than their formation's line. A nationality
    // is written for a top formation and for an item that differs from the one around it, so the
    // Italian team names its own and the German items inside do not.
    const std::string text = "2 100\n"
                             "German B 10 1st Battalion\n"
                             "    Begin\n"
                             "    C 11 1st Company\n"
                             "        Begin\n"
                             "        L 12 5 3 0 Company Leader\n"
                             "        S 13 10 4 1 0 1st Rifle Team\n"
                             "        W 14 2 Light Machinegun\n"
                             "        Italian S 15 2 4 1 0 Liaison Team\n"
                             "        End\n"
                             "    End\n";
    ASSERT_TRUE(ReadText(order, text));
    EXPECT_EQ(WriteText(order), text);
}

TEST(OrderOfBattle, ADataFileThatStopsBeforeItsEndIsNamedWithItsRecordAndLine)
{
    struct Row
    {
        const char* name;
        const char* loads;
        const char* weapons;
        const char* vehicles;
        const char* error;
    };
    const char* const ball = "1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n";
    const char* const gun = "0 6 1 0 0 1 Light Machinegun\nBall\n";
    const Row rows[] = {
        {"whole files", ball, gun, "", ""},
        {"blank lines at the end", "1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n\n  \n", gun, "", ""},
        {"a bad load", "1 0 0 0 6 0 -1 -1 -1 0 0 Ball\nx 0 0\n", gun, "",
         "data file \"Loads.dat\": record 2 cannot be read (at or before line 2)"},
        {"a bad weapon", ball, "0 6 1 0 0 1 Light Machinegun\nBall\n0 six\n", "",
         "data file \"Weapons.dat\": record 2 cannot be read (at or before line 3)"},
        {"a bad load and its weapon", "x\n", gun, "",
         "data file \"Loads.dat\": record 1 cannot be read (at or before line 1)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        OrderOfBattle order(GameFiles(Fixture("data")));
        std::istringstream loads(row.loads);
        std::istringstream weapons(row.weapons);
        std::istringstream vehicles(row.vehicles);
        order.ReadDataFiles(loads, weapons, vehicles);
        // An empty text means that the files were read to their ends.
        EXPECT_EQ(order.DataFileError(), row.error);
    }
}

namespace
{
// A data record's numbers with the one at `position` replaced by `value`.
std::string WithNumber(std::vector<std::string> numbers, int position, int value)
{
    // The position counts from 0, and the list is the function's own copy, so the caller's record
    // stays as it was for the next field. With the numbers 0 6 1, position 1 and value 7 the
    // result is "0 7 1", without a space at the end; the caller adds the space and the name.
    numbers[static_cast<std::size_t>(position)] = std::to_string(value);
    std::string text;
    for (const std::string& n : numbers)
        text += (text.empty() ? "" : " ") + n;
    return text;
}
}  // namespace

// Every number of every data record at each end of its bound is read; one
// past either end drops the record and those after it, and the data file's
// error names the file, the record, the field with its bounds and the line.
TEST(OrderOfBattle, DataRecordNumbersBeyondTheirBoundsAreRefusedWithTheFileAndLine)
{
    // These records are valid as they stand, so when one number is replaced, a refusal can only
    // come from that number.
    const std::vector<std::string> load = {"1", "0", "0", "0", "6", "0", "-1", "-1", "-1", "0", "0"};
    const std::vector<std::string> weapon = {"0", "6", "1", "0", "0", "1"};
    const std::vector<std::string> vehicle = {"0", "2", "36", "12", "6", "5", "32", "1", "0", "1"};
    const std::string ball = "1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n";
    const std::string gun = "0 6 1 0 0 1 Light Machinegun\nBall\n";
    const std::string truck = "0 2 36 12 6 5 32 1 0 1 Truck\nLight Machinegun\n";
    struct File
    {
        const char* name;
        const std::vector<NumberBound>& bounds;
        int line;  // of the second record
    };
    const File files[] = {
        {"Loads.dat", LoadType::NumberBounds(), 2},
        {"Weapons.dat", WeaponType::NumberBounds(), 3},
        {"Vehicles.dat", VehicleType::NumberBounds(), 3},
    };
    int checked = 0;
    for (int f = 0; f < 3; ++f)
        for (const NumberBound& number : files[f].bounds)
        {
            const FieldBound& bound = number.bound;
            // Takes both ends of the range and the nearest value outside each. Bounds of 0 to 7
            // give 0, 7, -1 and 8. A bound must therefore stay clear of INT_MIN and INT_MAX, or
            // the step past it would overflow.
            for (const int value : {bound.low, bound.high, bound.low - 1, bound.high + 1})
            {
                SCOPED_TRACE(std::string(files[f].name) + " " + bound.field + " " + std::to_string(value));
                // The record after a good first one, so that the line is its own.
                std::string loads = ball, weapons = gun, vehicles = truck;
                if (f == 0)
                    loads += WithNumber(load, number.position, value) + " Shell\n";
                else if (f == 1)
                    weapons += WithNumber(weapon, number.position, value) + " Cannon\nBall\n";
                else
                {
                    // The weapon count is followed by as many weapon lines.
                    const int lines = number.position == 9 ? std::max(value, 0) : 1;
                    vehicles += WithNumber(vehicle, number.position, value) + " Lorry\n";
                    for (int i = 0; i < lines; ++i)
                        vehicles += "Light Machinegun\n";
                }
                OrderOfBattle order(GameFiles(Fixture("data")));
                std::istringstream l(loads), w(weapons), v(vehicles);
                order.ReadDataFiles(l, w, v);
                const bool inside = value >= bound.low && value <= bound.high;
                const int counts[] = {order.Loads().Count(), order.Weapons().Count(), order.Vehicles().Count()};
                // The good first record stays in the list when the second is refused, so the count
                // falls to 1 and not to 0.
                EXPECT_EQ(counts[f], inside ? 2 : 1);
                if (inside)
                {
                    EXPECT_EQ(order.DataFileError(), "");
                }
                else
                {
                    EXPECT_EQ(order.DataFileError(), std::string("data file \"") + files[f].name +
                                                         "\": record 2 cannot be read: " + bound.field + ' ' +
                                                         std::to_string(value) + " is not " + std::to_string(bound.low) +
                                                         " to " + std::to_string(bound.high) + " (at or before line " +
                                                         std::to_string(files[f].line) + ")");
                }
                ++checked;
            }
        }
    // With three empty bounds lists the loops would run no check at all and the test would pass;
    // this makes that case fail.
    EXPECT_GT(checked, 0);
    // The grades are the 0-7 scale; pictures and sounds -1 for none.
    struct Row
    {
        const std::vector<NumberBound>& bounds;
        const char* field;
        int low, high;
    };
    // The loops above take the limits from the same tables that they test, so a changed limit
    // would go unnoticed there. These rows state some limits as plain numbers to pin them down.
    const Row stated[] = {
        {LoadType::NumberBounds(), "reliability", 0, 7},  {WeaponType::NumberBounds(), "reliability", 0, 7},
        {VehicleType::NumberBounds(), "reliability", 0, 7}, {LoadType::NumberBounds(), "weapon sound", -1, 999},
        {VehicleType::NumberBounds(), "weapon count", 0, 16}, {WeaponType::NumberBounds(), "picture", -1, 9999},
    };
    for (const Row& row : stated)
    {
        // Field names are C strings, so strcmp compares their text where == would compare
        // addresses.
        const auto found = std::find_if(row.bounds.begin(), row.bounds.end(),
                                        [&](const NumberBound& b) { return std::strcmp(b.bound.field, row.field) == 0; });
        // Has to stop the test here, because the lines below read through the iterator and the end
        // of the list holds no element.
        ASSERT_NE(found, row.bounds.end()) << row.field;
        EXPECT_EQ(found->bound.low, row.low) << row.field;
        EXPECT_EQ(found->bound.high, row.high) << row.field;
    }
}

// The numbers the rules overflowed with: each record is refused.
TEST(OrderOfBattle, DataRecordsAtTheLargestIntegersAreRefused)
{
    OrderOfBattle order(GameFiles(Fixture("data")));
    std::istringstream loads("1 2147483647 0 0 6 0 -1 -1 -1 0 0 Ball\n");
    // The closing 0 means that no load names follow, as the 0 in the vehicle record means no
    // weapon names. Neither record can fail for a name missing from a list, so the large number is
    // what refuses it.
    std::istringstream weapons("0 6 2147483647 0 0 0 Light Machinegun\n");
    std::istringstream vehicles("2147483647 2 36 12 6 5 32 1 0 0 Truck\n");
    order.ReadDataFiles(loads, weapons, vehicles);
    EXPECT_EQ(order.Loads().Count(), 0);
    EXPECT_EQ(order.Weapons().Count(), 0);
    EXPECT_EQ(order.Vehicles().Count(), 0);
    // All three files hold a refused record, but the error keeps to the first file.
    EXPECT_EQ(order.DataFileError(),
              "data file \"Loads.dat\": record 1 cannot be read: penetration 2147483647 is not 0 to 9999 (at or "
              "before line 1)");
}

// The second write is compared with the first write and not with the fixture, since a version 1
// file is written back as version 2 and its bytes must differ. Comparing the dumps as well catches
// a value that was lost in the first write, which the two texts alone would both lack.
TEST(OrderOfBattle, WriteThenReadGivesTheSameTreeAndTheSameBytes)
{
    for (const char* fixture : {"oob/version2.oob", "oob/version1.oob"})
    {
        OrderOfBattle order = FixtureOrder();
        std::ifstream in(Fixture(fixture), std::ios::binary);
        ASSERT_TRUE(order.Read(in)) << fixture;
        const std::string first = WriteText(order);
        OrderOfBattle again = FixtureOrder();
        ASSERT_TRUE(ReadText(again, first)) << fixture;
        EXPECT_EQ(Dump(again), Dump(order)) << fixture;
        EXPECT_EQ(WriteText(again), first) << fixture;
    }
}

TEST(OrderOfBattle, MovingKeepsItemAndRecordAddresses)
{
    OrderOfBattle order = FixtureOrder();
    std::ifstream in(Fixture("oob/version2.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    const Item* team = order.FindById(13);
    const UnitItem* tractor = Unit(order, 21);
    const VehicleType* tractorType = tractor->GetVehicleType();
    const std::string dump = Dump(order);

    // Units point at the records of their types, and callers may hold pointers to items, so a move
    // has to hand over the existing objects. If the lists were copied instead, the addresses
    // compared below would differ.
    OrderOfBattle moved(std::move(order));
    EXPECT_EQ(moved.FindById(13), team);
    EXPECT_EQ(Unit(moved, 21)->GetVehicleType(), tractorType);
    // A search by name in the new owner must end at the very record the tractor points to, which
    // proves that the list moved along with the tree.
    EXPECT_EQ(FindVehicleType("Hill Tractor", moved.Vehicles()), tractorType);
    EXPECT_EQ(Dump(moved), dump);
    // The order that was moved from is used on purpose: its tree must be empty, and a lookup must
    // not find items that now belong to another order.
    EXPECT_EQ(order.FindById(13), nullptr);
    EXPECT_TRUE(order.Formations().IsEmpty());

    OrderOfBattle target = FixtureOrder();
    // Gives the target a tree of its own first, so that the assignment has something to replace;
    // item 1 must be gone afterwards.
    ASSERT_TRUE(ReadText(target, "2 0\nRepublican C 1 Co\nBegin\nEnd\n"));
    target = std::move(moved);
    EXPECT_EQ(target.FindById(13), team);
    EXPECT_EQ(target.FindById(1), nullptr);
    EXPECT_EQ(Dump(target), dump);
}

TEST(OrderOfBattle, ClearKeepsTheDataLists)
{
    OrderOfBattle order = FixtureOrder();
    ASSERT_TRUE(ReadText(order, "1 50\nRepublican C 1 Co\nBegin\nEnd\n"));
    // Drops the tree and sets the next id back from 50 to 0. The data lists stay, so another unit
    // file can be read without loading them again.
    order.Clear();
    EXPECT_TRUE(order.Formations().IsEmpty());
    EXPECT_EQ(order.FindById(1), nullptr);
    EXPECT_EQ(order.NextId(), 0);
    EXPECT_EQ(order.Vehicles().Count(), 3);
}

// A read starts by discarding the former tree. If it did not, item 1 would still be found beside
// item 2.
TEST(OrderOfBattle, ReadingAgainReplacesTheTree)
{
    OrderOfBattle order = FixtureOrder();
    ASSERT_TRUE(ReadText(order, "2 0\nRepublican C 1 Co\nBegin\nEnd\n"));
    ASSERT_TRUE(ReadText(order, "2 0\nRepublican C 2 Co\nBegin\nEnd\n"));
    EXPECT_EQ(Ids(order), "2;");
    EXPECT_EQ(order.FindById(1), nullptr);
}

TEST(OrderOfBattle, TreeOperations)
{
    OrderOfBattle order = FixtureOrder();
    std::ifstream in(Fixture("oob/version2.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    Item* battalion = order.FindById(10);
    Item* company = order.FindById(11);
    Item* platoon = order.FindById(20);
    Item* brigade = order.FindById(30);
    Item* squad = order.FindById(32);

    // The highest id is looked up among the items, so the next id 120 from the file's header plays
    // no part, and the negative ids of carried weapons do not lower a vehicle's own 21.
    EXPECT_EQ(order.MaxId(), 33);
    EXPECT_EQ(company->MaxId(), 15);
    EXPECT_EQ(order.FindById(21)->MaxId(), 21);

    EXPECT_TRUE(battalion->IsCompanyLevel());
    EXPECT_TRUE(company->IsCompanyLevel());
    EXPECT_TRUE(squad->IsCompanyLevel());
    EXPECT_FALSE(order.FindById(12)->IsCompanyLevel());

    EXPECT_TRUE(battalion->Contains(order.FindById(13)));
    // An item counts as contained in itself, which matters to a caller that uses this to ask
    // whether one item may go below another.
    EXPECT_TRUE(battalion->Contains(battalion));
    EXPECT_TRUE(platoon->Contains(order.FindById(-338)));
    EXPECT_FALSE(company->Contains(battalion));
    EXPECT_FALSE(brigade->Contains(order.FindById(13)));

    List<Item*> found;
    // Puts an unrelated item in the list beforehand, to show that a search empties the list before
    // it adds its finds.
    found.Append(battalion);
    order.FindByName("Team", found);
    std::string names;
    for (auto* n = found.First(); n; n = n->next)
        names += std::string(n->value->Name()) + ";";
    // The name is matched as a part of the whole, and the finds come in tree order, depth first.
    // Case counts, so "team" finds nothing. "1st" finds four, because formations are searched as
    // well as units: the battalion, the company and two teams.
    EXPECT_EQ(names, "1st Rifle Team;Captured Team;1st Shore Team;");
    order.FindByName("team", found);
    EXPECT_TRUE(found.IsEmpty());
    order.FindByName("1st", found);
    EXPECT_EQ(found.Count(), 4);

    // A value set on a formation goes down to the units below it. Leaders and teams take quality
    // and armour, including the team of another nationality, while the weapon keeps its 4 and 0.
    company->SetQuality(6);
    EXPECT_EQ(Unit(order, 12)->Quality(), 6);
    EXPECT_EQ(Unit(order, 13)->Quality(), 6);
    EXPECT_EQ(Unit(order, 14)->Quality(), 4);
    company->SetArmor(9);
    EXPECT_EQ(Unit(order, 12)->Armor(), 9);
    EXPECT_EQ(Unit(order, 15)->Armor(), 9);
    EXPECT_EQ(Unit(order, 14)->Armor(), 0);
    // Goes through the levels below and overrides item 15, which had a nationality of its own. The
    // brigade is a separate tree and must keep its own.
    battalion->SetNationality(7);
    EXPECT_EQ(order.FindById(15)->Nationality(), 7);
    EXPECT_EQ(order.FindById(21)->Nationality(), 7);
    EXPECT_EQ(brigade->Nationality(), NationalityFromName("Nationalist"));
}

TEST(OrderOfBattle, UnitOperations)
{
    OrderOfBattle order = FixtureOrder();
    std::ifstream in(Fixture("oob/version2.oob"), std::ios::binary);
    ASSERT_TRUE(order.Read(in));
    // Unit hands out const pointers, but the items belong to an order that is not const, so
    // writing through the cast is allowed.
    auto* leader = const_cast<UnitItem*>(Unit(order, 12));
    auto* team = const_cast<UnitItem*>(Unit(order, 13));
    auto* weapon = const_cast<UnitItem*>(Unit(order, 14));
    auto* vehicle = const_cast<UnitItem*>(Unit(order, 21));

    EXPECT_TRUE(leader->HasMen());
    EXPECT_TRUE(team->HasMen());
    EXPECT_FALSE(weapon->HasMen());
    EXPECT_FALSE(vehicle->HasMen());
    EXPECT_FALSE(order.FindById(10)->HasMen());
    EXPECT_FALSE(order.FindById(10)->IsUnit());
    EXPECT_EQ(order.FindById(10)->Kind(), KindFormation);

    // A leader stays one person whatever is set. A vehicle keeps the strength 4 it already had,
    // while teams and weapons take the new number.
    leader->SetStrength(5);
    team->SetStrength(3);
    weapon->SetStrength(7);
    vehicle->SetStrength(9);
    EXPECT_EQ(leader->Strength(), 1);
    EXPECT_EQ(team->Strength(), 3);
    EXPECT_EQ(weapon->Strength(), 7);
    EXPECT_EQ(vehicle->Strength(), 4);

    // A weapon's quality and picture and a vehicle's picture and armour do not yield to their
    // setters and keep the values read earlier. The team accepts its new picture, so the setter
    // does work for units with men.
    weapon->SetQuality(1);
    weapon->SetPicture(40);
    vehicle->SetPicture(40);
    vehicle->SetArmor(3);
    team->SetPicture(40);
    EXPECT_EQ(weapon->Quality(), 4);
    EXPECT_EQ(weapon->Picture(), 3);
    EXPECT_EQ(vehicle->Picture(), 11);
    EXPECT_EQ(vehicle->Armor(), 0);
    EXPECT_EQ(team->Picture(), 40);

    EXPECT_EQ(team->GetWeaponType(), nullptr);
    EXPECT_EQ(team->GetVehicleType(), nullptr);
    EXPECT_EQ(team->Contents(), nullptr);
    EXPECT_EQ(weapon->Contents(), nullptr);

    // A new vehicle type rebuilds the contents from the type's weapons.
    const VehicleType* barge = FindVehicleType("River Barge", order.Vehicles());
    // The old weapon is marked: a new item (the allocator may well hand out
    // the old one's address again) starts from the type's values.
    auto* oldWeapon = const_cast<UnitItem*>(static_cast<const UnitItem*>(order.FindById(-338)));
    ASSERT_NE(oldWeapon, nullptr);
    oldWeapon->SetStrength(9);
    // The former contents go with this call, so oldWeapon must not be used after it. The vehicle
    // keeps its id 21, so the first new weapon gets -338 again, and since the barge has one
    // weapon, -339 is no longer found.
    vehicle->SetVehicleType(barge);
    EXPECT_STREQ(vehicle->Name(), "River Barge");
    ASSERT_EQ(vehicle->Contents()->Count(), 1);
    const WeaponUnit* scope = vehicle->Contents()->First()->value;
    EXPECT_EQ(scope->Id(), -338);
    EXPECT_STREQ(scope->Name(), "Night Scope");
    EXPECT_EQ(scope->Strength(), 1);
    EXPECT_EQ(order.FindById(-338), scope);
    EXPECT_EQ(order.FindById(-339), nullptr);
    // Taking the type away sets the strength to 0 but leaves the last name in place.
    vehicle->SetVehicleType(nullptr);
    EXPECT_EQ(vehicle->GetVehicleType(), nullptr);
    EXPECT_STREQ(vehicle->Name(), "River Barge");
    EXPECT_EQ(vehicle->Strength(), 0);

    weapon->SetWeaponType(FindWeaponType("Charge Pack", order.Weapons()));
    EXPECT_STREQ(weapon->Name(), "Charge Pack");
    EXPECT_EQ(weapon->Picture(), 7);
}

TEST(OrderOfBattle, VehicleWithoutIdGivesItsWeaponsNoId)
{
    OrderOfBattle order = FixtureOrder();
    VehicleUnit vehicle(0, nullptr);
    vehicle.SetVehicleType(FindVehicleType("Hill Tractor", order.Vehicles()));
    ASSERT_EQ(vehicle.Contents()->Count(), 2);
    // A vehicle that has no id has -1. Put into the usual sum that would give -(16 * -1 + 2) = 14,
    // a positive number that a real unit could have, so its weapons get -1 as well.
    for (auto* n = vehicle.Contents()->First(); n; n = n->next)
        EXPECT_EQ(n->value->Id(), -1);
}

TEST(OrderOfBattle, CreateItemByLetter)
{
    const struct
    {
        char letter;
        int kind;
        int level;
    } rows[] = {{'D', KindFormation, 0}, {'G', KindFormation, 1}, {'R', KindFormation, 2}, {'B', KindFormation, 3},
                {'C', KindFormation, 4}, {'P', KindFormation, 5}, {'Q', KindFormation, 6}, {'V', KindVehicle, 7},
                {'S', KindTeam, 7},      {'L', KindLeader, 7},    {'W', KindWeapon, 7}};
    // The letter alone decides kind and level: formations run from 0 for D to 6 for Q, and the
    // four unit letters share level 7. A new item has the id -1 until a record is read into it.
    for (const auto& r : rows)
    {
        auto item = CreateItem(3, r.letter, nullptr);
        ASSERT_TRUE(item) << r.letter;
        EXPECT_EQ(item->Kind(), r.kind) << r.letter;
        EXPECT_EQ(item->Level(), r.level) << r.letter;
        EXPECT_EQ(item->Nationality(), 3);
        EXPECT_EQ(item->Id(), -1);
    }
    // Refusals come back as null and not as some default item. Lower case is refused too, and so
    // is the zero character, which is easily mistaken for the end of a list of letters.
    for (char letter : {'X', 's', 'A', '\0', 'Z'})
        EXPECT_EQ(CreateItem(0, letter, nullptr), nullptr) << letter;
}

// These units are built without a type or a parent. Vehicles start with quality and strength 0 and
// an empty list of contents, so code may walk the contents before a type is set.
TEST(OrderOfBattle, InitialUnitValues)
{
    Leader leader(0, nullptr);
    Team team(0, nullptr);
    VehicleUnit vehicle(0, nullptr);
    WeaponUnit weapon(0, nullptr);
    EXPECT_EQ(leader.Quality(), 4);
    EXPECT_EQ(team.Strength(), 1);
    EXPECT_EQ(team.Quality(), 4);
    EXPECT_EQ(vehicle.Quality(), 0);
    EXPECT_EQ(vehicle.Strength(), 0);
    EXPECT_TRUE(vehicle.Contents()->IsEmpty());
    EXPECT_EQ(weapon.Strength(), 1);
}

TEST(OrderOfBattle, CarryingAndUnitClasses)
{
    List<LoadType> noLoads;
    // The last number is 0, so the gun names no loads and the empty load list is enough to read
    // it.
    std::istringstream weaponText("0 6 1 0 0 0 Gun\n");
    List<WeaponType> weapons;
    ReadWeaponTypes(weaponText, noLoads, weapons);
    // Flags: ferry L (0x80), truck 0, boat N (0x8), amphibian N|A (0xC), carrier L (0x80).
    std::istringstream vehicleText("0 1 1 0 0 6 128 0 0 0 Ferry\n0 1 1 0 0 6 0 0 0 0 Truck\n"
                                   "0 1 1 0 0 6 8 0 0 0 Boat\n0 1 1 0 0 6 12 0 0 0 Amphibian\n"
                                   "0 1 1 0 0 6 128 0 0 0 Carrier\n");
    List<VehicleType> vehicles;
    ReadVehicleTypes(vehicleText, weapons, vehicles);
    ASSERT_EQ(vehicles.Count(), 5);

    auto vehicle = [&](const char* type) {
        auto v = std::make_unique<VehicleUnit>(0, nullptr);
        v->SetVehicleType(FindVehicleType(type, vehicles));
        return v;
    };
    auto ferry = vehicle("Ferry"), truck = vehicle("Truck"), boat = vehicle("Boat"),
         amphibian = vehicle("Amphibian"), carrier = vehicle("Carrier");
    // Has no type, and therefore no flags to read, so the comparisons below must cope with a null
    // type.
    VehicleUnit untyped(0, nullptr);
    Team team(0, nullptr);
    Leader leader(0, nullptr);
    WeaponUnit weapon(0, nullptr);

    const struct
    {
        const UnitItem* carrier;
        const UnitItem* cargo;
        bool can;
        // The first match of kinds decides much: men take weapons, weapons take nothing, and a
        // vehicle takes men and weapons. A vehicle inside a vehicle depends on the flags of both:
        // the carrier needs 0x80, and the cargo must not have it and must not have 0x8 unless 0x4
        // is set too.
        const char* row;
    } carry[] = {
        {&team, &weapon, true, "team carries weapon"},
        {&leader, &weapon, true, "leader carries weapon"},
        {&weapon, &team, false, "weapon carries nothing"},
        {&team, &leader, false, "team carries no leader"},
        {&team, truck.get(), false, "team carries no vehicle"},
        {truck.get(), &team, true, "vehicle carries a team"},
        {truck.get(), &weapon, true, "vehicle carries a weapon"},
        {truck.get(), &leader, true, "vehicle carries a leader"},
        {truck.get(), boat.get(), false, "plain vehicle carries no vehicle"},
        {ferry.get(), truck.get(), true, "vehicle carrier takes a truck"},
        {ferry.get(), boat.get(), false, "vehicle carrier refuses a naval vehicle"},
        {ferry.get(), amphibian.get(), true, "vehicle carrier takes an amphibious naval vehicle"},
        {ferry.get(), carrier.get(), false, "vehicle carrier refuses another vehicle carrier"},
        {ferry.get(), &untyped, false, "vehicle without type is still a vehicle"},
    };
    for (const auto& r : carry)
        EXPECT_EQ(CanCarry(*r.carrier, *r.cargo), r.can) << r.row;

    const struct
    {
        const UnitItem* a;
        const UnitItem* b;
        bool same;
        const char* row;
    } classes[] = {
        {ferry.get(), carrier.get(), true, "two vehicle carriers"},
        {truck.get(), boat.get(), true, "two plain vehicles"},
        {ferry.get(), truck.get(), false, "carrier and plain vehicle"},
        {&team, &leader, true, "team and leader"},
        {&leader, &team, true, "leader and team"},
        {&team, &weapon, false, "team and weapon"},
        {&weapon, &weapon, true, "two weapons"},
        {truck.get(), &team, false, "vehicle and team"},
        {&untyped, truck.get(), true, "same kind without both types"},
    };
    for (const auto& r : classes)
        EXPECT_EQ(SameUnitClass(*r.a, *r.b), r.same) << r.row;
}

TEST(OrderOfBattle, QualityLettersAndKindNames)
{
    const struct
    {
        int quality;
        const char* letter;
    } rows[] = {{0, "X"}, {1, "F"}, {2, "E"}, {3, "D"}, {4, "C"},        {5, "B"},
                {6, "A"}, {7, "A+"}, {8, "?"}, {-1, "?"}, {INT_MIN, "?"}, {INT_MAX, "?"}};
    for (const auto& r : rows)
        EXPECT_STREQ(QualityLetter(r.quality), r.letter) << r.quality;

    const struct
    {
        int count;
        int kind;
        const char* name;
    } kinds[] = {{1, 0, "Vehicle"}, {2, 0, "Vehicles"}, {1, 1, "Man"},      {0, 1, "Men"},
                 {1, 2, "Leader"},  {3, 2, "Leaders"},  {1, 3, "Weapon"},   {-1, 3, "Weapons"},
                 {1, -1, "Unknown"}, {2, 4, "Unknown"}, {1, INT_MIN, "Unknown"}};
    for (const auto& k : kinds)
        EXPECT_STREQ(UnitKindCountName(k.count, k.kind), k.name) << k.count << " " << k.kind;
}
