// The scenario and battle file reader on arbitrary bytes, in a scratch game
// folder with a small map, order of battle and data files: no read beyond a
// buffer, a failed read gives its reason and leaves the live engine as it
// was, and a successful read, written and read again, writes the same bytes.
// The hex-contents and state-values payloads are read from the same bytes.
#include "../engine/fixtures/BattleFixtures.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Units.h"

namespace
{

void WriteFolder(const battle_fixtures::TempGameFolder& folder)
{
    folder.Write("Loads.dat", "4 0 8 0 6 0 -1 -1 -1 0 0 Rifle Ball\n20 10 12 2 6 1 -1 -1 -1 1 1 Shell\n");
    folder.Write("Weapons.dat", "2 6 0 0 1 1 Rifle\nRifle Ball\n0 6 4 8 2 1 Field Gun\nShell\n0 6 2 0 3 1 Mortar\nShell\n");
    folder.Write("Vehicles.dat", "10 2 20 10 4 6 0 1 1 0 Truck\n60 4 12 0 6 6 1 2 2 1 Tank\nField Gun\n"
                                 "20 2 30 6 3 6 2 3 3 0 Helicopter\n30 3 14 8 5 6 1 2 4 0 Halftrack\n");
    folder.Write("test.oob", "2 100\nRepublican B 10 1st Battalion\nBegin\nC 11 A Company\nBegin\n"
                             "L 12 5 3 0 Captain Brell\nS 13 8 4 1 0 First Squad\nS 14 6 4 1 0 Second Squad\n"
                             "W 15 1 Rifle\nW 16 1 Field Gun\nV 17 4 Truck\nV 18 5 Tank\nS 19 4 3 2 0 Scout Team\n"
                             "End\nEnd\nNationalist B 20 2nd Battalion\nBegin\nC 21 B Company\nBegin\n"
                             "L 22 4 3 0 Lieutenant Varo\nS 23 7 4 1 0 Rifle Squad\nS 24 5 4 1 0 Gun Crew\n"
                             "W 25 2 Mortar\nW 26 1 Field Gun\nV 27 4 Halftrack\nV 28 4 Helicopter\n"
                             "S 29 3 4 1 0 Pioneer Team\nEnd\nEnd\n");
    folder.Write("test.map", "1 6 5 0\n0 20 40 60 -1\n0 0\n ffbb \n a  oo\naa  o \n au f \n  a  c\n"
                             "000111\n001122\n000123\n000012\n000001\na\n      \n ( )  \n      \n      \n      \n"
                             "x\n2.5 1.5 0 1 0 Tarn Mill\n");
}

battle_fixtures::TempGameFolder& Folder()
{
    static battle_fixtures::TempGameFolder folder("fuzz-scenario");
    static bool written = false;
    if (!written)
    {
        WriteFolder(folder);
        written = true;
    }
    return folder;
}

std::string Written(const Units& units)
{
    std::ostringstream out;
    if (!units.WriteBattleFile(out))
        std::abort();
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Folder();
    static Units live;
    static const std::string liveText = Written(live);
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::istringstream in(input);
    String error;
    Units target;
    const bool ok = ReadIntoFreshEngine(target, [&](Units& fresh) { return fresh.ReadBattleFile(in); }, &error);
    if (!ok)
    {
        if (error.Length() == 0 || Written(live) != liveText)
            std::abort();
    }
    else
    {
        const std::string once = Written(target);
        std::istringstream back(once);
        Units again;
        if (!again.ReadBattleFile(back) || Written(again) != once)
            std::abort();

        // The payload readers on the same bytes, against the battle read.
        for (int x = 0; x < target.Width() && x < 2; ++x)
        {
            std::istringstream payload(input);
            std::ostringstream before;
            target.WriteHexContents(before, x, 0);
            if (!target.ReadHexContents(payload, x, 0, (size & 1) != 0))
            {
                std::ostringstream after;
                target.WriteHexContents(after, x, 0);
                if (after.str() != before.str())
                    std::abort();
            }
        }
        std::istringstream values(input);
        std::ostringstream before;
        target.WriteStateValues(before);
        if (!target.ReadStateValues(values))
        {
            std::ostringstream after;
            target.WriteStateValues(after);
            if (after.str() != before.str())
                std::abort();
        }
    }
    return 0;
}
