#pragma once

#include "sound/Mixer.h"

#include <memory>
#include <string>

namespace platform
{

// Where the mixer's output goes. Three forms: the sound device (pulled by
// the device), a virtual output that a test clocks by hand, and a null
// output for a machine without a device, on which no buffer can be made.
class AudioOutput
{
public:
    virtual ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Whether sound buffers can be made on this output.
    virtual bool hasDevice() const = 0;
    // "device", "virtual" or "none", for log lines.
    virtual const char* kind() const = 0;

    Mixer& mixer() const { return *m_mixer; }

    // Fades the whole output to silence, as it must before its sounds are
    // cut off: the sound device returns once the fade has been heard (a
    // fraction of a second at most), the other outputs once it is asked.
    // The mixer's openUp makes the output heard again.
    virtual void fadeOut();
    // Starts the fade and returns at once.
    void beginFadeOut() { m_mixer->fadeOut(kFadeFrames); }
    static constexpr std::size_t kFadeFrames = kOutputRate / 40;
    const std::shared_ptr<Mixer>& sharedMixer() const { return m_mixer; }

    // The program's output, which every player shares: made on first use,
    // the sound device when one can be opened, else a null output. Tests set
    // their own; setting none makes the next use open the device again.
    static std::shared_ptr<AudioOutput> shared();
    static void setShared(std::shared_ptr<AudioOutput> output);

    // The name the program's output carries in the sound server (its
    // application name there): set before the device is first opened.
    // A name the user gave the sound server's client in the environment
    // is kept.
    static void setClientName(const std::string& name);

    // The default sound device, or a null output with the reason in why.
    static std::shared_ptr<AudioOutput> openDefault(std::string* why = nullptr);

protected:
    AudioOutput();

private:
    std::shared_ptr<Mixer> m_mixer;
};

// No device: nothing is played and no buffer can be made.
class NullOutput final : public AudioOutput
{
public:
    NullOutput() = default;
    bool hasDevice() const override { return false; }
    const char* kind() const override { return "none"; }
};

} // namespace platform
