// The parameter file reader on arbitrary bytes: no read beyond the block, a
// failed read changes neither the block nor the program's capture factor, and
// an accepted block holds every value within its bound (so never a divisor
// below 1), and a refused one says why.
#include "Parameters.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Parameters block;
    block.SetValue(Parameters::TurnDelta, 17);
    SetProgramCaptureFactor(-123);
    const Parameters before = block;
    std::istringstream in(input);
    std::string error;
    if (block.Read(in, &error))
    {
        for (int i = 1; i < Parameters::ValueCount; ++i)
            if (!Parameters::Bound(i).Holds(block[i]))
                std::abort();
        if (block[Parameters::Version] != Parameters::CurrentVersion || block[Parameters::TurnDelta] < 1 ||
            block[Parameters::MoveImmobileFactor] < 1)
            std::abort();
        const int jungle = block[Parameters::JungleIndirectFire];
        if (jungle != 0 && jungle != 1)
            std::abort();
        if (ProgramCaptureFactor() == -123)
            std::abort();
        // Loss draws over any values read never overflow.
        for (double x : {0.0, 1.0, 37.5, 1e9})
        {
            block.FireLoss(x);
            block.FireLossFivefold(x);
            block.AttackLoss(x);
            block.DefendLoss(x);
        }
    }
    else if (!(block == before) || ProgramCaptureFactor() != -123 || error.empty())
    {
        std::abort();
    }
    return 0;
}
