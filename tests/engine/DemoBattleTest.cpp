// The bundled demo battle read by the engine: its data files, order of
// battle, parameters and the counters its scenario places, checked against
// what the generator declares for them (data/demo-tools/demo-manifest.txt).

#include "CompoundItem.h"
#include "Counter.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Feeds the demo folder's files through the engine's own readers and compares the resulting
// counts, values and bytes with a manifest of keys and values. FileText supplies the raw text,
// Manifest splits the declared side of each comparison into words or numbers, and DemoOrder builds
// the order of battle that formation and counter checks need. Each test reads its files afresh, so
// tests share nothing but this path and can run in any order. The scenario is not loaded as a
// battle: the last test walks its lines and hands only the counter fields to the engine.
const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

std::string FileText(const std::string& path)
{
    // Binary mode keeps line endings as stored, which the byte-for-byte comparison of the written
    // order of battle relies on.
    std::ifstream in(path, std::ios::binary);
    // An ASSERT cannot be used in a function that returns a value, so an unreadable file is
    // recorded as a failure and the caller goes on with an empty text.
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The manifest: one key a line, followed by its values.
class Manifest
{
public:
    Manifest()
    {
        std::istringstream in(FileText(std::string(TORVALE_SOURCE_DIR) + "/data/demo-tools/demo-manifest.txt"));
        std::string line;
        while (std::getline(in, line))
        {
            // A '#' marks a comment only in the first column; later in a line it is read as an
            // ordinary value.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string key, word;
            words >> key;
            // Values are appended, so a key repeated on a second line extends its list. The entry
            // is created by the first value, so a key standing alone is later reported as missing.
            while (words >> word)
                m_values[key].push_back(word);
        }
    }

    // A missing key records a failure and gives an empty list; callers then either check the size
    // or use at(0), which throws instead of reading past the end.
    std::vector<int> Numbers(const std::string& key) const
    {
        std::vector<int> numbers;
        auto it = m_values.find(key);
        EXPECT_NE(it, m_values.end()) << "the manifest has no " << key;
        if (it != m_values.end())
            for (const std::string& word : it->second)
                numbers.push_back(std::stoi(word));
        return numbers;
    }

    std::vector<std::string> Words(const std::string& key) const
    {
        auto it = m_values.find(key);
        EXPECT_NE(it, m_values.end()) << "the manifest has no " << key;
        return it == m_values.end() ? std::vector<std::string>() : it->second;
    }

private:
    std::map<std::string, std::vector<std::string>> m_values;
};

OrderOfBattle DemoOrder()
{
    // Construction from the folder already brings in the load, weapon and vehicle records; Read
    // then adds the formations and units that refer to them.
    OrderOfBattle order{GameFiles(kDemo)};
    std::istringstream in(FileText(kDemo + "/demo.oob"));
    EXPECT_TRUE(order.Read(in));
    return order;
}

struct TreeCounts
{
    int formations[2] = {0, 0};
    int units[2] = {0, 0};
};

// Walks the tree depth first, counting a formation before its children. A formation holding two
// units and a subformation with one unit adds 2 formations and 3 units.
void Count(const Item& item, TreeCounts& counts)
{
    int side = SideOfNationality(item.Nationality());
    // Guards the two-element arrays below. A failure leaves only this call, so the siblings of the
    // bad item are still counted.
    ASSERT_TRUE(side == 0 || side == 1) << item.Name().c_str();
    if (item.IsUnit())
    {
        ++counts.units[side];
        return;
    }
    ++counts.formations[side];
    for (auto* n = static_cast<const CompoundItem&>(item).Children().First(); n; n = n->next)
        Count(*n->value, counts);
}

std::string Written(const OrderOfBattle& order)
{
    std::ostringstream out;
    EXPECT_TRUE(order.Write(out));
    return out.str();
}

TEST(DemoBattle, DataFilesReadEveryRecordTheyDeclare)
{
    Manifest manifest;
    OrderOfBattle order{GameFiles(kDemo)};
    std::vector<int> declared = manifest.Numbers("data-records");
    // Stops here unless there are exactly three numbers, since they are indexed below in the order
    // loads, weapons, vehicles.
    ASSERT_EQ(declared.size(), 3u);
    EXPECT_EQ(order.Loads().Count(), declared[0]);
    EXPECT_EQ(order.Weapons().Count(), declared[1]);
    EXPECT_EQ(order.Vehicles().Count(), declared[2]);
    // Every vehicle carries copies of real weapons, each with its loads.
    for (auto* v = order.Vehicles().First(); v; v = v->next)
        for (auto* w = v->value.weapons.First(); w; w = w->next)
            EXPECT_NE(FindWeaponType(w->value.name.c_str(), order.Weapons()), nullptr) << w->value.name.c_str();
}

TEST(DemoBattle, DataFilesCoverEveryLossPointClassOfArmour)
{
    OrderOfBattle order{GameFiles(kDemo)};
    Parameters parameters;
    std::istringstream in(FileText(kDemo + "/demo.par"));
    ASSERT_TRUE(parameters.Read(in));
    bool light = false, medium = false, heavy = false;
    for (auto* v = order.Vehicles().First(); v; v = v->next)
    {
        // The three bands meet without a gap: 23 is light, 24 and 47 are medium, 48 is heavy. The
        // 24 must stay equal to the parameter checked at the end.
        light = light || v->value.armor < 24;
        medium = medium || (v->value.armor >= 24 && v->value.armor <= 47);
        heavy = heavy || v->value.armor > 47;
    }
    EXPECT_TRUE(light && medium && heavy);
    EXPECT_EQ(parameters[Parameters::HardVehicleArmorValue], 24);
}

TEST(DemoBattle, OrderOfBattleReadsTheDeclaredFormationsAndUnitsOfBothSides)
{
    Manifest manifest;
    OrderOfBattle order = DemoOrder();
    TreeCounts counts;
    for (auto* n = order.Formations().First(); n; n = n->next)
        Count(*n->value, counts);
    EXPECT_EQ(order.Formations().Count(), manifest.Numbers("top-formations").at(0));
    EXPECT_EQ(std::vector<int>(counts.formations, counts.formations + 2), manifest.Numbers("formations"));
    EXPECT_EQ(std::vector<int>(counts.units, counts.units + 2), manifest.Numbers("units"));
    EXPECT_EQ(order.MaxId() + 1, manifest.Numbers("next-id").at(0));
    std::vector<std::string> sides = manifest.Words("sides");
    ASSERT_EQ(sides.size(), 2u);
    for (int side = 0; side < 2; ++side)
    {
        // The position of a name in the manifest is its side number, so the order of the two words
        // matters.
        int nationality = NationalityFromName(sides[side].c_str());
        EXPECT_EQ(SideOfNationality(nationality), side) << sides[side];
    }
}

TEST(DemoBattle, OrderOfBattleWrittenIsTheCommittedFileAndRereadsToTheSameBytes)
{
    OrderOfBattle order = DemoOrder();
    std::string first = Written(order);
    EXPECT_EQ(first, FileText(kDemo + "/demo.oob"));
    OrderOfBattle again{GameFiles(kDemo)};
    std::istringstream in(first);
    ASSERT_TRUE(again.Read(in));
    EXPECT_EQ(Written(again), first);
}

TEST(DemoBattle, ParametersReadAsTheGeneratorDeclaresThemIndexByIndex)
{
    Manifest manifest;
    std::vector<int> declared = manifest.Numbers("parameters");
    // Must hold before the loop, which indexes the declared values up to ValueCount.
    ASSERT_EQ(declared.size(), static_cast<size_t>(Parameters::ValueCount));
    Parameters parameters;
    std::istringstream in(FileText(kDemo + "/demo.par"));
    ASSERT_TRUE(parameters.Read(in));
    for (int i = 0; i < Parameters::ValueCount; ++i)
        EXPECT_EQ(parameters[i], declared[i]) << "parameter " << i;
    // The parameter file holds exactly the current version's values.
    std::istringstream words(FileText(kDemo + "/demo.par"));
    // Counts whitespace-separated words, which also catches surplus values that a successful Read
    // would not reveal.
    EXPECT_EQ(std::distance(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()),
              Parameters::ValueCount);
}

TEST(DemoBattle, ParametersKeepInfantryPaceWaterBlockedClimbableLevelsAndATurnUnderAnHour)
{
    Parameters p;
    std::istringstream in(FileText(kDemo + "/demo.par"));
    ASSERT_TRUE(p.Read(in));
    // Terrain numbers, used as offsets from the first index of each cost table.
    const int clear = 0, water = 1, impassible = 21, trees = 6;
    // 40 Clear hexes in at most four turns of 24 points.
    EXPECT_EQ(p[Parameters::InfantryAllowance], 24);
    // The division drops leftover points: at cost 2 a turn covers 12 hexes and four turns 48, but
    // at cost 3 only 8 and 32, so the Clear cost may be 1 or 2.
    EXPECT_GE(4 * (p[Parameters::InfantryAllowance] / p[Parameters::InfantryTerrainCost + clear]), 40);
    for (int table : {Parameters::InfantryTerrainCost, Parameters::WheeledTerrainCost, Parameters::TrackedTerrainCost})
    {
        // A cost of 0 stands for terrain that cannot be entered, not for free movement.
        EXPECT_EQ(p[table + water], 0);
        EXPECT_EQ(p[table + impassible], 0);
    }
    // One level of the demo map (10 metres) climbed into woods within one turn.
    EXPECT_LE(p[Parameters::InfantryTerrainCost + trees] + p[Parameters::ElevationCost] * 10 / 10,
              p[Parameters::InfantryAllowance]);
    EXPECT_GE(p[Parameters::TurnDelta], 1);
    EXPECT_LE(p[Parameters::TurnDelta], 59);
}

// The counters of the scenario's placement, list and group records, read
// with the engine's counter reader against the demo order of battle.
TEST(DemoBattle, ScenarioCountersReadAgainstTheOrderOfBattle)
{
    Manifest manifest;
    OrderOfBattle order = DemoOrder();
    std::istringstream scenario(FileText(kDemo + "/demo.scn"));
    std::string line;
    int onMap[2] = {0, 0};
    int inGroups = 0;
    int listed = 0;
    for (int header = 0; header < 10; ++header)
        ASSERT_TRUE(std::getline(scenario, line));
    while (std::getline(scenario, line))
    {
        std::istringstream in(line);
        int record = 0;
        // Tested before the record number is read, because the first number of an indented line
        // belongs to a counter or an entry, not to a record type.
        if (line.rfind("    ", 0) == 0)
        {
            // An indented line of a group: a counter (nine numbers, the last
            // counter of a reinforcement followed by its count of alternative
            // entries) or an alternative entry (three numbers).
            std::istringstream numbers(line);
            // The numbers are counted on a second stream so that the first is still at the line's
            // start when the counter is read from it.
            int count = 0;
            for (long value = 0; numbers >> value;)
                ++count;
            if (count >= 9)
            {
                Counter counter;
                ASSERT_TRUE(counter.Read(in, order, 16)) << line;
                ++inGroups;
            }
            continue;
        }
        if (!(in >> record))
            continue;
        if (record == 1)
        {
            // The hex is read only to step past it. In a line such as "1 4 3 23 16 16 7 100 0 0 0
            // 0" the counter is the nine numbers from 23 on.
            int x = 0, y = 0;
            in >> x >> y;
            Counter counter;
            ASSERT_TRUE(counter.Read(in, order, 16)) << line;
            std::string rest;
            // Extracting a word fails only if nothing but blanks remains, which shows that the
            // counter reader took every field.
            EXPECT_FALSE(in >> rest) << "left over in: " << line;
            ++onMap[SideOfNationality(counter.GetItem()->Nationality())];
        }
        else if (record == 5 || record == 6)
        {
            // These records have no hex, so the counter follows the record number directly. Both
            // kinds share one tally, compared below with the sum of eliminated and exited.
            Counter counter;
            ASSERT_TRUE(counter.Read(in, order, 16)) << line;
            ++listed;
        }
        else if (record == 0)
            break;
    }
    EXPECT_EQ(std::vector<int>(onMap, onMap + 2), manifest.Numbers("counters-on-map"));
    // The manifest lists counters group by group, while the loop keeps one total, so both lists
    // are summed before comparing.
    int declaredInGroups = 0;
    for (int n : manifest.Numbers("reinforcement-counters"))
        declaredInGroups += n;
    for (int n : manifest.Numbers("arrived-group-counters"))
        declaredInGroups += n;
    EXPECT_EQ(inGroups, declaredInGroups);
    EXPECT_EQ(listed, manifest.Numbers("eliminated").at(0) + manifest.Numbers("exited").at(0));
}

} // namespace
