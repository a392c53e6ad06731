// The small readers of positions, directions, hex codes, dates and turns on
// arbitrary bytes: an accepted value is always in range, and a refused one
// leaves the value as it was.
#include "Direction.h"
#include "DirectionMask.h"
#include "Hex.h"
#include "HexPos.h"
#include "Turn.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

// abort() ends the run in a release build too, where assert() may be compiled away, so the fuzzer
// reports a broken rule as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Serves as a snapshot of a turn. Two turns count as equal when Write gives the same text for
// both, so a difference that Write leaves out goes unnoticed.
std::string Fields(const Turn& t)
{
    std::ostringstream out;
    t.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Each setting starts again from the first byte with a stream of its own.
    for (bool extended : {false, true})
    {
        std::istringstream in(input);
        for (int i = 0; i < 16 && in; ++i)
        {
            Turn t(1, Date(1950, 6, 3, 7, 5));
            const std::string before = Fields(t);
            if (t.Read(in, extended))
            {
                Check(t.IsValidDate() && (t.Side() == 0 || t.Side() == 1) && t.TurnNumber() >= 0);
                Turn copy = t;
                // Stops at the first false from Advance, or after four steps. The side must stay 0
                // or 1 after each step taken.
                for (int step = 0; step < 4 && copy.Advance(0, 59); ++step)
                    Check(copy.Side() == 0 || copy.Side() == 1);
                // The turn number just read is also the number of minutes added, so the input
                // chooses how far the date moves. A large one may carry the year past 9999, where
                // the date need not be valid any more.
                t.AddMinutes(t.TurnNumber());
                Check(t.IsValidDate() || t.Year() > 9999);
                t.Text();
                t.ShortText();
            }
            else
            {
                Check(Fields(t) == before);
            }
        }
    }
    {
        std::istringstream in(input);
        for (int i = 0; i < 256 && in; ++i)
        {
            Direction d = Direction::Dn;
            if (d.Read(in))
                Check(Direction::IsDirectionValue(d.Value()));
            else
                Check(d == Direction(Direction::Dn));
            // Turns by -128 up to 127 steps, so negative counts and many full circles are covered.
            d.Rotate(i - 128).Opposite().ShortName();
            DirectionIndex(d);
        }
    }
    {
        std::istringstream in(input);
        for (int i = 0; i < 64 && in; ++i)
        {
            DirectionMask mask(5);
            if (mask.Read(in))
                Check(mask.Value() >= 0 && mask.Value() <= DirectionMask::AllSides);
            else
                Check(mask.Value() == 5);
            HexPos pos(3, 4);
            if (!pos.Read(in))
                Check(pos == HexPos(3, 4));
        }
    }
    {
        std::istringstream in(input);
        for (int i = 0; i < 256 && in; ++i)
        {
            bool flag = false;
            const int terrain = ReadTerrainCode(in, flag);
            // This reader has no refusal to report: whatever the bytes, its result must be usable
            // as a terrain index.
            Check(terrain >= 0 && terrain < TerrainTypeCount);
            const int digit = ReadDigit36(in);
            Check(digit >= -1 && digit <= 35);
            Hex hex;
            hex.terrain = terrain;
            // The digit may be -1 here, when no digit was read, and SetFeature and FeatureText
            // have to cope with that.
            hex.SetFeature(DirectionMask(terrain * 7), digit);
            hex.Mirrored().FeatureText();
        }
    }
    return 0;
}
