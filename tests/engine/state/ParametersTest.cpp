/*
 * Checks that a parameter block starts from fixed defaults, reads the eight versions of its text
 * file, refuses bad files without side effects and turns strength into losses. Most tests take a
 * fixture file apart into words, swap one value by its block index and feed the joined text to
 * Read. Read and the default constructor also write a capture factor held program-wide, so tests
 * set that factor after constructing a block, and the fixture class restores it afterwards. The
 * loss tests reseed the program's random generator, and one of them follows it with a second
 * generator on the same seed.
 */
#include "Parameters.h"

#include "OrderOfBattle.h"
#include "ParameterFileOrder.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string Fixture(const std::string& name)
{
    // Binary mode keeps the CR LF pairs of a fixture on platforms that would otherwise translate
    // them.
    std::ifstream in(std::string(TORVALE_FIXTURES) + "/parameters/" + name, std::ios::binary);
    // A fixture that cannot be opened records a failure but does not stop the test; the function
    // then returns an empty string.
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits on any white space, so the line layout and CR characters of the file are lost.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

// Writes one word a line, so the word at position i stands on line i + 1. The bounds test relies
// on this when it compares the line the stream reached with a value's place in the file.
std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += word + "\n";
    return text;
}

// The indexed version 8 file with the value of one block index replaced.
std::string WithValue(int index, const std::string& value)
{
    // Words and order run in parallel: the word at position i belongs to block index order[i],
    // which need not be i. An index that does not occur in the order leaves the file unchanged, so
    // a test using one would read the plain fixture.
    std::vector<std::string> words = Words(Fixture("indexed-v8.par"));
    const std::vector<int> order = ParameterFileOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == index)
            words[i] = value;
    return Join(words);
}

// Whether a file of the version holds the value at the index.
bool VersionHolds(int version, int index)
{
    // The comparisons name the last version without the value: version > 6 for CaptureFactor means
    // that version 6 lacks it and version 7 has it. Indexes not listed count as present from
    // version 1 on, so a value that a later version adds needs a case here.
    switch (index)
    {
    case Parameters::CrateredProtection:
    case Parameters::CrateredMoveCost:
        return version > 7;
    case Parameters::SmokeHeight:
    case Parameters::JungleIndirectFire:
        return version > 1;
    case Parameters::TunnelMoveCost:
        return version > 2;
    case Parameters::BreastworkProtection:
        return version > 3;
    case Parameters::Rest:
    case Parameters::Rest + 1:
        return version > 4;
    case Parameters::GasSpread:
    case Parameters::GasClear:
        return version > 5;
    case Parameters::CaptureFactor:
        return version > 6;
    default:
        return true;
    }
}

class ParametersTest : public ::testing::Test
{
protected:
    // The capture factor outlives a test because it belongs to the program and not to a block; 10
    // is also what the default constructor sets.
    void TearDown() override { SetProgramCaptureFactor(10); }
};

}  // namespace

TEST_F(ParametersTest, DefaultsByIndex)
{
    // A value other than 10 beforehand shows that constructing the block resets the program's
    // factor.
    SetProgramCaptureFactor(77);
    const Parameters p;
    EXPECT_EQ(ProgramCaptureFactor(), 10);
    struct Row
    {
        int index, value;
    };
    const Row rows[] = {{0, 8},     {1, 40},   {2, 10},   {3, 24},   {4, 12},   {5, 3},     {6, 3},   {7, 3},
                        {8, 5},     {9, 6},    {10, 60},  {11, 24},  {12, 240}, {13, 12},   {14, 120}, {15, 0},
                        {36, 0},    {37, 1},   {102, 1},  {103, 0},  {162, 0},  {163, 100}, {177, 100}, {178, 4},
                        {179, 0},   {220, 0},  {221, 0},  {222, 20}, {223, 24}, {224, 10},  {225, 2},  {226, 8},
                        {227, 16},  {228, 24}, {229, 32}, {230, 10}, {231, 600}, {232, 30}, {233, 50}, {234, 20},
                        {235, 3},   {236, 3},  {237, 1},  {238, 16}, {239, 0},  {240, 0},   {241, 0},  {242, 0},
                        {243, 10}};
    for (const Row& row : rows)
        EXPECT_EQ(p[row.index], row.value) << row.index;
    // An index just outside either end of the block is answered with 0.
    EXPECT_EQ(p.Value(-1), 0);
    EXPECT_EQ(p.Value(Parameters::ValueCount), 0);
}

TEST_F(ParametersTest, DefaultsFileReadsBackAsTheDefaults)
{
    std::istringstream in(Fixture("defaults-v8-crlf.par"));
    Parameters p;
    // Moves one value away from what the file holds, so a Read that left the block alone would
    // fail the comparison.
    p.SetValue(Parameters::TurnDelta, 9);
    ASSERT_TRUE(p.Read(in));
    EXPECT_EQ(p, Parameters());
}

// Each fixture holds 100 + the block index of every value its version has,
// so one comparison per index catches any slip in the order of the file.
TEST_F(ParametersTest, EveryVersionReadsEachValueIntoItsPlace)
{
    const Parameters defaults;
    for (int version = 1; version <= 8; ++version)
    {
        SCOPED_TRACE(version);
        SetProgramCaptureFactor(55);
        std::istringstream in(Fixture("indexed-v" + std::to_string(version) + ".par"));
        Parameters p;
        // Constructing p has just reset the factor to 10. Without setting it again, the 10
        // expected for versions 1 to 6 would hold even if Read never touched the factor.
        SetProgramCaptureFactor(55);
        ASSERT_TRUE(p.Read(in));
        // The block reports version 8 whichever version was read, so index 0 is checked here and
        // the loop starts at 1.
        EXPECT_EQ(p[Parameters::Version], 8);
        for (int i = 1; i < Parameters::ValueCount; ++i)
        {
            // CaptureFactor has block index 243: a version 7 file gives 100 + 243 = 343, while a
            // version 6 file leaves the default 10.
            int expected = VersionHolds(version, i) ? 100 + i : defaults[i];
            if (i == Parameters::JungleIndirectFire && VersionHolds(version, i))
                expected = 1;
            EXPECT_EQ(p[i], expected) << "index " << i;
        }
        EXPECT_EQ(ProgramCaptureFactor(), version >= 7 ? 343 : 10);
        // Nothing is left behind the version's last value.
        int rest = 0;
        EXPECT_FALSE(in >> rest);
    }
}

TEST_F(ParametersTest, VersionOneStopsAfterTheMovementValues)
{
    std::istringstream in(Fixture("indexed-v1.par"));
    Parameters p;
    ASSERT_TRUE(p.Read(in));
    EXPECT_EQ(p[Parameters::SmokeHeight], 20);
    EXPECT_EQ(p[Parameters::JungleIndirectFire], 1);
    EXPECT_EQ(p[Parameters::CaptureFactor], 10);
    EXPECT_EQ(p[Parameters::VehicleFireFactor], 333);
    EXPECT_EQ(p[Parameters::Version], 8);
}

TEST_F(ParametersTest, LossValuesAndMovementModifiersFollowTheFileOrder)
{
    std::string rest;
    // These 148 fillers stand between the six loss values and the fifteen movement modifiers. The
    // count has to be exact: with one filler fewer, 11 would be taken as the last value before the
    // modifiers and InfantryMoveModifier would read 12.
    for (int i = 0; i < 3 * 22 + 22 + 3 * 20; ++i)
        rest += "0 ";
    rest += "11 12 13 14 15 21 22 23 24 25 31 32 33 34 35\n";
    // Another 58 values complete a version 3 file; Read fails on a file that ends early.
    for (int i = 0; i < 2 + 22 + 20 + 3 + 4 + 4 + 2 + 1; ++i)
        rest += "7 ";
    std::istringstream file("3\n1 2 3 4 5 6 7 8\n91 92 93 94 95 96\n" + rest);
    Parameters p;
    ASSERT_TRUE(p.Read(file));
    // The loss values come as low and high pairs in the order fire, defend, attack.
    EXPECT_EQ(p[Parameters::FireLowLoss], 91);
    EXPECT_EQ(p[Parameters::FireHighLoss], 92);
    EXPECT_EQ(p[Parameters::DefendLowLoss], 93);
    EXPECT_EQ(p[Parameters::DefendHighLoss], 94);
    EXPECT_EQ(p[Parameters::AttackLowLoss], 95);
    EXPECT_EQ(p[Parameters::AttackHighLoss], 96);
    EXPECT_EQ(p[Parameters::InfantryMoveModifier], 11);
    EXPECT_EQ(p[Parameters::WheeledMoveModifier], 21);
    EXPECT_EQ(p[Parameters::WheeledMoveModifier + 4], 25);
    EXPECT_EQ(p[Parameters::TrackedMoveModifier], 31);
    EXPECT_EQ(p[Parameters::TrackedMoveModifier + 4], 35);
}

TEST_F(ParametersTest, JungleIndirectFireIsStoredAsZeroOrOne)
{
    struct Row
    {
        const char* value;
        int stored;
    };
    // Any non-zero number counts as set, negative ones included: -3 is stored as 1.
    const Row rows[] = {{"5", 1}, {"0", 0}, {"-3", 1}, {"1", 1}};
    for (const Row& row : rows)
    {
        std::istringstream in(WithValue(Parameters::JungleIndirectFire, row.value));
        Parameters p;
        ASSERT_TRUE(p.Read(in)) << row.value;
        EXPECT_EQ(p[Parameters::JungleIndirectFire], row.stored) << row.value;
    }
}

// Hand-edited and hostile files: each fails, and the block and the program's
// capture factor stay as they were.
TEST_F(ParametersTest, MalformedFilesFailAndChangeNothing)
{
    const std::string good = Fixture("indexed-v8.par");
    const std::vector<std::string> words = Words(good);
    // Keeps the first count words: cut(1) leaves the version alone, and cut(words.size() - 1)
    // drops just the capture factor at the end.
    auto cut = [&](size_t count) {
        return Join(std::vector<std::string>(words.begin(), words.begin() + static_cast<long>(count)));
    };
    struct Row
    {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"empty file", ""},
        {"blank file", " \n\r\n"},
        {"turn length 0", WithValue(Parameters::TurnDelta, "0")},
        {"turn length negative", WithValue(Parameters::TurnDelta, "-5")},
        {"move immobile factor 0", WithValue(Parameters::MoveImmobileFactor, "0")},
        {"move immobile factor negative", WithValue(Parameters::MoveImmobileFactor, "-600")},
        {"word in place of a number", WithValue(Parameters::TerrainProtection + 3, "Trees")},
        {"negative version", WithValue(Parameters::Version, "-8")},
        {"negative stacking limit", WithValue(Parameters::MaximumStacking, "-40")},
        {"negative terrain elevation", WithValue(Parameters::TerrainElevations + 4, "-10")},
        {"negative terrain cost", WithValue(Parameters::WheeledTerrainCost + 21, "-1")},
        {"hexside cost below -1", WithValue(Parameters::TrackedFeatureCost + 19, "-2")},
        {"most negative hexside cost", WithValue(Parameters::InfantryFeatureCost, "-2147483648")},
        {"negative movement modifier", WithValue(Parameters::TrackedMoveModifier + 4, "-100")},
        {"negative loss value", WithValue(Parameters::DefendHighLoss, "-120")},
        {"negative protection", WithValue(Parameters::FeatureProtection + 19, "-4")},
        {"negative rest", WithValue(Parameters::Rest + 1, "-1")},
        {"most negative capture factor", WithValue(Parameters::CaptureFactor, "-2147483648")},
        {"number too large for an integer", WithValue(Parameters::InfantryAllowance, "99999999999")},
        {"decimal point in a number", WithValue(Parameters::SmokeHeight, "2.5")},
        {"cut after the version", cut(1)},
        {"cut inside the terrain costs", cut(50)},
        {"cut before the capture factor", cut(words.size() - 1)},
        {"version 7 cut before the capture factor", [] {
             std::vector<std::string> v7 = Words(Fixture("indexed-v7.par"));
             v7.pop_back();
             return Join(v7);
         }()},
        {"version 1 cut before its last value", [] {
             std::vector<std::string> v1 = Words(Fixture("indexed-v1.par"));
             v1.pop_back();
             return Join(v1);
         }()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Parameters p;
        // The block and the program's factor get values of the test's own, so a Read that reset
        // them to the defaults before failing would show as a difference.
        p.SetValue(Parameters::TurnDelta, 7);
        p.SetValue(Parameters::CaptureFactor, 31);
        SetProgramCaptureFactor(31);
        const Parameters before = p;
        std::istringstream in(row.text);
        EXPECT_FALSE(p.Read(in));
        EXPECT_EQ(p, before);
        EXPECT_EQ(ProgramCaptureFactor(), 31);
    }
}

// Every value of the file at each end of its bound is read; one past either
// end fails the read with the caption and the bounds, the stream left on the
// value's line, and changes neither the block nor the program's capture factor.
TEST_F(ParametersTest, EveryValueIsReadUpToItsBoundAndRefusedPastIt)
{
    const std::vector<int> order = ParameterFileOrder();
    int checked = 0;
    for (std::size_t position = 0; position < order.size(); ++position)
    {
        const int index = order[position];
        const FieldBound bound = Parameters::Bound(index);
        // Every index has a bound of its own.
        EXPECT_STRNE(bound.field, "value") << index;
        // The steps past the bounds are computed as long long, since they could overflow an int.
        // For TurnDelta, bounded 1 to 1440, the four values are 1, 1440, 0 and 1441: two reads
        // succeed and two fail.
        for (const long long value : {static_cast<long long>(bound.low), static_cast<long long>(bound.high),
                                      bound.low - 1LL, bound.high + 1LL})
        {
            // Past int, a value fails as a malformed number (below).
            if (value < INT_MIN || value > INT_MAX)
                continue;
            SCOPED_TRACE("index " + std::to_string(index) + " value " + std::to_string(value));
            // The version decides which values follow: it stays 8 here.
            if (index == Parameters::Version)
                continue;
            Parameters p;
            p.SetValue(Parameters::TurnDelta, 7);
            SetProgramCaptureFactor(31);
            const Parameters before = p;
            std::istringstream in(WithValue(index, std::to_string(value)));
            std::string error;
            const bool inside = value >= bound.low && value <= bound.high;
            ASSERT_EQ(p.Read(in, &error), inside) << error;
            if (inside)
            {
                // This value is stored as 0 or 1, so it need not equal the number in the file.
                if (index != Parameters::JungleIndirectFire)
                {
                    EXPECT_EQ(p[index], value);
                }
                continue;
            }
            EXPECT_NE(error.find(std::string(bound.field)), std::string::npos) << error;
            EXPECT_NE(error.find(std::to_string(value) + " is not " + std::to_string(bound.low) + " to " +
                                 std::to_string(bound.high)),
                      std::string::npos)
                << error;
            // One value a line: the line is the value's place in the file.
            EXPECT_EQ(OrderOfBattle::LineReached(in), static_cast<int>(position) + 1);
            EXPECT_EQ(p, before);
            EXPECT_EQ(ProgramCaptureFactor(), 31);
            ++checked;
        }
    }
    // Guards against a run in which no refusal was tested because the values past the bounds were
    // all skipped.
    EXPECT_GT(checked, 0);
}

// The values the rules overflowed with, and the bounds the rules rely on.
TEST_F(ParametersTest, ValuesTheRulesCannotComputeWithAreRefused)
{
    struct Row
    {
        int index;
        const char* value;
        const char* error;
    };
    // Captions of array values end in the offset within the array, counted from 0:
    // TerrainProtection + 3 is reported as Terrain Protection Value 3. A word that is not a number
    // gets a general message without caption or bounds.
    const Row rows[] = {
        {Parameters::InfantryProtection, "2147483647", "Infantry Protection 2147483647 is not 0 to 999"},
        {Parameters::TerrainProtection + 3, "2147483647", "Terrain Protection Value 3 2147483647 is not 0 to 999"},
        {Parameters::TurnDelta, "0", "Turn Delta 0 is not 1 to 1440"},
        {Parameters::MoveImmobileFactor, "0", "Move Immobile Factor 0 is not 1 to 99999"},
        {Parameters::ElevationCost, "1000", "Elevation Cost 1000 is not 0 to 999"},
        {Parameters::InfantryMoveModifier + 2, "1001", "Infantry Movement Modifier 2 1001 is not 0 to 1000"},
        {Parameters::CaptureFactor, "1001", "Capture Factor 1001 is not 0 to 1000"},
        {Parameters::InfantryFeatureCost, "-2", "Infantry hexside cost 0 -2 is not -1 to 999"},
        {Parameters::TerrainProtection, "Trees", "a value is missing or malformed"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        std::istringstream in(WithValue(row.index, row.value));
        Parameters p;
        std::string error;
        EXPECT_FALSE(p.Read(in, &error));
        EXPECT_EQ(error, row.error);
    }
    // Every number of the file at the largest integer.
    std::vector<std::string> words = Words(Fixture("indexed-v8.par"));
    // Position 0 keeps the version, so the file is still read as version 8. The message names
    // maximum stacking alone: Read reports one refused value and not a list.
    for (std::size_t i = 1; i < words.size(); ++i)
        words[i] = "2147483647";
    std::istringstream in(Join(words));
    Parameters p;
    std::string error;
    EXPECT_FALSE(p.Read(in, &error));
    EXPECT_EQ(error, "Maximum stacking 2147483647 is not 0 to 99999");
}

TEST_F(ParametersTest, TurnLengthAndImmobileFactorOfOneAreAccepted)
{
    std::vector<std::string> words = Words(WithValue(Parameters::TurnDelta, "1"));
    std::istringstream in(WithValue(Parameters::MoveImmobileFactor, "1"));
    Parameters p;
    ASSERT_TRUE(p.Read(in));
    EXPECT_EQ(p[Parameters::MoveImmobileFactor], 1);
    // The same block is read a second time, and the second file replaces the values of the first.
    std::istringstream in2(Join(words));
    ASSERT_TRUE(p.Read(in2));
    EXPECT_EQ(p[Parameters::TurnDelta], 1);
}

// A hexside cost of -1 closes the side to that kind of mover.
TEST_F(ParametersTest, HexsideCostOfMinusOneIsAccepted)
{
    // The + 0 keeps the first element a plain int like the other two, since a loop over a braced
    // list needs one element type.
    for (const int index : {Parameters::InfantryFeatureCost + 0, Parameters::WheeledFeatureCost + 7,
                            Parameters::TrackedFeatureCost + 19})
    {
        SCOPED_TRACE(index);
        std::istringstream in(WithValue(index, "-1"));
        Parameters p;
        ASSERT_TRUE(p.Read(in));
        EXPECT_EQ(p[index], -1);
    }
}

TEST_F(ParametersTest, ReadOfAnOldVersionResetsTheProgramCaptureFactor)
{
    SetProgramCaptureFactor(44);
    std::istringstream in(Fixture("indexed-v6.par"));
    Parameters p;
    // Set again because constructing p reset it; the 10 below has to come from Read.
    SetProgramCaptureFactor(44);
    ASSERT_TRUE(p.Read(in));
    EXPECT_EQ(ProgramCaptureFactor(), 10);
}

// The loss is x / 10000 * (low + (high - low) * c), and its fraction is rounded up when it exceeds
// d. For x = 5000 and low = high = 3 that is 0.5 * 3 = 1.5, so a d below 0.5 gives 2 and any other
// d gives 1.
TEST_F(ParametersTest, RandomLossUsesTwoDrawsAndRoundsUpByItsFraction)
{
    for (std::uint32_t seed : {1u, 2u, 77u, 12345u, 0xdeadbeefu})
    {
        SCOPED_TRACE(seed);
        // A second generator on the same seed foretells the draws of RandomLoss. Its first draw is
        // thrown away, but it must be taken so that d is the second.
        RandomSC script(seed);
        script.Next();
        const double d = script.Next();
        SeedRandom(seed);
        // 1.5 exactly (low = high): the draw c does not matter, d decides.
        EXPECT_EQ(Parameters::RandomLoss(5000, 3, 3), d < 0.5 ? 2 : 1);
        // Equal seeds afterwards show that both draws were taken, even though the first had no
        // effect on the result.
        EXPECT_EQ(ProgramRandom().Seed(), script.Seed());

        // Between 10 and 20 for x = 10000, low 10, high 20: 10 + 10 c.
        RandomSC script2(seed + 1);
        // The two draws are separate statements because their order matters: c2 has to be the
        // first.
        const double c2 = script2.Next();
        const double d2 = script2.Next();
        SeedRandom(seed + 1);
        // With c2 = 0.25 the value is 12.5, so the loss is 13 when d2 is below 0.5 and 12
        // otherwise.
        const double v = 10 + 10 * c2;
        const int whole = static_cast<int>(v);
        EXPECT_EQ(Parameters::RandomLoss(10000, 10, 20), whole + (v - whole > d2 ? 1 : 0));
    }
}

TEST_F(ParametersTest, RandomLossBounds)
{
    SeedRandom(99);
    for (int i = 0; i < 200; ++i)
    {
        // 100 / 10000 of 6 to 60 is 0.06 to 0.6, so the whole part is 0 and rounding adds at most
        // 1.
        const int loss = Parameters::RandomLoss(100, 6, 60);
        EXPECT_GE(loss, 0);
        EXPECT_LE(loss, 1);
        EXPECT_EQ(Parameters::RandomLoss(0, 6, 60), 0);
        EXPECT_EQ(Parameters::RandomLoss(10000, 250, 250), 250);
    }
    // The result is capped at INT_MAX; converting a number this large straight to int would be
    // undefined.
    EXPECT_EQ(Parameters::RandomLoss(1e300, 6, 60), INT_MAX);
}

TEST_F(ParametersTest, LossFunctionsUseTheirOwnRanges)
{
    Parameters p;
    // Low equals high in each pair and the products are whole, so the draws cannot change the
    // results: 1000 * 100 / 10000 = 10 for fire, five times that for the fivefold form, 30 for
    // attack and 70 for defence. Three different ranges show which pair a function uses.
    p.SetValue(Parameters::FireLowLoss, 100);
    p.SetValue(Parameters::FireHighLoss, 100);
    p.SetValue(Parameters::AttackLowLoss, 300);
    p.SetValue(Parameters::AttackHighLoss, 300);
    p.SetValue(Parameters::DefendLowLoss, 700);
    p.SetValue(Parameters::DefendHighLoss, 700);
    SeedRandom(5);
    EXPECT_EQ(p.FireLoss(1000), 10);
    EXPECT_EQ(p.FireLossFivefold(1000), 50);
    EXPECT_EQ(p.AttackLoss(1000), 30);
    EXPECT_EQ(p.DefendLoss(1000), 70);
}
