#pragma once

#include "sound/AudioOutput.h"

#include <memory>
#include <string>

namespace platform
{

// The default sound device, pulling the mix on a thread of its own so that a
// busy user-interface thread never starves it.
class DeviceOutput final : public AudioOutput
{
public:
    // The device, started; null with the reason when there is no application
    // object, no device, or the device refuses the mixer's format or fails to start.
    static std::shared_ptr<DeviceOutput> open(std::string* why = nullptr);
    ~DeviceOutput() override;

    bool hasDevice() const override { return true; }
    const char* kind() const override { return "device"; }
    // Returns once the fade and what the device held ahead of it have been
    // played, or after half a second when the device does not play.
    void fadeOut() override;

    struct Impl;

private:
    DeviceOutput();
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
