#pragma once

// A notice receiver for the sound tests: notices posted from any thread wait
// in a queue until the test, on its own thread, takes them.

#include "sound/NoticeSink.h"

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct PostedNotice
{
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::thread::id poster;
};

class SoundNoticeQueue : public platform::NoticeSink
{
public:
    void postNotice(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_notices.push_back({message, wParam, lParam, std::this_thread::get_id()});
    }

    std::vector<PostedNotice> Take()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<PostedNotice> taken;
        taken.swap(m_notices);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::vector<PostedNotice> m_notices;
};
