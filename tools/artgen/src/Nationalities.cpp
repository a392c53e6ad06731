/*
 * Turns a nationality number into its folder word, which is also the seed for that nation's
 * colours, and into the number whose infantry figures it shares.
 */
#include "Nationalities.h"

namespace artgen
{

const std::vector<std::string>& nationalityWords()
{
    // The position is the nationality number, so a word inserted in the middle would shift those
    // after it.
    static const std::vector<std::string> words = {
        "German",         "Italian",          "Rumanian",         "Hungarian",       "Finnish",
        "Russian",        "Polish",           "Norwegian",        "British",         "French",
        "Netherland",     "Belgian",          "French-Vichy",     "Greecian",        "Yugoslavian",
        "American",       "Italian-Allied",   "Romanian-Allied",  "French-Free",     "German-SS",
        "Russian-Guards", "American-AB",      "British-AB",       "Canadian",        "American-Marines",
        "North-Vietnamese", "Viet-Cong",      "South-Vietnamese", "Australian",      "South-Korean",
        "German-AB",      "Somalian",         "Afghan",           "Japanese",        "Turkish",
        "Austro-Hungarian", "North-Korean",   "Chinese",          "Viet-Minh",       "Mujahideen",
        "Nationalist",    "Republican",       "Iraqi",            "Cuban",           "Panamanian",
        "Taliban",        "Argentinean",      "Iraqi-Insurgents", "Iraqi-Coalition", "South-African",
        "Grenadian"};
    return words;
}

int artNationality(int n)
{
    // The targets 0, 5, 8 and 15 map to themselves, so one call is enough: 19 gives 0, and 0 stays
    // 0.
    switch (n)
    {
    case 1: case 2: case 3: case 4: case 19: case 30: case 35:
        return 0;
    case 6: case 20:
        return 5;
    case 16: case 21: case 24:
        return 15;
    case 23: case 28: case 49:
        return 8;
    default:
        return n;
    }
}

} // namespace artgen
