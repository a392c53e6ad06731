// The bundled demo battle read by the engine: its data files, order of
// battle, parameters, map and scenario, checked against what the generator
// declares for them (data/demo-tools/demo-manifest.txt).

#include "CompoundItem.h"
#include "Count.h"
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

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The build has to supply the source folder as a string macro; both the demo files and the
// manifest are found from it.
const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

// Binary mode keeps the line ends as they are on disk, which matters because the result is
// compared byte for byte with written text. A file that cannot be opened is reported but does not
// stop the test: the caller goes on with an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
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
            // The empty test has to come first, since line[0] is looked at only for a line that
            // has a character.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string key, word;
            words >> key;
            // Values are split at white space, so a title of several words is stored as several
            // values. A key that stands on two lines collects the values of both. A key with
            // nothing after it gets no entry at all, and a lookup then reports it as missing.
            while (words >> word)
                m_values[key].push_back(word);
        }
    }

    // A missing key is recorded as a failure and gives an empty vector, so a caller that goes on
    // with at(0) throws instead of reading past the end. A value that does not start with a number
    // makes std::stoi throw as well.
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

    // Returns a copy of the words in the order of the file, or an empty vector after recording a
    // failure when the key is missing.
    std::vector<std::string> Words(const std::string& key) const
    {
        auto it = m_values.find(key);
        EXPECT_NE(it, m_values.end()) << "the manifest has no " << key;
        return it == m_values.end() ? std::vector<std::string>() : it->second;
    }

private:
    std::map<std::string, std::vector<std::string>> m_values;
};

// The data files belong to the construction with the demo folder, and Read then adds the
// formations from the order file. A failed Read is recorded without ending the test, so the caller
// may receive an incomplete order.
OrderOfBattle DemoOrder()
{
    OrderOfBattle order{GameFiles(kDemo)};
    std::istringstream in(FileText(kDemo + "/demo.oob"));
    EXPECT_TRUE(order.Read(in));
    return order;
}

// Both arrays are indexed by side, 0 or 1. The counts add up over several CountTree calls, so
// start a new total with a new object.
struct TreeCounts
{
    int formations[2] = {0, 0};
    int units[2] = {0, 0};
};

void CountTree(const Item& item, TreeCounts& counts)
{
    int side = SideOfNationality(item.Nationality());
    // The side becomes an array index below, so a value other than 0 or 1 must end this call
    // first. ASSERT_TRUE returns from the current call only, which means that the callers carry on
    // with the remaining items. It also requires the function to return void.
    ASSERT_TRUE(side == 0 || side == 1) << item.Name().c_str();
    if (item.IsUnit())
    {
        ++counts.units[side];
        return;
    }
    ++counts.formations[side];
    // The cast relies on the early return above: whatever is not a unit is taken to be a
    // CompoundItem. A formation counts itself before its children, so one that holds two units
    // adds one formation and two units.
    for (auto* n = static_cast<const CompoundItem&>(item).Children().First(); n; n = n->next)
        CountTree(*n->value, counts);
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
    // Stops here on a wrong number of values, because the next lines index 0, 1 and 2 without a
    // check. The order of the values is loads, weapons, vehicles.
    ASSERT_EQ(declared.size(), 3u);
    // Read has not been called on this order, so the counts come from the data files that its
    // construction loads.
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
        // The three bands leave no gap: armour 23 is light, 24 and 47 are medium, 48 is heavy. One
        // vehicle in each band is enough, and the flags stay set once they are true.
        light = light || v->value.armor < 24;
        medium = medium || (v->value.armor >= 24 && v->value.armor <= 47);
        heavy = heavy || v->value.armor > 47;
    }
    EXPECT_TRUE(light && medium && heavy);
    // Ties the literal 24 used in the bands to the parameter file. If that parameter changes, the
    // bands above have to change with it.
    EXPECT_EQ(parameters[Parameters::HardVehicleArmorValue], 24);
}

TEST(DemoBattle, OrderOfBattleReadsTheDeclaredFormationsAndUnitsOfBothSides)
{
    Manifest manifest;
    OrderOfBattle order = DemoOrder();
    TreeCounts counts;
    // The list holds the top formations only, and CountTree walks down from each of them. That is
    // why the number of top formations is checked apart from the totals by side.
    for (auto* n = order.Formations().First(); n; n = n->next)
        CountTree(*n->value, counts);
    EXPECT_EQ(order.Formations().Count(), manifest.Numbers("top-formations").at(0));
    EXPECT_EQ(std::vector<int>(counts.formations, counts.formations + 2), manifest.Numbers("formations"));
    EXPECT_EQ(std::vector<int>(counts.units, counts.units + 2), manifest.Numbers("units"));
    // The manifest holds the next free id, one above the highest in use.
    EXPECT_EQ(order.MaxId() + 1, manifest.Numbers("next-id").at(0));
    std::vector<std::string> sides = manifest.Words("sides");
    ASSERT_EQ(sides.size(), 2u);
    for (int side = 0; side < 2; ++side)
    {
        // The position of a name in the manifest line is its side number, so swapping the two
        // names would fail here although both are known nationalities.
        int nationality = NationalityFromName(sides[side].c_str());
        EXPECT_EQ(SideOfNationality(nationality), side) << sides[side];
    }
}

TEST(DemoBattle, OrderOfBattleWrittenIsTheCommittedFileAndRereadsToTheSameBytes)
{
    OrderOfBattle order = DemoOrder();
    std::string first = Written(order);
    EXPECT_EQ(first, FileText(kDemo + "/demo.oob"));
    // A fresh object reads the written text, so nothing left over from the first read can hide a
    // field that the writer drops. The first comparison checks the writer against the file on
    // disk, this one checks that reading and writing agree with each other.
    OrderOfBattle again{GameFiles(kDemo)};
    std::istringstream in(first);
    ASSERT_TRUE(again.Read(in));
    EXPECT_EQ(Written(again), first);
}

TEST(DemoBattle, ParametersReadAsTheGeneratorDeclaresThemIndexByIndex)
{
    Manifest manifest;
    std::vector<int> declared = manifest.Numbers("parameters");
    // The loop below indexes declared up to ValueCount, so a shorter manifest line has to end the
    // test here.
    ASSERT_EQ(declared.size(), static_cast<size_t>(Parameters::ValueCount));
    Parameters parameters;
    std::istringstream in(FileText(kDemo + "/demo.par"));
    ASSERT_TRUE(parameters.Read(in));
    for (int i = 0; i < Parameters::ValueCount; ++i)
        EXPECT_EQ(parameters[i], declared[i]) << "parameter " << i;
    // The parameter file holds exactly the current version's values.
    std::istringstream words(FileText(kDemo + "/demo.par"));
    // Counts the words of the whole file. The loop above looks at the first ValueCount values, so
    // it would not notice surplus ones at the end.
    EXPECT_EQ(std::distance(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()),
              Parameters::ValueCount);
}

TEST(DemoBattle, ParametersKeepInfantryPaceWaterBlockedClimbableLevelsAndATurnUnderAnHour)
{
    Parameters p;
    std::istringstream in(FileText(kDemo + "/demo.par"));
    ASSERT_TRUE(p.Read(in));
    // Terrain numbers used as offsets: the cost of a terrain lies at the first index of a movement
    // table plus this number.
    const int clear = 0, water = 1, impassible = 21, trees = 6;
    // 40 Clear hexes in at most four turns of 24 points.
    EXPECT_EQ(p[Parameters::InfantryAllowance], 24);
    // The division is a whole-number one, as a hex is either entered or not. Forty hexes in four
    // turns need ten a turn, so the cost can be at most 2: 24 / 2 gives 12 and 48 hexes, while 24
    // / 3 gives 8 and only 32.
    EXPECT_GE(4 * (p[Parameters::InfantryAllowance] / p[Parameters::InfantryTerrainCost + clear]), 40);
    for (int table : {Parameters::InfantryTerrainCost, Parameters::WheeledTerrainCost, Parameters::TrackedTerrainCost})
    {
        // Blocked terrain is written as cost 0, so a 0 in these tables must not be taken for free
        // movement.
        EXPECT_EQ(p[table + water], 0);
        EXPECT_EQ(p[table + impassible], 0);
    }
    // One level of the demo map (10 metres) climbed into woods within one turn.
    EXPECT_LE(p[Parameters::InfantryTerrainCost + trees] + p[Parameters::ElevationCost] * 10 / 10,
              p[Parameters::InfantryAllowance]);
    // The turn has to move the clock on, but by less than one hour, so 1 and 59 are the limits.
    EXPECT_GE(p[Parameters::TurnDelta], 1);
    EXPECT_LE(p[Parameters::TurnDelta], 59);
}

// --- The scenario with its map, order of battle, parameters and data files ---

// The demo folder is the game folder while the object lives.
class DemoFolder
{
public:
    // The game folder is global state. The old value is saved in the initializer list, before the
    // body replaces it, and the destructor puts it back. Objects may be nested as long as they end
    // in the reverse order of their creation. Copying is barred because a copy's destructor would
    // restore the folder a second time, at the wrong moment.
    DemoFolder()
        : m_previous(GameFiles::Game().Root())
    {
        GameFiles::SetGameFolder(kDemo);
    }
    ~DemoFolder() { GameFiles::SetGameFolder(m_previous); }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// On false the reason can be fetched from the engine's ReadError, which the tests print with their
// assertion.
bool ReadScenario(Count& engine, const std::string& text)
{
    std::istringstream in(text);
    return engine.ReadScenarioFile(in, true);
}

std::string WrittenScenario(const Count& engine)
{
    std::ostringstream out;
    EXPECT_TRUE(engine.WriteScenarioFile(out));
    return out.str();
}

// The committed scenario without the designer and description lines that
// the file selection shows behind the scripts (the engine neither reads nor
// writes them).
std::string ScenarioUpToItsScripts()
{
    std::istringstream in(FileText(kDemo + "/demo.scn"));
    std::string text, line;
    // Copies the lines up to the first line that is just 0, the end of the records. The loop
    // consumes that line without copying it, so it is added again afterwards.
    while (std::getline(in, line) && line != "0")
        text += line + "\n";
    text += "0\n";
    int scripts = 0, current = 0;
    std::getline(in, line);
    text += line + "\n";
    // The line after the end mark starts with the number of scripts, and each script line starts
    // with its number of waypoints. Following these counts shows where the scripts end and the
    // extra lines begin. Two scripts with 3 and 1 waypoints, for example, take 1 + 4 + 2 = 7
    // lines.
    std::istringstream(line) >> scripts >> current;
    for (int s = 0; s < scripts; ++s)
    {
        int waypoints = 0;
        std::getline(in, line);
        text += line + "\n";
        std::istringstream(line) >> waypoints;
        // The getline in the condition ends the loop when the file runs out, so the last line is
        // not appended again.
        for (int w = 0; w < waypoints && std::getline(in, line); ++w)
            text += line + "\n";
    }
    return text;
}

// The order of the members matters, as they are initialized from top to bottom: the folder must be
// set before the engine exists and reads. On the way out the engine is destroyed first and the
// folder restored last. A failed read leaves a usable object with read false, so tests assert that
// flag before looking at the engine.
struct ReadDemo
{
    DemoFolder folder;
    Count engine;
    bool read = ReadScenario(engine, FileText(kDemo + "/demo.scn"));
};

// Stops at the first match and gives false for an empty list.
template <class T, class Test>
bool Any(const List<T>& list, Test test)
{
    for (auto* n = list.First(); n; n = n->next)
        if (test(n->value))
            return true;
    return false;
}

// Looks through the stacks of the whole map and stops at the first counter that passes. Counters
// that are eliminated or have left the map are kept in other lists and are not seen here.
template <class Test>
bool AnyCounterOnMap(const Count& engine, Test test)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            if (Any(engine.StackAt(x, y), test))
                return true;
    return false;
}

// Calls the test exactly once for each hex and does not stop early, so a caller can keep a tally
// of its own inside the test.
template <class Test>
int HexesWhere(const Count& engine, Test test)
{
    int n = 0;
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            n += test(x, y) ? 1 : 0;
    return n;
}

TEST(DemoBattle, ScenarioReadsWithItsMapOrderOfBattleParametersAndDataFiles)
{
    ReadDemo demo;
    ASSERT_TRUE(demo.read) << demo.engine.ReadError().c_str();
    EXPECT_STREQ(demo.engine.ReadError().c_str(), "");
    EXPECT_STREQ(demo.engine.MapFileName().c_str(), "demo.map");
    EXPECT_STREQ(demo.engine.OrderFileName().c_str(), "demo.oob");
    EXPECT_STREQ(demo.engine.ParameterFileName().c_str(), "demo.par");
    EXPECT_EQ(demo.engine.Version(), Units::CurrentVersion);

    // Started as a new scenario: the lists of units gone before the battle
    // are dropped, the rule flags are the given ones.
    Count started;
    // The folder set by demo is still in force here, which lets this second engine find the same
    // files. The demo file itself has eliminated and exited counters and rule flags other than 0,
    // so the zeros below show that starting a scenario changes them.
    std::istringstream in(FileText(kDemo + "/demo.scn"));
    ASSERT_TRUE(started.StartScenario(in, 0)) << started.ReadError().c_str();
    EXPECT_EQ(started.Eliminated().Count(), 0);
    EXPECT_EQ(started.Exited().Count(), 0);
    EXPECT_EQ(started.RuleFlags(), 0u);
}

TEST(DemoBattle, ScenarioHoldsWhatItsFilesDeclare)
{
    Manifest manifest;
    ReadDemo demo;
    ASSERT_TRUE(demo.read) << demo.engine.ReadError().c_str();
    const Count& e = demo.engine;

    // The manifest splits the title into words, so it is put together again with one space between
    // them and none in front.
    std::string title;
    for (const std::string& word : manifest.Words("title"))
        title += (title.empty() ? "" : " ") + word;
    EXPECT_EQ(std::string(e.Title().c_str()), title);
    std::vector<int> date = manifest.Numbers("date");
    ASSERT_EQ(date.size(), 5u);
    EXPECT_EQ(std::vector<int>({e.Year(), e.Month(), e.Day(), e.Hour(), e.Minute()}), date);
    EXPECT_EQ(std::vector<int>({e.TurnNumber(), e.LastTurn(), e.ActualLastTurn()}), manifest.Numbers("turn"));
    EXPECT_EQ(std::vector<int>({e.Width(), e.Height()}), manifest.Numbers("map-size"));
    EXPECT_EQ(e.Labels().Count(), manifest.Numbers("map-labels").at(0));

    int onMap[2] = {0, 0};
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            for (auto* n = e.StackAt(x, y).First(); n; n = n->next)
                ++onMap[SideOfNationality(n->value.GetItem()->Nationality()) == 1 ? 1 : 0];
    EXPECT_EQ(std::vector<int>(onMap, onMap + 2), manifest.Numbers("counters-on-map"));

    // The counts are kept by group in list order rather than summed, so two groups that changed
    // places or a counter put in the wrong group would be noticed.
    std::vector<int> groupCounters, alternatives;
    for (auto* r = e.Reinforcements().First(); r; r = r->next)
    {
        groupCounters.push_back(r->value.counters.Count());
        alternatives.push_back(r->value.alternatives.Count());
    }
    EXPECT_EQ(e.Reinforcements().Count(), manifest.Numbers("reinforcements").at(0));
    EXPECT_EQ(groupCounters, manifest.Numbers("reinforcement-counters"));
    EXPECT_EQ(alternatives, manifest.Numbers("alternative-entries"));
    EXPECT_EQ(std::vector<int>({e.ArrivedList(0).Count(), e.ArrivedList(1).Count()}),
              manifest.Numbers("arrived-groups"));
    std::vector<int> arrivedCounters;
    // Side 0 comes before side 1, and the manifest has to list its values in that order.
    for (int side = 0; side < 2; ++side)
        for (auto* g = e.ArrivedList(side).First(); g; g = g->next)
            arrivedCounters.push_back(g->value.counters.Count());
    EXPECT_EQ(arrivedCounters, manifest.Numbers("arrived-group-counters"));

    EXPECT_EQ(e.Releases().Count(), manifest.Numbers("releases").at(0));
    EXPECT_EQ(e.Withdrawals().Count(), manifest.Numbers("withdrawals").at(0));
    EXPECT_EQ(e.Support().Count(), manifest.Numbers("support-entries").at(0));
    EXPECT_EQ(e.Barrages().Count(), manifest.Numbers("barrages").at(0));
    EXPECT_EQ(e.Zones().Count(), manifest.Numbers("zones").at(0));
    EXPECT_EQ(e.Eliminated().Count(), manifest.Numbers("eliminated").at(0));
    EXPECT_EQ(e.Exited().Count(), manifest.Numbers("exited").at(0));

    std::vector<int> types(4, 0);
    // The test does two jobs: it tells whether the hex has an objective, and it tallies the types
    // for the second check. The range check protects the tally; a type outside 0 to 3 would still
    // count as an objective. The tally is complete only after HexesWhere has returned.
    int objectives = HexesWhere(e, [&](int x, int y) {
        int type = e.ObjectiveAt(x, y).type;
        if (type >= 0 && type < 4)
            ++types[static_cast<size_t>(type)];
        return type != Objective::None;
    });
    EXPECT_EQ(objectives, manifest.Numbers("objectives").at(0));
    EXPECT_EQ(types, manifest.Numbers("objective-types"));
    // Counts hexes, not flags: a hex with three flags set adds one.
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return e.HexFlags(x, y) != 0; }),
              manifest.Numbers("hex-flags").at(0));
    // An owner of -1 means that the hex has none, and smoke uses the same mark further down.
    // Testing for 0 would go wrong, since these fields are empty at -1.
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return e.FortificationOwner(x, y) != -1; }),
              manifest.Numbers("fortification-owners").at(0));
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return e.FortificationFacing(x, y).IsSide(); }),
              manifest.Numbers("fortification-facings").at(0));
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return !e.Works(x, y).IsEmpty(); }),
              manifest.Numbers("works").at(0));
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return e.Smoke(x, y) != -1; }), manifest.Numbers("smoke").at(0));
    // The two sides are counted separately and added, so a hex with a value for both sides counts
    // twice.
    EXPECT_EQ(HexesWhere(e, [&](int x, int y) { return e.Spotted(0, x, y) != 0; }) +
                  HexesWhere(e, [&](int x, int y) { return e.Spotted(1, x, y) != 0; }),
              manifest.Numbers("spotted-values").at(0));

    EXPECT_EQ(std::vector<int>({e.ScriptCount(), e.CurrentScriptIndex()}), manifest.Numbers("scripts"));
    std::vector<int> waypoints;
    for (int i = 0; i < e.ScriptCount(); ++i)
        waypoints.push_back(e.Script(i).waypoints.Count());
    EXPECT_EQ(waypoints, manifest.Numbers("script-waypoints"));
    // Asks the engine rather than a Parameters object, which shows that the file named by the
    // scenario has reached the running battle.
    for (int i = 0; i < Parameters::ValueCount; ++i)
        EXPECT_EQ(e.Parameter(i), manifest.Numbers("parameters").at(static_cast<size_t>(i))) << "parameter " << i;
}

TEST(DemoBattle, ScenarioWrittenIsTheCommittedFileAndRereadsToTheSameBytes)
{
    ReadDemo demo;
    ASSERT_TRUE(demo.read) << demo.engine.ReadError().c_str();
    std::string first = WrittenScenario(demo.engine);
    // The engine does not write the designer and description lines, so the committed text is cut
    // to the part that it does write.
    EXPECT_EQ(first, ScenarioUpToItsScripts());
    Count again;
    // This text has no designer and description lines, so the step also shows that the reader
    // manages without them.
    ASSERT_TRUE(ReadScenario(again, first)) << again.ReadError().c_str();
    EXPECT_EQ(WrittenScenario(again), first);
}

// Every record kind the writer writes, and every group of fields in it
// (those a version added among them), holds a value other than its default
// somewhere in the demo, so that the demo stays a full fixture of the file.
TEST(DemoBattle, ScenarioIsAFullFixtureOfEveryRecordKindAndFieldGroup)
{
    ReadDemo demo;
    ASSERT_TRUE(demo.read) << demo.engine.ReadError().c_str();
    const Count& e = demo.engine;
    // A match on the map, among the eliminated or among the exited counters is enough. The rows
    // below are independent of each other, so different counters may supply the different fields.
    auto counters = [&](auto test) {
        return AnyCounterOnMap(e, test) || Any(e.Eliminated(), test) || Any(e.Exited(), test);
    };
    auto objective = [&](auto test) { return HexesWhere(e, [&](int x, int y) { return test(e.ObjectiveAt(x, y)); }) > 0; };
    // Waiting and arrived groups share the fields of ReinforcementGroup, so a value in either
    // place will do.
    auto groups = [&](auto test) {
        return Any(e.Reinforcements(), test) || Any(e.ArrivedList(0), test) || Any(e.ArrivedList(1), test);
    };
    auto tallies = [&](auto value) {
        for (int row = 0; row < LossRowCount; ++row)
            for (int side = 0; side < 2; ++side)
                if (value(row, side) != 0)
                    return true;
        return false;
    };
    struct Row
    {
        const char* what;
        bool present;
    };
    // The whole table is worked out before anything is reported. The loop after it then names each
    // missing feature in one run instead of stopping at the first.
    const Row rows[] = {
        {"header: title", e.Title().c_str()[0] != 0},
        {"header: date and turn", e.Year() != 0 && e.LastTurn() > 1},
        // The battle lasts the turns it shows: the actual last turn is the last turn.
        {"header: actual last turn, the last turn shown", e.ActualLastTurn() > 1 && e.ActualLastTurn() == e.LastTurn()},
        {"header: victory thresholds", e.VictoryThreshold(3) != 0},
        {"header: scored points", e.ScoredPoints() != 0},
        {"header: loss counts and points", tallies([&](int r, int s) { return e.LossCount(r, s) + e.LossPoints(r, s); })},
        {"header: scored loss points", tallies([&](int r, int s) { return e.ScoredLossPoints(r, s); })},
        {"header: rule flags", e.RuleFlags() != 0},
        {"header: visibility and ground", e.Visibility() != 50 && e.Ground() != 0},
        {"header: sound set", e.SoundSet() != 0},
        {"header: smoke allowances", e.SmokeAllowance(0) != 0 && e.SmokeAllowance(1) != 0},
        {"header: special-charge allowance", e.SpecialChargeAllowance() != 0},
        {"header: illumination allowances", e.IlluminationAllowance(0) != 0 || e.IlluminationAllowance(1) != 0},
        {"header: mine allowances", e.MineAllowance(0) != 0 || e.MineAllowance(1) != 0},
        {"header: chemical allowances", e.ChemicalAllowance(0) != 0 || e.ChemicalAllowance(1) != 0},
        {"header: gas masks", e.GasMasks(0) || e.GasMasks(1)},
        {"record 1: counters", AnyCounterOnMap(e, [](const Counter&) { return true; })},
        {"counter: slot apart from facing", counters([](const Counter& c) { return c.Slot() != c.Facing(); })},
        {"counter: strength below the item's", counters([](const Counter& c) { return c.Strength() < c.GetItem()->Strength(); })},
        {"counter: condition", counters([](const Counter& c) { return c.Condition() != 100; })},
        {"counter: spent", counters([](const Counter& c) { return c.Spent() != 0; })},
        {"counter: status", counters([](const Counter& c) { return c.StatusWord() != 0; })},
        {"counter: a weapon's load index", counters([](const Counter& c) { return c.IsWeapon() && c.LoadIndex() != 0; })},
        {"counter: fire range", counters([](const Counter& c) { return c.AIFireRange() != 0; })},
        {"counter: second status word and timer", counters([](const Counter& c) { return c.Status2Word() != 0 && c.Timer() != 0; })},
        {"record 2: objective", objective([](const Objective& o) { return o.type == Objective::Held && o.points != 0; })},
        {"record 2: exit objective", objective([](const Objective& o) { return o.type == Objective::Exit; })},
        {"record 2: capture objective", objective([](const Objective& o) { return o.type == Objective::Capture; })},
        {"record 2: collateral objective", objective([](const Objective& o) { return o.type == Objective::Collateral; })},
        {"record 2: variant", objective([](const Objective& o) { return o.variant; })},
        {"record 2: owners of both sides", objective([](const Objective& o) { return SideOfNationality(o.owner) == 0; }) &&
                                               objective([](const Objective& o) { return SideOfNationality(o.owner) == 1; })},
        {"record 3: spotted values of both sides",
         HexesWhere(e, [&](int x, int y) { return e.Spotted(0, x, y) != 0; }) > 0 &&
             HexesWhere(e, [&](int x, int y) { return e.Spotted(1, x, y) != 0; }) > 0},
        {"record 4: hex flags", HexesWhere(e, [&](int x, int y) { return e.HexFlags(x, y) != 0; }) > 0},
        {"record 4: minefield", HexesWhere(e, [&](int x, int y) { return e.HasHexFlags(x, y, HexApMine | HexTankMine); }) > 0},
        {"record 4: fortifications", HexesWhere(e, [&](int x, int y) { return e.HasHexFlags(x, y, HexTrench) ; }) > 0 &&
                                         HexesWhere(e, [&](int x, int y) { return e.HasHexFlags(x, y, HexBunker | HexPillbox); }) > 0},
        {"record 5: eliminated counter", e.Eliminated().Count() > 0},
        {"record 6: exited counter", e.Exited().Count() > 0},
        {"record 7: dated release", Any(e.Releases(), [](const Release& r) { return !r.triggered && r.chance != 100; })},
        {"record 7: triggered release", Any(e.Releases(), [](const Release& r) { return r.triggered; })},
        {"record 8: arrived group", e.ArrivedList(0).Count() + e.ArrivedList(1).Count() > 0},
        {"record 9: reinforcement", Any(e.Reinforcements(), [](const Reinforcement& r) { return r.chance != 100; })},
        {"record 9: alternative entries", Any(e.Reinforcements(), [](const Reinforcement& r) { return r.alternatives.Count() > 0; })},
        {"group: radius", groups([](const ReinforcementGroup& g) { return g.radius != 0; })},
        {"group: drift", groups([](const ReinforcementGroup& g) { return g.drift != 0; })},
        {"group: flags", groups([](const ReinforcementGroup& g) { return g.flags != 0; })},
        {"record 10: fortification owner", HexesWhere(e, [&](int x, int y) { return e.FortificationOwner(x, y) != -1; }) > 0},
        {"record 11: support", Any(e.Support(), [](const SupportEntry& s) {
             // A single entry has to meet all of these conditions, callState == -1 among them. The
             // second search wants another callState, so the demo needs at least two support
             // entries.
             return s.shots != 1 && s.delayFrom != 0 && s.delayTo != 0 && s.callsLeft != 1 && s.callState == -1;
         }) && Any(e.Support(), [](const SupportEntry& s) { return s.callState != -1; })},
        {"record 13: withdrawal with its chance", Any(e.Withdrawals(), [](const Withdrawal& w) { return w.turn != 1 && w.chance != 100; })},
        {"record 14: smoke", HexesWhere(e, [&](int x, int y) { return e.Smoke(x, y) != -1; }) > 0},
        {"record 15: zone", Any(e.Zones(), [](const Zone& z) { return z.radius != 0; })},
        {"record 16: fortification facing", HexesWhere(e, [&](int x, int y) { return e.FortificationFacing(x, y).IsSide(); }) > 0},
        {"record 17: works", HexesWhere(e, [&](int x, int y) { return !e.Works(x, y).IsEmpty(); }) > 0},
        {"record 18: rolling barrage", Any(e.Barrages(), [](const RollingBarrage& b) {
             // The conditions must hold for one and the same barrage. Spreading them over several
             // would not satisfy the row.
             return b.unit && b.shots != 0 && b.impacts != 0 && !(b.a1 == b.a2) && !(b.start == b.end);
         })},
        {"scripts: several, the current one not the first", e.ScriptCount() > 1 && e.CurrentScriptIndex() != 0},
        {"script: value", e.Script(0).value != 100},
        {"waypoint: flags", [&] {
             // The lambda is called on the spot by the brackets after it, because the table needs
             // a bool. A flagged waypoint in one of the scripts is enough.
             for (int i = 0; i < e.ScriptCount(); ++i)
                 if (Any(e.Script(i).waypoints, [](const Waypoint& w) { return w.flags != 0; }))
                     return true;
             return false;
         }()},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(row.present) << "the demo lacks " << row.what;

    // The written battle holds every record kind of the writer (12 is only read).
    std::istringstream written(WrittenScenario(e));
    // With 19 slots the record numbers 1 to 18 can be used as indices directly, and slot 0 stays
    // unused.
    std::vector<bool> seen(19, false);
    std::string line;
    // Skips the ten header lines, which may begin with numbers too. If the writer's header gets
    // longer or shorter, this count has to follow, or header lines are taken for records or
    // records are lost.
    for (int header = 0; header < 10; ++header)
        std::getline(written, line);
    while (std::getline(written, line) && line != "0")
    {
        int record = -1;
        // A line indented by four spaces belongs to the record above it and may start with a
        // number of its own, so it is passed over. For other lines the first number is the record
        // kind, and the range check keeps it within the vector.
        if (line.rfind("    ", 0) != 0 && (std::istringstream(line) >> record) && record > 0 && record < 19)
            seen[static_cast<size_t>(record)] = true;
    }
    for (int record = 1; record <= 18; ++record)
        EXPECT_TRUE(record == 12 || seen[static_cast<size_t>(record)]) << "no record " << record
                                                                        << " in the written battle";
}

TEST(DemoBattle, MapHoldsTheTerrainAndFeaturesOfTheBattle)
{
    ReadDemo demo;
    ASSERT_TRUE(demo.read) << demo.engine.ReadError().c_str();
    const Count& e = demo.engine;
    auto terrain = [&](int type) { return HexesWhere(e, [&](int x, int y) { return e.Terrain(x, y) == type; }); };
    // Counts the hexes that have the feature on at least one side, not the sides themselves.
    auto feature = [&](int layer) {
        return HexesWhere(e, [&](int x, int y) { return !e.HexsideMask(x, y, layer).IsEmpty(); });
    };
    EXPECT_GT(terrain(TerrainWater), 0) << "river";
    EXPECT_GT(terrain(TerrainShallow), 0) << "ford";
    // Both conditions must meet in the same hex, so a road bridge over other terrain does not
    // count.
    EXPECT_GT(HexesWhere(e, [&](int x, int y) { return e.IsRoadBridge(x, y) && e.Terrain(x, y) == TerrainWater; }), 0)
        << "road bridge";
    EXPECT_GE(terrain(TerrainVillage), 2) << "villages";
    EXPECT_GT(terrain(TerrainTown), 0) << "town block";
    for (int type : {TerrainTrees, TerrainField, TerrainBrush})
        EXPECT_GT(terrain(type), 0) << "terrain " << type;
    EXPECT_GE(HexesWhere(e, [&](int x, int y) { return e.ElevationLevel(x, y) >= 3; }), 1) << "hill of several levels";
    for (int layer : {FeatureCliff, FeatureSecondary, FeaturePrimary, FeatureTrail, FeatureStream, FeatureHedge,
                      FeatureHedgeRow})
        EXPECT_GT(feature(layer), 0) << "hexside feature " << layer;
    // Each two-sided feature stands on both hexes already: mirroring the
    // map changes nothing.
    Map mirrored;
    {
        // Nested inside the folder object of demo: it saves the demo folder and sets it again, so
        // its end leaves the folder as it was.
        DemoFolder folder;
        std::istringstream in(FileText(kDemo + "/demo.map"));
        ASSERT_TRUE(mirrored.Read(in));
    }
    // Mirroring needs the map to be read already. The result is compared with the map held by the
    // engine, so this copy can be changed freely.
    mirrored.MirrorHexsides();
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            EXPECT_TRUE(mirrored.HexAt(x, y) == e.HexAt(x, y)) << "hex (" << x << ", " << y << ")";
}

} // namespace
