/*
 * Turns a parameter block into one long text and shows it in a read-only edit. BuildReport reads
 * the values by fixed index and uses no dialog state, so it can run without a window; OnInitDialog
 * stores its result in m_text and hands that to the edit. The separators from Break4 and Break3
 * come before an entry, not after it, which is why section titles carry no line end of their own.
 */
#include "ParameterDialog.h"

#include "GameNames.h"
#include "Parameters.h"
#include "WaitCursor.h"

#include <sstream>

namespace
{

// A line end after every fourth (or third) entry, else a tab.
const char* Break4(int k)
{
    // Entry 0 gets the line end that closes the title line; entries 1 to 3 follow on tabs, and
    // entry 4 starts the next row.
    return k % 4 == 0 ? "\r\n" : "\t";
}
const char* Break3(int k)
{
    return k % 3 == 0 ? "\r\n" : "\t";
}

// The terrain lines, then the named hexside features on lines of their own.
void WriteTerrainTable(std::ostream& out, const Parameters& p, int terrainBase, int featureBase,
                       const char* unit)
{
    // The value of type t sits at terrainBase + t: with base 37, type 3 is read from index 40.
    for (int t = 0; t < TerrainTypeCount; ++t)
        out << Break4(t) << "    " << TerrainLongName(t).c_str() << ": " << p.Value(terrainBase + t) << unit;
    out << "\r\n";
    // k counts only the features written, so a skipped nameless one leaves no hole in the rows of
    // four. The value index still uses f, because the block keeps a slot for nameless features
    // too.
    int k = 0;
    for (int f = 0; f < HexsideFeatureCount; ++f)
    {
        const String name = HexsideFeatureName(f);
        if (name.Length() == 0)
            continue;
        out << Break4(k) << "    " << name.c_str() << ": " << p.Value(featureBase + f) << unit;
        ++k;
    }
    out << "\r\n";
}

} // namespace

ParameterDialog::ParameterDialog(platform::Window* parent, const Parameters& parameters)
    : platform::Dialog(kTemplate, parent), m_parameters(parameters), m_edit(*this, kEdit)
{
}

ParameterDialog::~ParameterDialog() = default;

// The index ranges lie back to back: terrain tables start 22 apart (15, 37, 59, 81, 103), feature
// tables 20 apart (103, 123, 143, 163) and ground modifiers 5 apart (163, 168, 173, 178). Raising
// one of the count constants beyond these widths would make a loop print values of the next table.
std::string ParameterDialog::BuildReport(const Parameters& p)
{
    auto v = [&p](int index) { return p.Value(index); };
    std::ostringstream out;

    out << "Stacking Limits:\r\n"
        << "    Road: " << v(2) << " men"
        << "\t"
        << "    Maximum: " << v(1) << " men"
        << "\r\n"
        << "\r\n";

    out << "Miscellaneous:\r\n"
        << "    Turn Delta: " << v(8) << " min"
        << "\t"
        << "    Infantry Allowance: " << v(3) << " MP\t"
        << "    Smoke Height: " << v(234) << " meters";
    // Zero drops the entry altogether. The tab is written here, ahead of the caption, because the
    // smoke entry before it ends without one.
    if (v(232) != 0)
        out << "\t"
            << "    Flying Height: " << v(232) << " meters";
    out << "\r\n";
    out << "    " << SideName(0).c_str() << " Rest: " << v(239) << "%\t"
        << "    " << SideName(1).c_str() << " Rest: " << v(240) << "%\t"
        << "    Gas Spread: " << v(241) << "%\t"
        << "    Gas Clear: " << v(242) << "%\r\n";
    out << "    Capture Factor: " << v(243) << "\r\n"
        << "\r\n";

    out << "Terrain Elevations:";
    for (int t = 0; t < TerrainTypeCount; ++t)
        out << Break4(t) << "    " << TerrainLongName(t).c_str() << ": " << v(15 + t) << " meters";
    out << "\r\n"
        << "\r\n";

    struct Kind
    {
        const char* name;
        int terrain;
        int feature;
        int modifier;
    };
    // The first indices of each kind's terrain, feature and ground modifier tables. The modifier
    // tables are not in the order of the rows: tracked (168) comes before wheeled (173).
    const Kind kinds[] = {
        {"Infantry", 37, 103, 163},
        {"Wheeled Vehicles", 59, 123, 173},
        {"Tracked Vehicles", 81, 143, 168},
    };
    for (const Kind& kind : kinds)
    {
        out << "Movement Cost: " << kind.name;
        WriteTerrainTable(out, p, kind.terrain, kind.feature, " MP");
        out << "\r\n";
    }
    for (const Kind& kind : kinds)
    {
        out << "Movement Modifier: " << kind.name;
        for (int g = 0; g < GroundConditionCount; ++g)
            out << Break3(g) << "    " << GroundConditionsName(g).c_str() << ": " << v(kind.modifier + g)
                << "%";
        out << "\r\n"
            << "\r\n";
    }

    out << "Movement Costs:\r\n"
        << "    Elevation Cost: " << v(4) << " MP per 10 meters"
        << "\r\n"
        << "    From Ground Cost: " << v(5) << " MP\t";
    // The entry brings its own closing tab, so when it is left out the naval cost moves up into
    // its column.
    if (v(6) != 0)
        out << "    Flying Move Cost: " << v(6) << " MP\t";
    out << "    Naval Move Cost: " << v(7) << " MP\t"
        << "    Cratered Move Cost: " << v(236) << " MP\r\n"
        << "    Tunnel Move Cost: " << v(235) << " MP\t"
        << "    Move Immobile Factor: "
        << "1/" << v(231) << "\r\n"
        << "\r\n";

    out << "Combat Values:\r\n"
        << "    Fire Low Loss Value: " << v(9) << "\t"
        << "    Fire High Loss Value: " << v(10) << "\r\n"
        << "    Attack Low Loss Value: " << v(11) << "\t"
        << "    Attack High Loss Value: " << v(12) << "\r\n"
        << "    Defend Low Loss Value: " << v(13) << "\t"
        << "    Defend High Loss Value: " << v(14) << "\r\n"
        << "    Infantry Assault Value: " << v(222) << "\t"
        << "    Hard Vehicle Armor Value: " << v(223) << "\r\n"
        << "    Vehicle Infantry Value: " << v(224) << "\t"
        << "    Immobile Probability: " << v(230) << "%\r\n"
        << "    Vehicle Fire Factor: " << v(233) << "%\t"
        << "    Jungle Indirect Fire: " << (v(237) != 0 ? "Yes" : "No") << "\r\n"
        << "\r\n";

    out << "Basic Protection Values:\r\n"
        << "    Infantry Protection: " << v(178) << "\t"
        << "    Elevation Protection: " << v(221) << "\t"
        << "    Cratered Protection: " << v(225) << "\t"
        << "    Improved Protection: " << v(226) << "\r\n"
        << "    Trench Protection: " << v(227) << "\t"
        << "    Bunker Protection: " << v(228) << "\t"
        << "    Pillbox Protection: " << v(229) << "\t"
        << "    Breastwork Protection: " << v(238) << "\r\n"
        << "\r\n";

    out << "Terrain Protection Values:";
    // The protection values have the same layout, terrain from 179 and features from 201, but no
    // unit.
    WriteTerrainTable(out, p, 179, 201, "");
    return out.str();
}

bool ParameterDialog::OnInitDialog()
{
    WaitCursor wait;
    m_text = BuildReport(m_parameters);
    m_edit.setTabStops(kTabStop);
    m_edit.setReadOnly(true);
    m_edit.setText(m_text);
    centerOnOwner();
    return true;
}
