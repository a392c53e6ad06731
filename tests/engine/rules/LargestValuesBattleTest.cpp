// The demo battle with every value at the largest its readers take: every
// team's men and every weapon's pieces at their order-of-battle bounds, every
// counter on the map at the counter bound, and the header's turns, victory
// values, losses, visibility and allowances at theirs (the turn at the last,
// so that the battle ends soon). It is played to its end, by its phase
// starts (their barrages and the losses they take) and by the automatic
// opponent on both sides; the sanitizer build checks that no computation
// overflows on the way. The battle it ends as is written and read back.
//
// The same battle is played with every number of the order of battle, the
// data files and the parameter file at the largest its reader takes as well,
// and at the smallest.

#include "AiTurnDriver.h"
#include "Column.h"
#include "Control.h"
#include "PhaseFlow.h"
#include "AiTurnRecordingSink.h"
#include "DemoFolder.h"
#include "ParameterFileOrder.h"

#include "Counter.h"
#include "GameFiles.h"
#include "Item.h"
#include "LoadType.h"
#include "Parameters.h"
#include "VehicleType.h"
#include "WeaponType.h"
#include "Team.h"
#include "Turn.h"
#include "Units.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <filesystem>
#include <limits>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using demo_fixture::DemoSetting;
using demo_fixture::FileText;
using demo_fixture::kDemo;

// Each line of the text, with field `field` (from 0) of the lines whose
// first word is `first` replaced by `value`.
std::string WithField(const std::string& text, const std::string& first, std::size_t field, int value)
{
    std::istringstream in(text);
    std::string out;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.size() > field && w[0] == first && line.find_first_not_of(' ') == line.find(first))
        {
            // Keep the indent and the rest of the line (a name may follow).
            std::size_t at = line.find_first_not_of(' ');
            for (std::size_t i = 0; i < field; ++i)
                at = line.find_first_not_of(' ', line.find(' ', at));
            const std::size_t end = line.find(' ', at);
            line = line.substr(0, at) + std::to_string(value) + (end == std::string::npos ? "" : line.substr(end));
        }
        out += line + '\n';
    }
    return out;
}

// The text with line `number` (from 1) replaced by `line`.
std::string WithLine(const std::string& text, int number, const std::string& line)
{
    std::istringstream in(text);
    std::string out;
    std::string read;
    for (int n = 1; std::getline(in, read); ++n)
        out += (n == number ? line : read) + '\n';
    return out;
}

// Lines 3 to 7 of the demo scenario with every value at its bound: its date,
// side 0 to move in the last turn; the thresholds, side 0 scoring with the
// most scored points; every loss row at its bounds; its first side, rule
// flags and ground with the widest visibility, every allowance at its bound
// and gas masks.
std::string WithLargestHeader(std::string text)
{
    // Built in streams: string concatenation here trips a false warning of
    // the compiler at full optimisation.
    std::ostringstream turn, victory, losses, line7;
    turn << "1953 5 12 5 40 0 " << Turn::kMaxTurn << ' ' << Turn::kMaxTurn << ' ' << Turn::kMaxTurn;
    victory << -Units::MaxThreshold << " 54 60 " << Units::MaxThreshold << " 0 " << Units::MaxPoints;
    for (int row = 0; row < 4; ++row)
        losses << (row ? " " : "") << Units::MaxLossCount << ' ' << Units::MaxPoints << ' ' << Units::MaxPoints;
    line7 << "0 1 " << Map::MaxSize << " 1 1";
    for (int i = 0; i < 9; ++i)
        line7 << ' ' << Units::MaxAllowance;
    line7 << " 1 1";
    text = WithLine(text, 3, turn.str());
    text = WithLine(text, 4, victory.str());
    text = WithLine(text, 5, losses.str());
    text = WithLine(text, 6, losses.str());
    return WithLine(text, 7, line7.str());
}

// The data file with every bounded number of each record at its largest (or
// smallest):
// record lines are those that begin with a number (the name lines of weapon
// and vehicle records are indented names). Flags and counts stay, and so do
// minimum ranges, at whose largest nothing could fire, and the field kept.
std::string WithBoundNumbers(const std::string& text, const std::vector<NumberBound>& bounds, int numbers,
                             bool smallest, const std::string& kept = "")
{
    std::istringstream in(text);
    std::string out;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
        {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (int i = 0; i < numbers; ++i)
            {
                std::string word;
                words >> word;
                w.push_back(word);
            }
            std::string name;
            std::getline(words, name);
            for (const NumberBound& b : bounds)
                if (std::string(b.bound.field) != "weapon count" && std::string(b.bound.field) != "minimum range" &&
                    b.bound.field != kept)
                    w[static_cast<std::size_t>(b.position)] = std::to_string(smallest ? b.bound.low : b.bound.high);
            line.clear();
            for (const std::string& word : w)
                line += word + ' ';
            line.pop_back();
            line += name;
        }
        out += line + '\n';
    }
    return out;
}

// A version 8 parameter file with every value at the largest (or smallest)
// its bound takes.
std::string BoundParameterFile(bool smallest)
{
    // The version line (index 0) is written first.
    std::vector<int> order = ParameterFileOrder();
    order.erase(order.begin());
    std::ostringstream out;
    out << Parameters::CurrentVersion << '\n';
    for (int index : order)
        out << (smallest ? Parameters::Bound(index).low : Parameters::Bound(index).high) << '\n';
    return out.str();
}

class LargestValuesFolder
{
public:
    // What the other files hold: the demo's own order of battle with its
    // teams' men at their largest, or besides, every number of the order of
    // battle, the data files and the parameter file at its largest or at its
    // smallest. A weapon's crew stays as it is: at its largest no team mans
    // its weapons, and nothing fires.
    enum Files
    {
        LargestMen,
        EveryLargest,
        EverySmallest,
    };

    explicit LargestValuesFolder(Files files = LargestMen)
        : m_previous(GameFiles::Game().Root())
    {
        const bool everyFile = files != LargestMen;
        const bool smallest = files == EverySmallest;
        std::string name = (std::filesystem::temp_directory_path() / "torvale-largest-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            ADD_FAILURE() << "no temporary folder";
        m_root = name;
        std::filesystem::copy(kDemo, m_root, std::filesystem::copy_options::recursive);
        std::string oob = FileText(kDemo + "/demo.oob");
        oob = WithField(oob, "S", 2, Team::kMaxMen);
        if (!everyFile)
            oob = WithField(oob, "W", 2, WeaponUnit::kMaxPieces);
        if (everyFile)
        {
            auto bound = [smallest](const FieldBound& b) { return smallest ? b.low : b.high; };
            oob = WithField(oob, "S", 3, bound(ItemBounds::Quality));
            oob = WithField(oob, "S", 4, bound(ItemBounds::Picture));
            oob = WithField(oob, "S", 5, bound(ItemBounds::Armor));
            oob = WithField(oob, "L", 2, bound(ItemBounds::Quality));
            oob = WithField(oob, "L", 3, bound(ItemBounds::Picture));
            oob = WithField(oob, "L", 4, bound(ItemBounds::Armor));
            oob = WithField(oob, "V", 2, bound(ItemBounds::Quality));
            std::ofstream(m_root / "Loads.dat", std::ios::binary)
                << WithBoundNumbers(FileText(kDemo + "/Loads.dat"), LoadType::NumberBounds(), 11, smallest);
            std::ofstream(m_root / "Weapons.dat", std::ios::binary)
                << WithBoundNumbers(FileText(kDemo + "/Weapons.dat"), WeaponType::NumberBounds(), 6, smallest, "crew");
            std::ofstream(m_root / "Vehicles.dat", std::ios::binary)
                << WithBoundNumbers(FileText(kDemo + "/Vehicles.dat"), VehicleType::NumberBounds(), 10, smallest);
            std::ofstream(m_root / "demo.par", std::ios::binary) << BoundParameterFile(smallest);
        }
        std::ofstream(m_root / "demo.oob", std::ios::binary) << oob;
        scenario = WithLargestHeader(WithField(FileText(kDemo + "/demo.scn"), "1", 6, Counter::kMaxStrength));
        GameFiles::SetGameFolder(m_root);
    }
    ~LargestValuesFolder()
    {
        GameFiles::SetGameFolder(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    LargestValuesFolder(const LargestValuesFolder&) = delete;
    LargestValuesFolder& operator=(const LargestValuesFolder&) = delete;

    std::string scenario;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// The battle written and read into again, by the reader of its own kind.
template <typename Battle>
void ExpectReadsBack(const Battle& e, Battle& again)
{
    std::ostringstream out;
    ASSERT_TRUE(e.WriteBattleFile(out));
    std::istringstream back(out.str());
    EXPECT_TRUE(again.ReadBattleFile(back)) << again.ReadError().c_str();
}

// The battle played by its phase starts alone to its end, then written and
// read back.
void PlayPhaseStartsToTheEnd(Column& e)
{
    int phases = 0;
    for (; phases < 200; ++phases)
    {
        List<ArrivalNotice> arrivals;
        List<int> releases, withdrawals;
        List<HexPos> hexes;
        e.BeginPhase(arrivals, releases, withdrawals, hexes);
        if (!e.AdvancePhase())
            break;
    }
    EXPECT_LT(phases, 200);
    Column again;
    ExpectReadsBack(e, again);
}

// The battle played with both sides automatic to its end, then written and
// read back (into again when given); victory, when given, is its result.
void PlayAutomaticToTheEnd(Control& engine, aiturn_test::RecordingSink& sink, Control* again = nullptr,
                           int* victory = nullptr)
{
    PhaseFlow flow(engine, sink);
    AiTurnDriver driver(flow);
    AiTurnDriver::StepResult result = AiTurnDriver::StepResult::Action;
    for (int step = 0; step < 20000 && result != AiTurnDriver::StepResult::BattleOver; ++step)
    {
        result = driver.Step();
        ASSERT_TRUE(result == AiTurnDriver::StepResult::Action || result == AiTurnDriver::StepResult::PhaseEnded ||
                    result == AiTurnDriver::StepResult::BattleOver);
    }
    ASSERT_EQ(result, AiTurnDriver::StepResult::BattleOver);
    if (victory)
        *victory = flow.VictoryResult();
    Control readBack;
    ExpectReadsBack(engine, again ? *again : readBack);
}

}  // namespace

TEST(LargestValuesBattle, EveryUnitAtItsLargestStrengthPlaysToTheEndAndReadsBack)
{
    // The setting first: it makes the demo folder the game folder, which the
    // rewritten folder then replaces.
    DemoSetting setting(0x5eed0001u, 20261217u);
    LargestValuesFolder folder;
    Column e;
    std::istringstream in(folder.scenario);
    ASSERT_TRUE(e.StartScenario(in, 0)) << e.ReadError().c_str();
    // The rewritten files hold the largest values, as read.
    int largest = 0;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n; n = n->next)
                largest = std::max(largest, n->value.Strength());
    EXPECT_EQ(largest, Counter::kMaxStrength);

    ASSERT_NO_FATAL_FAILURE(PlayPhaseStartsToTheEnd(e));
}

TEST(LargestValuesBattle, BothSidesAutomaticPlayItToTheEndAndItReadsBack)
{
    DemoSetting setting(0x5eed0002u, 20261218u);
    LargestValuesFolder folder;
    auto engine = std::make_unique<Control>();
    std::istringstream in(folder.scenario);
    ASSERT_TRUE(engine->StartScenario(in, 0, {1, 1}, {false, false})) << engine->ReadError().c_str();
    EXPECT_EQ(engine->SmokeAllowance(0), Units::MaxAllowance);
    EXPECT_EQ(engine->LossPoints(0, 1), Units::MaxPoints);

    aiturn_test::RecordingSink sink;
    Control again;
    int victory = -1;
    ASSERT_NO_FATAL_FAILURE(PlayAutomaticToTheEnd(*engine, sink, &again, &victory));
    EXPECT_GE(victory, 0);
    EXPECT_LE(victory, 4);
    // The tallies of the side opposite the scorer are its loss points times
    // the last turn: past int, they stop at the largest.
    int counts[10];
    int points[10];
    engine->GetTallies(counts, points);
    EXPECT_EQ(points[1], std::numeric_limits<int>::max());
    EXPECT_EQ(points[0], engine->LossPoints(0, 0));

    // Scored points and losses kept within their bounds read back.
    EXPECT_EQ(again.ScoredPoints(), Units::MaxPoints);
}

// Every number of every file the battle reads at its largest, played by its
// phase starts to the end.
TEST(LargestValuesBattle, EveryFileAtItsLargestValuesPlaysByItsPhaseStartsToTheEnd)
{
    DemoSetting setting(0x5eed0003u, 20261219u);
    LargestValuesFolder folder(LargestValuesFolder::EveryLargest);
    Column e;
    std::istringstream in(folder.scenario);
    ASSERT_TRUE(e.StartScenario(in, 0)) << e.ReadError().c_str();
    // The files read are the rewritten ones.
    EXPECT_EQ(e.Parameter(Parameters::InfantryProtection), Parameters::Bound(Parameters::InfantryProtection).high);
    EXPECT_EQ(e.Order().Vehicles().First()->value.armor, 9999);
    int quality = 0;
    int armor = 0;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            for (const ListNode<Counter>* n = e.StackAt(x, y).First(); n; n = n->next)
            {
                quality = std::max(quality, n->value.GetItem()->Quality());
                armor = std::max(armor, n->value.GetItem()->Armor());
            }
    EXPECT_EQ(quality, ItemBounds::Quality.high);
    EXPECT_EQ(armor, ItemBounds::Armor.high);

    ASSERT_NO_FATAL_FAILURE(PlayPhaseStartsToTheEnd(e));
}

// The same, with the automatic opponent playing both sides.
TEST(LargestValuesBattle, EveryFileAtItsLargestValuesPlaysWithBothSidesAutomatic)
{
    DemoSetting setting(0x5eed0004u, 20261220u);
    LargestValuesFolder folder(LargestValuesFolder::EveryLargest);
    auto engine = std::make_unique<Control>();
    std::istringstream in(folder.scenario);
    ASSERT_TRUE(engine->StartScenario(in, 0, {1, 1}, {false, false})) << engine->ReadError().c_str();
    EXPECT_EQ(engine->Parameter(Parameters::CaptureFactor), Parameters::Bound(Parameters::CaptureFactor).high);

    aiturn_test::RecordingSink sink;
    ASSERT_NO_FATAL_FAILURE(PlayAutomaticToTheEnd(*engine, sink));
    // Its units moved (with every protection at its largest it holds its fire).
    EXPECT_GT(sink.moves, 0);
}

// Every number of every file at its smallest (qualities 0, pictures and
// sounds none, every hexside closed, turns of one minute), played with both
// sides automatic.
TEST(LargestValuesBattle, EveryFileAtItsSmallestValuesPlaysWithBothSidesAutomatic)
{
    DemoSetting setting(0x5eed0005u, 20261221u);
    LargestValuesFolder folder(LargestValuesFolder::EverySmallest);
    auto engine = std::make_unique<Control>();
    std::istringstream in(folder.scenario);
    ASSERT_TRUE(engine->StartScenario(in, 0, {1, 1}, {false, false})) << engine->ReadError().c_str();
    EXPECT_EQ(engine->Parameter(Parameters::TurnDelta), 1);
    EXPECT_EQ(engine->Parameter(Parameters::InfantryFeatureCost), -1);
    EXPECT_EQ(engine->Order().Vehicles().First()->value.picture, -1);

    aiturn_test::RecordingSink sink;
    ASSERT_NO_FATAL_FAILURE(PlayAutomaticToTheEnd(*engine, sink));
}
