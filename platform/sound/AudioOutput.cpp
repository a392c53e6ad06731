#include "sound/AudioOutput.h"

#include "sound/DeviceOutput.h"

#include <QByteArray>
#include <QtGlobal>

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

void AudioOutput::setClientName(const std::string& name)
{
    // The sound server's client library reads the client's properties from
    // the environment when it connects; the override wins over the name the
    // multimedia library gives its own connection.
    if (name.empty() || qEnvironmentVariableIsSet("PULSE_PROP_OVERRIDE"))
        return;
    std::string quoted;
    for (char c : name)
    {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    qputenv("PULSE_PROP_OVERRIDE", QByteArray::fromStdString("application.name='" + quoted + "'"));
}

void AudioOutput::fadeOut() { beginFadeOut(); }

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
