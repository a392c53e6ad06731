// Opens arbitrary bytes as a wave file and reads its samples in pieces of
// varying size: every input must end in a code, never an out-of-range read.
#include "WaveFile.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WaveFile wave;
    const unsigned error =
        wave.Open(std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)));
    if (error != WAVE_OK)
    {
        if (wave.IsOpen() || wave.Format())
            std::abort();
        return 0;
    }
    if (!wave.Format())
        std::abort();
    std::vector<std::uint8_t> buffer(4096);
    unsigned piece = 1;
    for (int step = 0; step < 64; ++step)
    {
        const unsigned before = wave.DataChunk().size;
        unsigned got = 0;
        const unsigned code = wave.Read(piece, buffer.data(), &got);
        if (got > piece || got > before || wave.DataChunk().size != before - got)
            std::abort();
        if (code != WAVE_OK || got == 0)
            break;
        piece = piece * 3 % 4096 + 1;
    }
    wave.Close();
    return 0;
}
