/*
 * Answers lookups of names, sides and small factors from constant tables indexed by the game's
 * numbers, so a row's position in a table is its meaning. What can change while the program runs
 * (side names, the side swap, the special charge word and its nations) lives in one settings
 * object that the setters write and the lookups read. Results that depend on it follow the latest
 * setter call, so the setters have to run before the answers are used or kept. Numbers outside a
 * table are caught before indexing and get a fallback value.
 */
#include "GameNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// One row per nationality. The file word and the displayed name are separate because some differ:
// row 30 is "German-AB" in files but "German-FJ" on screen.
struct NationalityEntry
{
    const char* word;
    const char* name;
    int side;
    // Whether the side swap moves it.
    bool swaps;
};

// The row index is the nationality number. ArtNationality and the two Russian constants below
// refer to rows by number, so inserting or reordering rows would silently change their meaning. A
// row short of NationalityCount would be zero-filled, and its null word would reach strcmp in
// NationalityFromName.
constexpr NationalityEntry Nationalities[NationalityCount] = {
    {"German", "German", 1, false},
    {"Italian", "Italian", 1, false},
    {"Rumanian", "Rumanian", 1, false},
    {"Hungarian", "Hungarian", 1, false},
    {"Finnish", "Finnish", 1, false},
    {"Russian", "Russian", 0, true},
    {"Polish", "Polish", 0, false},
    {"Norwegian", "Norwegian", 0, false},
    {"British", "British", 0, false},
    {"French", "French", 0, false},
    {"Netherland", "Netherland", 0, false},
    {"Belgian", "Belgian", 0, false},
    {"French-Vichy", "French-Vichy", 1, false},
    {"Greecian", "Greecian", 0, false},
    {"Yugoslavian", "Yugoslavian", 0, false},
    {"American", "American", 0, false},
    {"Italian-Allied", "Italian-Allied", 0, false},
    {"Romanian-Allied", "Rumanian-Allied", 0, false},
    {"French-Free", "French-Free", 0, false},
    {"German-SS", "German-SS", 1, false},
    {"Russian-Guards", "Russian-Guards", 0, true},
    {"American-AB", "American-Airborne", 0, false},
    {"British-AB", "British-Airborne", 0, false},
    {"Canadian", "Canadian", 0, false},
    {"American-Marines", "American-Marine", 0, false},
    {"North-Vietnamese", "North-Vietnamese", 1, false},
    {"Viet-Cong", "Viet-Cong", 1, false},
    {"South-Vietnamese", "South-Vietnamese", 0, false},
    {"Australian", "Australian", 0, false},
    {"South-Korean", "South-Korean", 0, false},
    {"German-AB", "German-FJ", 1, false},
    {"Somalian", "Somalian", 1, false},
    {"Afghan", "Afghan", 1, false},
    {"Japanese", "Japanese", 1, false},
    {"Turkish", "Turkish", 1, true},
    {"Austro-Hungarian", "Austro-Hungarian", 1, false},
    {"North-Korean", "North Korean", 1, false},
    {"Chinese", "Chinese", 0, true},
    {"Viet-Minh", "Viet-Minh", 1, false},
    {"Mujahideen", "Mujahideen", 0, false},
    {"Nationalist", "Nationalist", 1, false},
    {"Republican", "Republican", 0, false},
    {"Iraqi", "Iraqi", 0, true},
    {"Cuban", "Cuban", 1, false},
    {"Panamanian", "Panamanian", 1, false},
    {"Taliban", "Taliban", 1, false},
    {"Argentinean", "Argentinean", 1, false},
    {"Iraqi-Insurgents", "Iraqi Insurgents", 1, false},
    {"Iraqi-Coalition", "Iraqi Coalition", 0, false},
    {"South-African", "South-African", 0, false},
    {"Grenadian", "Grenadian", 1, false},
};

constexpr const char* MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

constexpr const char* GroundNames[GroundConditionCount] = {"Normal Conditions", "Soft Conditions", "Mud Conditions",
                                                            "Snow Conditions", "Frozen Conditions"};

constexpr const char* TerrainNames[TerrainTypeCount] = {
    "Clear",   "Water", "Field", "Brush",   "Vineyard", "Orchard", "Trees",      "Marsh",   "Swamp", "Jungle", "Hard",
    "Broken",  "Sand",  "Rough", "Village", "Town",     "City",    "Industrial", "Rice Paddy", "Shallow", "Grass",
    "Impassible"};

// The two empty strings hold places 9 and 10, so that Dune stays at 11 and the later names match
// their feature numbers.
constexpr const char* FeatureNames[HexsideFeatureCount] = {"Trail", "Secondary", "Primary",    "Rail", "Stream",
                                                    "Gully", "Hedge Row", "Hedge",      "Tank Ditch", "",
                                                    "",      "Dune",      "Embank",     "Dike", "Escarp",
                                                    "Wall",  "Reef",      "High",       "Cliff", "Fence"};

// These two must stay equal to the row numbers of Russian and Russian-Guards in Nationalities.
constexpr int RussianNationality = 5;
constexpr int RussianGuardsNationality = 20;

struct NameSettings
{
    String sideNames[SideCount] = {"Allied", "Axis"};
    String chargeWord;
    std::vector<int> chargeNations;
    bool sideSwap = false;
};

// The object is built on the first call, so it is ready even when a setter or lookup runs during
// the initialisation of another static object.
NameSettings& Settings()
{
    static NameSettings settings;
    return settings;
}

}  // namespace

// Three outcomes for odd input: -1 has no side and gives -1, while any other number outside the
// table counts as side 1. For a row marked as swapping, the stored side is flipped while the swap
// is on: Turkish (34) is stored as 1 and then gives 0.
int SideOfNationality(int nationality)
{
    if (nationality == NoNationality)
        return -1;
    if (!IsNationality(nationality))
        return 1;
    const NationalityEntry& entry = Nationalities[nationality];
    if (entry.swaps && Settings().sideSwap)
        return OtherSide(entry.side);
    return entry.side;
}

int OtherSide(int side)
{
    if (side == 0)
        return 1;
    if (side == 1)
        return 0;
    return -1;
}

String SideName(int side)
{
    if (!IsSide(side))
        return "Unknown";
    return Settings().sideNames[side];
}

void SetSideNames(const String& side0, const String& side1)
{
    Settings().sideNames[0] = side0;
    Settings().sideNames[1] = side1;
}

void SetNationalitySideSwap(bool swapped)
{
    Settings().sideSwap = swapped;
}

bool NationalitySideSwap()
{
    return Settings().sideSwap;
}

String NationalityName(int nationality)
{
    if (!IsNationality(nationality))
        return "Unknown";
    return Nationalities[nationality].name;
}

String NationalityNameOrX(int nationality)
{
    if (!IsNationality(nationality))
        return "X";
    return Nationalities[nationality].word;
}

// Matches the file word, not the displayed name: "British-AB" gives 22, but "British-Airborne"
// gives -1. A null word is answered before strcmp could read it.
int NationalityFromName(const char* word)
{
    if (word == nullptr)
        return NoNationality;
    for (int n = 0; n < NationalityCount; ++n)
    {
        if (std::strcmp(word, Nationalities[n].word) == 0)
            return n;
    }
    return NoNationality;
}

// Numbers without a case are their own art nationality, and so are -1 and numbers outside the
// table. One step is enough, because the results 0, 5, 8 and 15 map to themselves.
int ArtNationality(int nationality)
{
    switch (nationality)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 19:
    case 30:
    case 35:
        return 0;
    case 6:
    case 20:
        return 5;
    case 16:
    case 21:
    case 24:
        return 15;
    case 23:
    case 28:
    case 49:
        return 8;
    default:
        return nationality;
    }
}

void SetSpecialChargeWord(const String& word)
{
    Settings().chargeWord = word;
}

String SpecialChargeWord()
{
    return Settings().chargeWord;
}

void SetSpecialChargeNations(const std::vector<int>& nations)
{
    Settings().chargeNations = nations;
}

// The reference is to the live list, so a later SetSpecialChargeNations changes what a holder sees
// and invalidates iterators into it.
const std::vector<int>& SpecialChargeNations()
{
    return Settings().chargeNations;
}

bool HasBerserkAbility(int nationality)
{
    // Guards are looked up as 5, so the list must contain Russian to allow them; an entry 20 is
    // never matched.
    if (nationality == RussianGuardsNationality)
        nationality = RussianNationality;
    const std::vector<int>& nations = Settings().chargeNations;
    return std::find(nations.begin(), nations.end(), nationality) != nations.end();
}

String MonthName(int month)
{
    if (month < 1 || month > 12)
        return "";
    return MonthNames[month - 1];
}

String GroundConditionsName(int ground)
{
    // An unknown value is replaced before indexing, so the text is never blank, unlike MonthName
    // and TerrainName.
    if (ground < 0 || ground >= GroundConditionCount)
        ground = GroundNormal;
    return GroundNames[ground];
}

String TerrainName(int terrain)
{
    if (terrain < 0 || terrain >= TerrainTypeCount)
        return "";
    return TerrainNames[terrain];
}

String TerrainLongName(int terrain)
{
    // Only type 20 has a longer name, "High Grass" instead of "Grass"; the rest share the short
    // one.
    if (terrain == 20)
        return "High Grass";
    return TerrainName(terrain);
}

String HexsideFeatureName(int feature)
{
    if (feature < 0 || feature >= HexsideFeatureCount)
        return "";
    return FeatureNames[feature];
}

double ProbabilityFactor(int reliabilityClass)
{
    switch (reliabilityClass)
    {
    case 2:
        return 0.8;
    case 3:
        return 0.85;
    case 4:
        return 0.9;
    case 5:
        return 0.95;
    case 6:
        return 0.98;
    case 7:
        return 1.0;
    default:
        return 0.7;
    }
}

String FogOfWarCountText(int n)
{
    // Negative numbers take this branch too, so no minus sign is ever shown.
    if (n <= 9)
        return "X";
    char text[32];
    // Integer division drops the digits without rounding: 57 gives "5X", 999 gives "9XX" and 25300
    // gives "25XXX".
    if (n <= 99)
        std::snprintf(text, sizeof text, "%dX", n / 10);
    else if (n <= 999)
        std::snprintf(text, sizeof text, "%dXX", n / 100);
    else
        std::snprintf(text, sizeof text, "%dXXX", n / 1000);
    return text;
}
