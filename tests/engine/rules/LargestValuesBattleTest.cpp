// The demo battle with every unit at the largest strength its readers take:
// every team's men and every weapon's pieces at their order-of-battle bounds,
// every counter on the map at the counter bound. Its phase starts (their
// barrages and the losses they take) run to the battle's end; the sanitizer
// build checks that no computation overflows on the way. The battle it ends
// as is written and read back.

#include "Column.h"
#include "DemoFolder.h"

#include "Counter.h"
#include "GameFiles.h"
#include "Team.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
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

class LargestValuesFolder
{
public:
    LargestValuesFolder()
        : m_previous(GameFiles::Game().Root())
    {
        std::string name = (std::filesystem::temp_directory_path() / "torvale-largest-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            ADD_FAILURE() << "no temporary folder";
        m_root = name;
        std::filesystem::copy(kDemo, m_root, std::filesystem::copy_options::recursive);
        std::string oob = FileText(kDemo + "/demo.oob");
        oob = WithField(oob, "S", 2, Team::kMaxMen);
        oob = WithField(oob, "W", 2, WeaponUnit::kMaxPieces);
        std::ofstream(m_root / "demo.oob", std::ios::binary) << oob;
        scenario = WithField(FileText(kDemo + "/demo.scn"), "1", 6, Counter::kMaxStrength);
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

}  // namespace

TEST(LargestValuesBattle, EveryUnitAtItsLargestStrengthPlaysToTheEndAndReadsBack)
{
    LargestValuesFolder folder;
    DemoSetting setting(0x5eed0001u, 20261217u);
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
    std::ostringstream out;
    ASSERT_TRUE(e.WriteBattleFile(out));
    Column again;
    std::istringstream back(out.str());
    EXPECT_TRUE(again.ReadBattleFile(back)) << again.ReadError().c_str();
}
