// The mixer's cost: 16 looping streams mixed into the output format, one
// second of sound per iteration, pulled in device-sized pieces.
#include "sound/SoundBuffer.h"
#include "sound/VirtualOutput.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace platform;

namespace
{

constexpr int kStreams = 16;
constexpr std::size_t kPull = 1024;

SoundFormat Stereo16(std::uint32_t rate)
{
    SoundFormat f;
    f.formatTag = kFormatPcm;
    f.channels = 2;
    f.bitsPerSample = 16;
    f.samplesPerSec = rate;
    f.blockAlign = 4;
    f.avgBytesPerSec = rate * 4;
    return f;
}

// A 4-second ring per stream, each with its own tone, all looping.
std::vector<std::unique_ptr<SoundBuffer>> StartStreams(VirtualOutput& out, std::uint32_t rate)
{
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    const std::uint32_t bytes = 4 * rate * 4;
    for (int s = 0; s < kStreams; ++s)
    {
        auto b = SoundBuffer::create(out, Stereo16(rate), bytes);
        void* p1;
        void* p2;
        std::uint32_t n1, n2;
        b->lock(0, bytes, &p1, &n1, &p2, &n2);
        auto* bytesOut = static_cast<std::uint8_t*>(p1);
        for (std::uint32_t i = 0; i < n1 / 2; ++i)
        {
            const double t = double(i / 2) / rate;
            const auto v = static_cast<std::int16_t>(3000.0 * std::sin(2.0 * M_PI * (200.0 + 37.0 * s) * t));
            bytesOut[2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF);
            bytesOut[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
        }
        b->unlock(p1, n1, p2, 0);
        b->play(true);
        buffers.push_back(std::move(b));
    }
    return buffers;
}

void MixOneSecond(benchmark::State& state, std::uint32_t rate)
{
    VirtualOutput out;
    auto streams = StartStreams(out, rate);
    for (auto _ : state)
    {
        out.clearSamples();
        for (std::size_t done = 0; done < kOutputRate; done += kPull)
            out.advance(std::min(kPull, kOutputRate - done));
        benchmark::DoNotOptimize(out.samples().data());
    }
}

// The target case: streams at the output rate, 16-bit stereo.
void BM_Mix16Streams22050(benchmark::State& state)
{
    MixOneSecond(state, 22050);
}

// For comparison: every stream resampled from 44100 Hz.
void BM_Mix16Streams44100(benchmark::State& state)
{
    MixOneSecond(state, 44100);
}

} // namespace

// One iteration is one second of sound: the CPU time per iteration is the
// CPU time per second of audio.
BENCHMARK(BM_Mix16Streams22050)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix16Streams44100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
