#include "sound/AudioOutput.h"

#include "sound/DeviceOutput.h"

#include <mutex>

namespace platform
{

namespace
{
std::mutex g_sharedMutex;
std::shared_ptr<AudioOutput> g_shared;
} // namespace

AudioOutput::AudioOutput() : m_mixer(std::make_shared<Mixer>()) {}

AudioOutput::~AudioOutput() = default;

std::shared_ptr<AudioOutput> AudioOutput::openDefault(std::string* why)
{
    if (auto device = DeviceOutput::open(why))
        return device;
    return std::make_shared<NullOutput>();
}

std::shared_ptr<AudioOutput> AudioOutput::shared()
{
    std::lock_guard<std::mutex> hold(g_sharedMutex);
    if (!g_shared)
        g_shared = openDefault();
    return g_shared;
}

void AudioOutput::setShared(std::shared_ptr<AudioOutput> output)
{
    std::lock_guard<std::mutex> hold(g_sharedMutex);
    g_shared = std::move(output);
}

} // namespace platform
