#pragma once

#include "List.h"
#include "SoundNotify.h"
#include "WaveFile.h"
#include "sound/AudioOutput.h"
#include "sound/SoundBuffer.h"
#include "window/Window.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// The streaming sound player: every sound gets a buffer of a few seconds that
// a service thread refills from its wave file once per interval until the
// file ends; the buffer then plays out, is removed, and its notify record is
// posted to the requester. Sounds have ids 1, 2, ...; 0 means not started.
//
// The player is a hidden window: its creation opens the output and starts
// the service thread, and the service thread reports failed refills to it.
// Play, Stop and destruction run on the user-interface thread, service
// passes on the service thread; the play list is touched only under the lock.
class XCSoundDS : public platform::Window
{
public:
    // Who runs the service passes: the player's own thread, or its owner
    // calling ServicePass (tests).
    enum class Service
    {
        Thread,
        Manual,
    };

    XCSoundDS(unsigned bufferSeconds, int serviceSeconds, Service service = Service::Thread);
    ~XCSoundDS() override;
    XCSoundDS(const XCSoundDS&) = delete;
    XCSoundDS& operator=(const XCSoundDS&) = delete;

    // The window's creation: takes the program's audio output and starts the
    // service thread. Without a sound device nothing will play.
    int OnCreate() override;

    // Starts a sound; its id, or 0 when it cannot be started (the notify
    // record is then deleted). The early flag posts the notice as soon as
    // the file's data is used up rather than when the buffer has played out.
    int Play(const char* path, SoundNotify* notify, bool early);
    // Stops and removes a sound without its notice; false when no sound has the id.
    bool Stop(int id);

    // One refill of every playing sound; sounds that ended or failed are
    // removed and their notices posted (the first parameter 8 after a failure).
    void ServicePass();

    // The player's own notices (failed refills), on the user-interface thread.
    void OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam) override;

    // The notice through which the service thread reports a failed refill:
    // first parameter the failed step, second the sound id (high 32 bits)
    // and the wave file's error code (low 32 bits).
    static constexpr unsigned SOUND_ERROR_NOTICE = platform::WM_APP + 0x3B9;

    int PlayingCount() const;
    // How long the sound with the id plays from its start, in ms (its
    // samples at the file's byte rate); 0 when no sound has the id.
    int LengthMilliseconds(int id) const;
    // Whether the player has an output to play on (false before creation and
    // without a sound device).
    bool HasDevice() const { return m_output != nullptr; }
    // Starts fading the output to silence and returns at once: the program
    // is about to end, and the fade is under way by the time the player goes.
    void BeginFadeOut();

private:
    // The steps of a refill that can fail.
    enum RefillStep : unsigned
    {
        REFILL_OK = 0,
        REFILL_POSITION = 1,
        REFILL_LOCK = 2,
        REFILL_READ = 3,
        REFILL_UNLOCK = 4,
        REFILL_STATUS = 5,
    };
    struct RefillResult
    {
        RefillStep step = REFILL_OK;
        unsigned code = 0; // the wave file's error for a failed read
    };

    struct StreamEntry
    {
        std::unique_ptr<platform::SoundBuffer> buffer;
        std::unique_ptr<WaveFile> file;
        std::uint32_t writeOffset = 0;
        int id = 0;
        std::unique_ptr<SoundNotify> notify;
        bool earlyNotify = false;
        // The length of the file's samples, in ms.
        int lengthMs = 0;
        // Whether a refill after the first has seen the cursor leave the start.
        bool started = false;
    };

    // The first refill of a sound fills its whole buffer; a later one fills
    // what has played since the last, nothing before the sound has begun.
    RefillResult Refill(StreamEntry& entry, bool first = false);
    static void EndLooping(platform::SoundBuffer& buffer);
    static void PostNotify(StreamEntry& entry, bool failed);
    static void Release(StreamEntry& entry);
    static void LogRefillError(unsigned step, int id, unsigned code);
    void ServiceThread();

    std::shared_ptr<platform::AudioOutput> m_output; // none before creation and without a device
    List<std::unique_ptr<StreamEntry>> m_playList;
    unsigned m_bufferSeconds;
    int m_serviceSeconds;
    int m_nextId = 1;

    // The stop event: auto-reset, not signalled at first.
    std::mutex m_eventMutex;
    std::condition_variable m_event;
    bool m_stopSignalled = false;

    Service m_service;
    std::thread m_thread;
    mutable std::mutex m_lock;
    platform::WindowHandle m_self; // this window, for the service thread
};
