#pragma once

#include "sound/AudioOutput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{

// An output that consumes sound only when a test advances it, keeping every
// mixed frame so that the test can read the samples back.
class VirtualOutput final : public AudioOutput
{
public:
    VirtualOutput() = default;
    bool hasDevice() const override { return true; }
    const char* kind() const override { return "virtual"; }

    // Mixes the next frames (at 22050 per second) and keeps them.
    void advance(std::size_t frames);
    void advanceMilliseconds(unsigned ms) { advance(std::size_t{ms} * kOutputRate / 1000); }

    // Every frame mixed so far, interleaved left, right.
    const std::vector<std::int16_t>& samples() const { return m_samples; }
    std::size_t framesPlayed() const { return m_samples.size() / 2; }
    void clearSamples() { m_samples.clear(); }

    // As the device does while its caller waits: the fade is mixed (and
    // kept) at once.
    void fadeOut() override;

    // Makes the named calls of every buffer on this output fail (SoundFault bits).
    void setFaults(unsigned faults) { mixer().setFaults(faults); }

private:
    std::vector<std::int16_t> m_samples;
};

} // namespace platform
