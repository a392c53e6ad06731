#pragma once

#include <vector>

#include "Random.h"
#include "String.h"

// The game's vocabulary: sides, nationalities, months, ground conditions,
// terrain and hexside features, with the small functions around them. The
// program-wide die roll and random fraction (RollDie, RandomFraction,
// SeedRandom) come with Random.h.

constexpr int SideCount = 2;
// Nationalities are 0..NationalityCount - 1; -1 is no nationality.
constexpr int NationalityCount = 51;
constexpr int NoNationality = -1;

// Terrain types 0..21 and hexside features 0..19 (see Hex.h).
constexpr int TerrainTypeCount = 22;
constexpr int HexsideFeatureCount = 20;

enum GroundCondition
{
    GroundNormal = 0,
    GroundSoft = 1,
    GroundMud = 2,
    GroundSnow = 3,
    GroundFrozen = 4,
    GroundConditionCount = 5,
};

// Sides and their names.
int SideOfNationality(int nationality);
// 0 -> 1, 1 -> 0, anything else -1.
int OtherSide(int side);
constexpr bool IsSide(int side)
{
    return side == 0 || side == 1;
}
String SideName(int side);
void SetSideNames(const String& side0, const String& side1);

// Moves Russian, Russian-Guards, Chinese and Iraqi to side 1 and Turkish to
// side 0. Off unless the edition turns it on.
void SetNationalitySideSwap(bool swapped);
bool NationalitySideSwap();

// Nationalities.
constexpr bool IsNationality(int nationality)
{
    return nationality >= 0 && nationality < NationalityCount;
}
// The name shown to the player; "Unknown" outside 0..50.
String NationalityName(int nationality);
// The word used in files; "X" for -1 (and any number outside 0..50).
String NationalityNameOrX(int nationality);
// The number of a file word, compared exactly; -1 when unrecognised.
int NationalityFromName(const char* word);
// The nationality whose counter art this one borrows.
int ArtNationality(int nationality);

// The special charge: the word the messages insert and the nationalities
// allowed to make it (both empty unless the edition sets them).
void SetSpecialChargeWord(const String& word);
String SpecialChargeWord();
void SetSpecialChargeNations(const std::vector<int>& nations);
// The nationalities set, in the edition's order (the report names the
// charge for the side of the first).
const std::vector<int>& SpecialChargeNations();
// Whether the nationality may make the special charge; Russian-Guards counts
// as Russian.
bool HasBerserkAbility(int nationality);

// "January" .. "December" for 1..12, "" otherwise.
String MonthName(int month);
// "Normal Conditions" .. "Frozen Conditions"; any other value is normal.
String GroundConditionsName(int ground);

// Terrain 0..21 and hexside features 0..19; "" outside.
String TerrainName(int terrain);
String TerrainLongName(int terrain);
String HexsideFeatureName(int feature);

// The reliability factor of a class: 2 0.8, 3 0.85, 4 0.9, 5 0.95, 6 0.98,
// 7 1.0, any other 0.7.
double ProbabilityFactor(int reliabilityClass);

// A vague strength: "X" up to 9, else the leading digits followed by one "X"
// per dropped digit, dropping one, two or three digits ("9XX", "25XXX").
String FogOfWarCountText(int n);
