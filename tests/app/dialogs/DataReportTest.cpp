// The weapon and parameter data reports: the layout of every table, the
// name column measured in pixels and widened by whole tab stops for a long
// name, every name of the data files standing in its column in the font
// the dialog's edit draws it in, the legends, the entries a zero value
// drops, and the whole reports of the demo battle's data against their
// golden texts.

#include "ParameterDialog.h"
#include "WeaponDialog.h"

#include "app/FrameFixture.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "LoadType.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include "prompt/ScriptedPrompts.h"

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

// Seven pixels a character, with tab stops 160 pixels apart: "    " and a
// name of up to 18 characters stay below the first stop.
int SevenPixels(const std::string& text)
{
    // Counts bytes and ignores tabs, so every width can be worked out by hand: "    Truck" is 9
    // characters and 63 pixels, 22 characters give 154 and stay below a stop at 160, 23 give 161
    // and pass it.
    return static_cast<int>(text.size()) * 7;
}
// Goes into BuildReport together with SevenPixels. The expected tabs below and the weapon golden
// text rest on this pair, so a change to either one moves them.
constexpr int kStop = 160;

// Splits only at "\r\n"; a bare "\n" stays inside its line. A closing line end adds no empty line,
// and a tail without one is marked so that it can't equal an expected line: "a\r\n\r\nb" gives
// "a", "" and "b<no line end>".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
        {
            // At the end of the text start equals the size when the last line was closed, or when
            // the text is empty; then there is no tail to report.
            if (start < text.size())
                lines.push_back(text.substr(start) + "<no line end>");
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// The golden text of a report; with TORVALE_WRITE_GOLDEN set in the
// environment the report is written as the new golden text instead (the
// test then fails, so that a rewrite is never taken for a pass).
std::string Golden(const std::string& name, const std::string& actual)
{
    const std::filesystem::path path = std::filesystem::path(TORVALE_FIXTURES) / "reports" / name;
    // Only the presence of the variable counts, not its value: setting it to 0 rewrites the golden
    // texts too.
    if (std::getenv("TORVALE_WRITE_GOLDEN"))
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read back below. Binary mode keeps each "\r\n" as it was built.
        std::ofstream(path, std::ios::binary) << actual;
        ADD_FAILURE() << "golden text written: " << path;
    }
    // Binary again, so that the line ends compare byte for byte. A file that can't be opened
    // yields an empty string, which fails the comparison with a report that has text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data set small enough to write its whole report out by hand: two loads, two weapons and a
// vehicle carrying both weapons. Its values cover five reliability grades, a name below and one
// past the first tab stop, and a weapon with neither flags nor loads.
struct SmallData
{
    SmallData()
    {
        LoadType he;
        he.name = "HE";
        he.lethality = 12;
        he.penetration = 3;
        he.effectiveRange = 40;
        he.minimumRange = 2;
        he.explosionRadius = 1;
        he.explosionLength = 0;
        he.reliability = 5;
        // The first two flags show up as the letters "IS" in the expected row; the third has no
        // letter there, which checks that it is dropped.
        he.flags = LoadType::IndirectFire | LoadType::Smoke | LoadType::OwnWeaponSound;
        loads.Append(he);
        // The minimum range and both explosion values are left at their defaults; the expected row
        // has 0 for them, so the test also relies on LoadType starting them at zero.
        LoadType ap;
        ap.name = "AP";
        ap.lethality = 4;
        ap.penetration = 90;
        ap.effectiveRange = 10;
        ap.reliability = 7;
        ap.flags = LoadType::VehicleTargetsOnly;
        loads.Append(ap);

        WeaponType mortar;
        mortar.name = "Mortar";
        mortar.assault = 2;
        mortar.reliability = 6;
        mortar.crew = 3;
        mortar.flags = WeaponType::IndirectFire | WeaponType::Heavy;
        // The order of appending is the order of the Loads column: "HE, AP".
        mortar.loads.Append(he);
        mortar.loads.Append(ap);
        weapons.Append(mortar);
        WeaponType knife;
        // With the four blanks this is 28 characters or 196 pixels: past the first stop at 160, so
        // one tab follows, but short of the second at 320, so the column keeps its two stops.
        knife.name = "A Very Long Bayonet Name";
        knife.assault = 1;
        knife.reliability = 0;
        knife.crew = 0;
        weapons.Append(knife);

        VehicleType truck;
        truck.name = "Truck";
        truck.armor = 0;
        truck.crew = 1;
        truck.speed = 30;
        truck.capacity = 12;
        truck.stacking = 2;
        truck.reliability = 4;
        truck.flags = VehicleType::CanTowArtillery;
        truck.weapons.Append(mortar);
        truck.weapons.Append(knife);
        vehicles.Append(truck);
    }
    List<LoadType> loads;
    List<WeaponType> weapons;
    List<VehicleType> vehicles;
};

} // namespace

// Builds one report from SmallData and compares it line by line with a hand-written copy. The load
// names are narrow and get a column of one stop, while the weapon and vehicle tables start with
// two, hence the double tab after their "Name". The reliability numbers come out as letters: 0 as
// G, 4 as C, 5 as B, 6 as A and 7 as X.
TEST(WeaponReportTest, EveryTableHasItsHeaderItsRowsAndItsLegend)
{
    const SmallData data;
    const std::vector<std::string> lines =
        Lines(WeaponDialog::BuildReport(data.loads, data.weapons, data.vehicles, SevenPixels, kStop));
    const std::vector<std::string> expected = {
        "Load Data",
        "    Name\tLethality\tPenetration\tEff Range\tMin Range\tExp Radius\tExp Length\tReliability\tFlags",
        // The optional letters (the own weapon sound) are left out.
        "    HE\t    12\t    3\t    40\t    2\t    1\t    0\t    B\t    IS",
        "    AP\t    4\t    90\t    10\t    0\t    0\t    0\t    X\t    V",
        "Flags: I=Indirect Fire, L=Illumination, S=Smoke, G=Ground Targets Only, V=Vehicle Targets Only, "
        "C=Increased Against Vehicles, D=Demolition, E=Clearing,",
        "        T=Light, R=Infrared, M=Mine, K=Chemical, N=Stun, Z=Demoralize, B=Beam",
        "",
        "Weapon Data",
        "    Name\t\tAssault\tReliability\tCrew\tFlags\tLoads",
        // A narrow name takes two tabs; the heavy flag is optional and left out.
        "    Mortar\t\t    2\t    A\t    3\t    I\tHE, AP",
        // A wide name takes one; a weapon without loads ends with the tab after its flags.
        "    A Very Long Bayonet Name\t    1\t    G\t    0\t    \t",
        "Flags: I=Indirect Fire, S=Sniper, V=On Vehicle, T=Towed Gun, F=Fixed Gun, U=Single Use, R=Radio, "
        "L=In-Line, A=Air Targets Only, G=Guided Missile,",
        "        D=Ladder, P=Rope, C=Detection, X=Suicide, M=Motivator, K=Skis, E=Remote Control, B=Gas "
        "Mask, "
        "J=Has Timer",
        "",
        "Vehicle Data",
        "    Name\t\tArmor\tCrew\tSpeed\tCapacity\tStacking\tReliability\tFlags\tWeapons",
        "    Truck\t\t    0\t    1\t    30\t    12\t    2\t    C\t    C\tMortar, A Very Long Bayonet Name",
        "Flags: T=Tracked, O=Horse, G=Glider, P=Parachute, H=Helicopter, A=Amphibious, D=Diving, N=Naval, "
        "R=Aircraft, C=Can Tow/Carry Artillery, V=Hovercraft, L=Can Carry Vehicles, B=Has Blade",
        "        I= Bridge, S=Sled, F=Direct Fire, E=Remote Control, K=Train, M=Can Smoke",
    };
    // Has to stop the test on a mismatch, since the loop indexes both vectors with the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

// Feeds BuildReport a measurer that gives the one weapon row a chosen width, and checks the tabs
// after the name and after the heading for widths on both sides of each stop.
TEST(WeaponReportTest, TheNameColumnIsMeasuredWithTheFourBlanks)
{
    // With stops 160 pixels apart, 159 pixels take a second tab, 160 do
    // not; a name that reaches the second stop widens the name column of
    // its table by a stop, header and all.
    struct Case
    {
        int width;
        const char* tabs;
        const char* header;
    };
    // The expected tabs are the column's stops less the whole stops the name has passed. 159
    // passes none of two, so two tabs; 160 and 319 pass one, so one tab. 320 passes two, which
    // would leave none, so the column grows to three stops: one tab for the name, three for the
    // heading.
    for (const Case& c : {Case{159, "\t\t", "\t\t"}, Case{160, "\t", "\t\t"}, Case{10, "\t\t", "\t\t"},
                          Case{319, "\t", "\t\t"}, Case{320, "\t", "\t\t\t"}, Case{400, "\t", "\t\t\t"}})
    {
        SCOPED_TRACE(c.width);
        List<WeaponType> weapons;
        WeaponType w;
        w.name = "Rifle";
        weapons.Append(w);
        std::vector<std::string> measured;
        // The empty load and vehicle lists leave this weapon as the only row, so no other name can
        // influence the column.
        const std::string text = WeaponDialog::BuildReport(List<LoadType>(), weapons, List<VehicleType>(),
                                                           [&](const std::string& s)
                                                           {
                                                               measured.push_back(s);
                                                               // Only the row's own text gets the width under test;
                                                               // anything else that is measured falls back to seven
                                                               // pixels a character.
                                                               return s == "    Rifle" ? c.width : SevenPixels(s);
                                                           },
                                                           kStop);
        // The leading line end pins the match to the start of a line, and the "    0" behind the
        // tabs rules out an extra tab, which a search for the name and tabs alone would let
        // through.
        EXPECT_NE(text.find(std::string("\r\n    Rifle") + c.tabs + "    0\t"), std::string::npos);
        EXPECT_NE(text.find(std::string("Weapon Data\r\n    Name") + c.header + "Assault\t"), std::string::npos);
        // The blanks are drawn before the name, so they have to be part of the measured text:
        // "Rifle" alone would come out 28 pixels too narrow and could miss a stop it really
        // passes.
        EXPECT_NE(std::find(measured.begin(), measured.end(), "    Rifle"), measured.end());
        EXPECT_EQ(std::find(measured.begin(), measured.end(), "Rifle"), measured.end());
    }
}

// The load table's name column starts at one stop, unlike that of the weapon table, and grows to
// two as soon as one name needs it. The short "Shot" then takes a second tab in the wide table,
// though its own width is the same 56 pixels in both.
TEST(WeaponReportTest, ALoadNamePastTheFirstStopWidensTheLoadNameColumn)
{
    LoadType shot;
    shot.name = "Shot";
    LoadType smoke;
    smoke.name = "Mortar Bomb 60 Smoke";
    // The header and the first two rows of the load table of these loads.
    auto table = [](std::initializer_list<LoadType> list)
    {
        List<LoadType> loads;
        for (const LoadType& load : list)
            loads.Append(load);
        std::vector<std::string> lines =
            Lines(WeaponDialog::BuildReport(loads, List<WeaponType>(), List<VehicleType>(), SevenPixels, kStop));
        // Keeps the title, the header and two lines after it; the title is then dropped, so index
        // 0 is the header and 1 the first load. With a single load the last line kept is already
        // the legend, which is why narrow[2] isn't looked at.
        lines.resize(4);
        return std::vector<std::string>(lines.begin() + 1, lines.end());
    };
    // 24 characters of seven pixels reach past the first stop.
    const std::vector<std::string> wide = table({shot, smoke});
    // rfind with position 0 can match only at the very start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(wide[0].rfind("    Name\t\tLethality\t", 0), 0u);
    EXPECT_EQ(wide[1].rfind("    Shot\t\t    0\t", 0), 0u);
    EXPECT_EQ(wide[2].rfind("    Mortar Bomb 60 Smoke\t    0\t", 0), 0u);
    // Names that all end before the first stop keep a column of one stop.
    const std::vector<std::string> narrow = table({shot});
    EXPECT_EQ(narrow[0].rfind("    Name\tLethality\t", 0), 0u);
    EXPECT_EQ(narrow[1].rfind("    Shot\t    0\t", 0), 0u);
}

// The larger template is taken from a width of 1024 on; 1023 and 1024 pin both sides of that
// limit.
TEST(WeaponReportTest, TheLayoutFollowsTheScreenWidth)
{
    EXPECT_STREQ(WeaponDialog::TemplateFor(1023), "WeaponDataDialog");
    EXPECT_STREQ(WeaponDialog::TemplateFor(1024), "BigWeaponDataDialog");
    EXPECT_STREQ(WeaponDialog::TemplateFor(800), "WeaponDataDialog");
    EXPECT_STREQ(WeaponDialog::TemplateFor(1600), "BigWeaponDataDialog");
}

TEST(WeaponReportTest, TheDemoDataGivesItsGoldenReport)
{
    const OrderOfBattle order(GameFiles(std::filesystem::path(TORVALE_BINARY_DIR) / "game"));
    // Without this a data directory that gave no weapons would go on to be compared, or even be
    // written as the new golden text.
    ASSERT_FALSE(order.Weapons().IsEmpty());
    // The fixed measurer keeps the golden text independent of the fonts on the machine that runs
    // the test.
    const std::string text =
        WeaponDialog::BuildReport(order.Loads(), order.Weapons(), order.Vehicles(), SevenPixels, kStop);
    EXPECT_EQ(text, Golden("demo-weapons.txt", text));
}

TEST(ParameterReportTest, TheDefaultBlockGivesItsGoldenReport)
{
    // Nothing is set on the block, so a changed default value in Parameters shows up here as a
    // difference from the golden text.
    const Parameters defaults;
    const std::string text = ParameterDialog::BuildReport(defaults);
    EXPECT_EQ(text, Golden("default-parameters.txt", text));
}

TEST(ParameterReportTest, TheDemoBlockGivesItsGoldenReport)
{
    std::ifstream in(std::filesystem::path(TORVALE_BINARY_DIR) / "game" / "demo.par", std::ios::binary);
    Parameters demo;
    // A failed read ends the test here, before a block that wasn't fully read could be compared or
    // written as the golden text.
    ASSERT_TRUE(demo.Read(in));
    const std::string text = ParameterDialog::BuildReport(demo);
    EXPECT_EQ(text, Golden("demo-parameters.txt", text));
}

// Builds the report twice from one block, first with both flying values at zero and then set. The
// neighbours get values of their own, so that the text on either side of a dropped entry can be
// checked exactly.
TEST(ParameterReportTest, ZeroFlyingValuesDropTheirEntries)
{
    Parameters p;
    p.SetValue(Parameters::FlyingHeight, 0);
    p.SetValue(Parameters::FlyingMoveCost, 0);
    p.SetValue(Parameters::SmokeHeight, 30);
    p.SetValue(Parameters::FromGroundCost, 4);
    p.SetValue(Parameters::NavalMoveCost, 6);
    std::string text = ParameterDialog::BuildReport(p);
    EXPECT_EQ(text.find("Flying Height"), std::string::npos);
    EXPECT_EQ(text.find("Flying Move Cost"), std::string::npos);
    // The line end straight after "meters" shows that the dropped entry leaves no tab behind.
    EXPECT_NE(text.find("    Smoke Height: 30 meters\r\n"), std::string::npos);
    // With the flying cost dropped, the naval cost moves up next to the ground cost, with a single
    // tab between them and no empty place.
    EXPECT_NE(text.find("    From Ground Cost: 4 MP\t    Naval Move Cost: 6 MP\t"), std::string::npos);

    p.SetValue(Parameters::FlyingHeight, 250);
    p.SetValue(Parameters::FlyingMoveCost, 3);
    text = ParameterDialog::BuildReport(p);
    EXPECT_NE(text.find("    Smoke Height: 30 meters\t    Flying Height: 250 meters\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("    From Ground Cost: 4 MP\t    Flying Move Cost: 3 MP\t    Naval Move Cost: 6 MP\t"),
        std::string::npos);
}

// Gives each infantry cost a number that names its own index, 100 + t for terrain and 200 + f for
// hexside features, so that a wrong order, a skipped entry or a misplaced line break shows in the
// numbers.
TEST(ParameterReportTest, TablesBreakEveryFourEntriesAndFeaturesStartOnANewLine)
{
    Parameters p;
    // The costs of a table are addressed as its first parameter plus an index, so this relies on
    // the terrain costs following one another in the order of the terrain types.
    for (int t = 0; t < TerrainTypeCount; ++t)
        p.SetValue(Parameters::InfantryTerrainCost + t, 100 + t);
    for (int f = 0; f < HexsideFeatureCount; ++f)
        p.SetValue(Parameters::InfantryFeatureCost + f, 200 + f);
    p.SetValue(Parameters::JungleIndirectFire, 1);
    const std::string text = ParameterDialog::BuildReport(p);
    // The text is cut at this heading so that the line numbers below count from it, whatever the
    // report prints before it.
    const std::size_t start = text.find("Movement Cost: Infantry");
    ASSERT_NE(start, std::string::npos);
    const std::vector<std::string> lines = Lines(text.substr(start));
    // The heading, six terrain lines (4 + 4 + 4 + 4 + 4 + 2), the empty line
    // the feature count's start at 0 leaves, five feature lines (18 named
    // features), then the empty line between the tables.
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Movement Cost: Infantry");
    EXPECT_EQ(lines[1], std::string("    ") + TerrainLongName(0).c_str() + ": 100 MP\t    " +
                            TerrainLongName(1).c_str() + ": 101 MP\t    " + TerrainLongName(2).c_str() +
                            ": 102 MP\t    " + TerrainLongName(3).c_str() + ": 103 MP");
    EXPECT_EQ(lines[6], std::string("    ") + TerrainLongName(20).c_str() + ": 120 MP\t    " +
                            TerrainLongName(21).c_str() + ": 121 MP");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8].rfind(std::string("    ") + HexsideFeatureName(0).c_str() + ": 200 MP\t", 0), 0u);
    // Features 9 and 10 have no name and are skipped.
    EXPECT_EQ(text.find(": 209 MP"), std::string::npos);
    // The search covers the whole report, not just this table, so it relies on no other entry
    // showing 209 or 210 MP.
    EXPECT_EQ(text.find(": 210 MP"), std::string::npos);
    EXPECT_NE(text.find(std::string("    ") + HexsideFeatureName(11).c_str() + ": 211 MP"),
              std::string::npos);
    // The breaks count printed entries, not feature numbers. With 9 and 10 skipped the lines hold
    // 0-3, 4-7, then 8 and 11-13, then 14-17, which leaves 18 and 19 for the fifth. Breaking by
    // feature number would put 16 to 19 there.
    EXPECT_EQ(lines[12], std::string("    ") + HexsideFeatureName(18).c_str() + ": 218 MP\t    " +
                             HexsideFeatureName(19).c_str() + ": 219 MP");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "Movement Cost: Wheeled Vehicles");
    EXPECT_NE(text.find("    Jungle Indirect Fire: Yes\r\n\r\n"), std::string::npos);
}

// --- The dialogs -----------------------------------------------------------------------------

class DataReportDialogTest : public FrameFixture
{
};

// Opens the dialog at a width on each side of the template limit and copies what its edit holds,
// to compare after it has closed with the text the dialog itself keeps.
TEST_F(DataReportDialogTest, TheWeaponDialogShowsTheReportInItsReadOnlyEdit)
{
    const SmallData data;
    OrderOfBattle order(GameFiles(std::filesystem::path(TORVALE_BINARY_DIR) / "game"));
    for (int width : {1023, 1024})
    {
        SCOPED_TRACE(width);
        WeaponDialog dialog(nullptr, order, width);
        // Set before doModal, because the script reads the finished text while the dialog is open.
        dialog.SetTextWidth(SevenPixels);
        // These live outside the script because the dialog and its edit can be read only while
        // doModal runs; the lambda fills them by reference.
        std::string shown;
        bool readOnly = false;
        int tabStop = 0;
        std::string caption;
        // The expectation has to be in place before doModal: the script runs inside that call,
        // reads the controls and then presses OK, which gives the IDOK checked below.
        prompts->expectDialog(WeaponDialog::TemplateFor(width),
                              platform::DialogScript()
                                  .run(
                                      [&](platform::Dialog& d)
                                      {
                                          platform::Edit edit(d, WeaponDialog::kEdit);
                                          shown = edit.text();
                                          readOnly = edit.isReadOnly();
                                          tabStop = edit.tabStopPixels();
                                          caption = d.caption();
                                      })
                                  .ok());
        EXPECT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(caption, "Weapon Data Dialog");
        EXPECT_TRUE(readOnly);
        // kTabStop is in dialog units, which depend on the dialog font, so it is converted to
        // pixels through a rectangle of that width; the height of 8 has no part in the result.
        EXPECT_EQ(tabStop, platform::dialogUnitsToPixels({0, 0, WeaponDialog::kTabStop, 8}).width());
        EXPECT_FALSE(dialog.Text().empty());
        // The edit keeps the line ends as line ends.
        std::string expected = dialog.Text();
        std::string plain;
        // Drops a '\r' only when a '\n' follows, so "a\r\nb" becomes "a\nb" and a lone '\r' would
        // stay and show as a difference. The bounds check comes first so that the last character
        // has no successor looked up.
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!(expected[i] == '\r' && i + 1 < expected.size() && expected[i + 1] == '\n'))
                plain += expected[i];
        EXPECT_EQ(shown, plain);
    }
}

namespace
{

// A text of a report line between tabs, from where the edit draws its
// first letter to where it draws its end.
struct Field
{
    std::string text;
    int start = 0;
    int end = 0;
};

// The texts of line n of the edit between its tabs, where the edit draws
// them.
std::vector<Field> Fields(const platform::Edit& edit, int n, const std::string& line)
{
    std::vector<Field> fields;
    std::size_t from = 0;
    for (;;)
    {
        // Without a further tab find gives npos, and min turns that into the line's end, so the
        // last text is handled like the others.
        const std::size_t tab = std::min(line.find('\t', from), line.size());
        // Two tabs in a row, or a tab at the end of the line, give no field. "    Mortar\t\t    2"
        // is therefore two fields, and the fields of a row count its columns whether the name took
        // one tab or two.
        if (tab > from)
            fields.push_back({line.substr(from, tab - from), edit.characterX(n, static_cast<int>(from)),
                              edit.characterX(n, static_cast<int>(tab))});
        if (tab == line.size())
            return fields;
        from = tab + 1;
    }
}

} // namespace

// Checks the finished layout rather than the tab characters: the positions at which the edit draws
// each text are compared with those of the table's heading. No measurer is set here, so the
// dialog's own measuring is what is being tested.
TEST_F(DataReportDialogTest, EveryNameOfTheDataFilesStandsInItsColumnInTheFontTheEditDrawsIn)
{
    const OrderOfBattle order(GameFiles(std::filesystem::path(TORVALE_BINARY_DIR) / "game"));
    struct Table
    {
        const char* title;
        // The last column lists a weapon's loads or a vehicle's weapons
        // and is empty for one without.
        bool listLast;
        std::vector<std::string> names;
    };
    std::vector<Table> tables = {{"Load Data", false, {}}, {"Weapon Data", true, {}}, {"Vehicle Data", true, {}}};
    // The names are collected in list order, because row i of a table is compared with name i;
    // names that occur twice are therefore no problem.
    for (const ListNode<LoadType>* n = order.Loads().First(); n; n = n->next)
        tables[0].names.push_back(n->value.name.c_str());
    for (const ListNode<WeaponType>* n = order.Weapons().First(); n; n = n->next)
        tables[1].names.push_back(n->value.name.c_str());
    for (const ListNode<VehicleType>* n = order.Vehicles().First(); n; n = n->next)
        tables[2].names.push_back(n->value.name.c_str());
    for (const Table& table : tables)
        ASSERT_FALSE(table.names.empty()) << table.title;

    for (int screen : {1023, 1024})
    {
        SCOPED_TRACE(screen);
        WeaponDialog dialog(nullptr, order, screen);
        // Counts the rows that were reached. An ASSERT inside the lambda leaves only the lambda,
        // and the total is compared with the number of names once the dialog has closed.
        int rows = 0;
        auto check = [&](platform::Dialog& d)
        {
            const platform::Edit edit(d, WeaponDialog::kEdit);
            ASSERT_GT(edit.tabStopPixels(), 0);
            std::vector<std::string> lines;
            // The edit hands its text back with plain "\n" line ends, so getline leaves no '\r' on
            // the lines. An index into lines is also used as the edit's line number.
            std::istringstream in(edit.text());
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            for (const Table& table : tables)
            {
                const auto title = std::find(lines.cbegin(), lines.cend(), table.title);
                ASSERT_NE(title, lines.cend()) << table.title;
                ASSERT_LT(title + 1, lines.cend()) << table.title;
                // Returns a value, so it can't use ASSERT, which needs a void function; a text
                // without a usable position is reported and the fields are returned all the same.
                const auto at = [&](std::vector<std::string>::const_iterator line)
                {
                    const std::vector<Field> fields = Fields(edit, static_cast<int>(line - lines.cbegin()), *line);
                    for (const Field& f : fields)
                        if (f.start < 0 || f.end < f.start)
                            ADD_FAILURE() << "the edit does not draw \"" << f.text << "\" of \"" << *line << "\"";
                    return fields;
                };
                const std::vector<Field> header = at(title + 1);
                // The headings are checked among themselves first, since the rows are then
                // measured against their positions.
                for (std::size_t j = 1; j < header.size(); ++j)
                    EXPECT_LT(header[j - 1].end, header[j].start) << table.title << ": \"" << header[j].text << "\"";
                for (std::size_t i = 0; i < table.names.size(); ++i)
                {
                    ASSERT_LT(title + 2 + static_cast<std::ptrdiff_t>(i), lines.cend()) << table.title;
                    const std::vector<Field> row = at(title + 2 + static_cast<std::ptrdiff_t>(i));
                    const std::string& name = table.names[i];
                    ASSERT_FALSE(row.empty()) << name;
                    EXPECT_EQ(row[0].text, "    " + name);
                    ++rows;
                    // A weapon without loads ends with the tab after its flags and so has 5 fields
                    // against the header's 6; that is allowed only in tables whose last column is
                    // a list. Empty flags don't shorten a row, as their four blanks still make a
                    // field.
                    if (row.size() != header.size() && !(table.listLast && row.size() + 1 == header.size()))
                    {
                        ADD_FAILURE() << table.title << ": \"" << name << "\" has " << row.size() << " columns, its header "
                                      << header.size();
                        // The comparison below pairs row[j] with header[j], which means nothing,
                        // and could run past the header, once the counts differ.
                        continue;
                    }
                    // Each text starts where its column's heading does and ends
                    // before the next column starts; a row is told by its first
                    // text out of place (the texts after it follow it).
                    for (std::size_t j = 0; j < row.size(); ++j)
                    {
                        // Both positions include any leading blanks: a number's field starts at
                        // its four blanks, which is where the heading's first letter stands.
                        if (row[j].start != header[j].start)
                        {
                            ADD_FAILURE() << table.title << ": \"" << row[j].text << "\" of \"" << name
                                          << "\" starts at " << row[j].start << ", its column \"" << header[j].text
                                          << "\" at " << header[j].start;
                            break;
                        }
                        if (j + 1 < header.size() && row[j].end >= header[j + 1].start)
                        {
                            ADD_FAILURE() << table.title << ": \"" << row[j].text << "\" of \"" << name
                                          << "\" runs into the column \"" << header[j + 1].text << "\" ("
                                          << row[j].end << " pixels, the column at " << header[j + 1].start << ")";
                            break;
                        }
                    }
                }
            }
        };
        prompts->expectDialog(WeaponDialog::TemplateFor(screen), platform::DialogScript().run(check).ok());
        EXPECT_EQ(dialog.doModal(), IDOK);
        EXPECT_EQ(rows, static_cast<int>(tables[0].names.size() + tables[1].names.size() + tables[2].names.size()));
    }
}

// Leaves SetTextWidth out, so the widths come from a real font. The check stops at the first tab
// after the name, because the number of tabs may differ with that font.
TEST_F(DataReportDialogTest, WithoutAMeasurerTheDialogMeasuresNamesInTheFontOfItsEdit)
{
    OrderOfBattle order(GameFiles(std::filesystem::path(TORVALE_BINARY_DIR) / "game"));
    WeaponDialog dialog(nullptr, order, 800);
    prompts->expectDialog(WeaponDialog::TemplateFor(800), platform::DialogScript().ok());
    EXPECT_EQ(dialog.doModal(), IDOK);
    // Each weapon line has its name and one or two tabs, as its measured width says.
    EXPECT_NE(dialog.Text().find("\r\n    Rifle\t"), std::string::npos);
    EXPECT_EQ(dialog.Text().rfind("Load Data\r\n", 0), 0u);
}

// Compares the text the dialog keeps with a report built directly from the same block, and checks
// that the edit shows it with its own tab stop.
TEST_F(DataReportDialogTest, TheParameterDialogShowsTheReport)
{
    const Parameters block;
    ParameterDialog dialog(nullptr, block);
    std::string caption;
    std::string shown;
    int tabStop = 0;
    prompts->expectDialog(ParameterDialog::kTemplate, platform::DialogScript()
                                                          .run(
                                                              [&](platform::Dialog& d)
                                                              {
                                                                  caption = d.caption();
                                                                  shown = platform::Edit(d, 101).text();
                                                                  tabStop =
                                                                      platform::Edit(d, 101).tabStopPixels();
                                                              })
                                                          .ok());
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(caption, "Parameter Data Dialog");
    EXPECT_EQ(dialog.Text(), ParameterDialog::BuildReport(block));
    // The edit's copy has a bare "\n" after the heading, while the dialog's own text keeps the
    // line ends of BuildReport; so only the beginning is compared here.
    EXPECT_EQ(shown.rfind("Stacking Limits:\n", 0), 0u);
    EXPECT_EQ(tabStop, platform::dialogUnitsToPixels({0, 0, ParameterDialog::kTabStop, 8}).width());
}
