#pragma once

// A window that keeps the messages posted to it, for the sound tests.

#include "window/Application.h"
#include "window/Window.h"

#include <thread>
#include <utility>
#include <vector>

class SoundOwnerWindow : public platform::Window
{
public:
    struct Message
    {
        unsigned message;
        platform::WParam wParam;
        platform::LParam lParam;
        std::thread::id thread; // where the handler ran
    };

    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override
    {
        messages.push_back({message, wParam, lParam, std::this_thread::get_id()});
    }

    // Handles what was posted (to every window), then takes what came here.
    std::vector<Message> Take()
    {
        platform::processEvents();
        return std::exchange(messages, {});
    }

    std::vector<Message> messages;
};
