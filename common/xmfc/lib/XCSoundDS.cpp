#include "XCSoundDS.h"

#include "Logging.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{

const char* RefillErrorText(unsigned step)
{
    switch (step)
    {
    case 1:
        return "Failure to get Direct Sound buffer position";
    case 2:
        return "Failure to lock Direct Sound buffer";
    case 3:
        return "Error reading from wave file";
    case 4:
        return "Error unlocking Direct Sound buffer";
    case 5:
        return "Failure to get Direct Sound buffer status";
    default:
        return "Sound streaming error";
    }
}

} // namespace

XCSoundDS::XCSoundDS(unsigned bufferSeconds, int serviceSeconds, Service service)
    : m_bufferSeconds(bufferSeconds), m_serviceSeconds(serviceSeconds), m_service(service)
{
}

XCSoundDS::~XCSoundDS()
{
    if (m_thread.joinable())
    {
        {
            std::lock_guard<std::mutex> hold(m_eventMutex);
            m_stopSignalled = true;
        }
        m_event.notify_one();
        m_thread.join();
    }
    // Sounds still playing are not cut off from full level: the output fades
    // to silence first, then comes up again for whatever plays next.
    const bool playing = m_output && !m_playList.IsEmpty();
    if (playing)
        m_output->fadeOut();
    std::lock_guard<std::mutex> hold(m_lock);
    ListIterator<std::unique_ptr<StreamEntry>> it(m_playList);
    while (auto* node = it.Next())
        Release(*node->value);
    m_playList.Clear();
    if (playing)
        m_output->mixer().openUp();
    m_output.reset();
}

void XCSoundDS::BeginFadeOut()
{
    if (m_output)
        m_output->beginFadeOut();
}

int XCSoundDS::OnCreate()
{
    m_self = handle();
    auto output = platform::AudioOutput::shared();
    if (!output || !output->hasDevice())
    {
        // Sounds are optional: without a device the game runs silently.
        LogMessage(LOG_TO_PROGRAM, false, LOG_INFO, ID_INFO, __FILE__, __LINE__, "XCSoundDS::Create",
                   "No sound device: sounds are off");
        return 0;
    }
    m_output = std::move(output);
    if (m_service == Service::Thread && !m_thread.joinable())
        m_thread = std::thread(&XCSoundDS::ServiceThread, this);
    return 0;
}

void XCSoundDS::ServiceThread()
{
    const auto interval = std::chrono::milliseconds(std::max(m_serviceSeconds, 0) * 1000);
    for (;;)
    {
        {
            std::unique_lock<std::mutex> wait(m_eventMutex);
            if (m_event.wait_for(wait, interval, [this] { return m_stopSignalled; }))
            {
                m_stopSignalled = false;
                return;
            }
        }
        ServicePass();
    }
}

int XCSoundDS::Play(const char* path, SoundNotify* notify, bool early)
{
    auto entry = std::make_unique<StreamEntry>();
    entry->notify.reset(notify);
    entry->earlyNotify = early;
    if (!m_output)
        return 0;

    entry->file = std::make_unique<WaveFile>();
    if (entry->file->Open(path) != WAVE_OK)
        return 0;
    const WaveFormat& wave = *entry->file->Format();
    const platform::SoundFormat format = SoundFormatOf(wave);
    if (!platform::IsPlayableFormat(format))
        return 0;
    const std::uint64_t bytes = std::uint64_t{m_bufferSeconds} * format.avgBytesPerSec;
    if (bytes == 0 || bytes > UINT32_MAX)
        return 0;
    const std::uint32_t dataSize = entry->file->DataChunk().size;
    entry->buffer = platform::SoundBuffer::create(*m_output, format, static_cast<std::uint32_t>(bytes));
    if (!entry->buffer)
        return 0;
    entry->buffer->setCurrentPosition(0);
    entry->writeOffset = 0;
    entry->id = m_nextId;
    entry->lengthMs = static_cast<int>(std::min<std::uint64_t>(
        std::uint64_t{dataSize} * 1000 / format.avgBytesPerSec, static_cast<std::uint64_t>(INT32_MAX)));

    // The first refill fills the whole buffer.
    const RefillResult refill = Refill(*entry, true);
    if (refill.step != REFILL_OK)
    {
        LogRefillError(refill.step, entry->id, refill.code);
        Release(*entry);
        return 0;
    }
    if (!entry->buffer->play(dataSize > bytes))
    {
        Release(*entry);
        return 0;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const int id = m_nextId++;
    m_playList.Append(std::move(entry));
    return id;
}

bool XCSoundDS::Stop(int id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    ListIterator<std::unique_ptr<StreamEntry>> it(m_playList);
    while (auto* node = it.Next())
    {
        if (node->value->id == id)
        {
            Release(*node->value);
            m_playList.Remove(node);
            return true;
        }
    }
    return false;
}

int XCSoundDS::LengthMilliseconds(int id) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto* node = m_playList.First(); node; node = node->next)
        if (node->value->id == id)
            return node->value->lengthMs;
    return 0;
}

int XCSoundDS::PlayingCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_playList.Count();
}

// Refills the region from the write offset W up to the play cursor P (the
// whole buffer when W = P), in two parts when it wraps. When the file has
// nothing left for the second part the buffer stops looping, so that it
// plays on to its end and stops there.
XCSoundDS::RefillResult XCSoundDS::Refill(StreamEntry& entry, bool first)
{
    RefillResult result;
    platform::SoundBuffer& buffer = *entry.buffer;
    const std::uint32_t size = buffer.size();
    const std::uint8_t silence = buffer.format().bitsPerSample == 8 ? 0x80 : 0x00;

    std::uint32_t play = 0;
    if (!buffer.currentPosition(&play))
    {
        result.step = REFILL_POSITION;
        return result;
    }
    const std::uint32_t w = entry.writeOffset;
    // A sound whose cursor has not left the start since its first fill has
    // not begun to play (its output has not pulled yet): the buffer still
    // holds all that is to come, and filling it again would write over it
    // with what follows (silence, for a short sound).
    if (first || play != 0)
        entry.started = entry.started || !first;
    else if (!entry.started && w == 0)
        return result;
    const std::uint32_t bytes = w < play ? play - w : play + size - w;

    void* part1 = nullptr;
    void* part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (!buffer.lock(w, bytes, &part1, &bytes1, &part2, &bytes2))
    {
        result.step = REFILL_LOCK;
        return result;
    }

    unsigned read1 = 0;
    unsigned code = entry.file->Read(bytes1, part1, &read1);
    if (code == WAVE_OK)
    {
        if (read1 == 0 && entry.earlyNotify && entry.notify)
            PostNotify(entry, false);
        std::memset(static_cast<std::uint8_t*>(part1) + read1, silence, bytes1 - read1);
        // A region that reaches the end of the ring holds the rest of the
        // lap the cursor is in; when the file has nothing more for the part
        // after it, the buffer can stop at its end without losing a sample.
        // A region that ends exactly at the end of the ring (the cursor at 0)
        // counts as wrapping with an empty second part: otherwise a cursor
        // that is at 0 at every pass would loop the buffer for ever.
        const bool reachesEnd = w + bytes1 == size;
        bool nothingAfter = reachesEnd && entry.file->DataChunk().size == 0;
        if (part2 && bytes2 > 0)
        {
            unsigned read2 = 0;
            code = entry.file->Read(bytes2, part2, &read2);
            if (code == WAVE_OK)
            {
                std::memset(static_cast<std::uint8_t*>(part2) + read2, silence, bytes2 - read2);
                nothingAfter = read2 == 0;
            }
        }
        if (code == WAVE_OK && nothingAfter)
            EndLooping(buffer);
    }
    if (code != WAVE_OK)
    {
        buffer.unlock(part1, 0, part2, 0);
        result.step = REFILL_READ;
        result.code = code;
        return result;
    }
    if (!buffer.unlock(part1, bytes1, part2, bytes2))
    {
        result.step = REFILL_UNLOCK;
        return result;
    }
    entry.writeOffset = static_cast<std::uint32_t>((std::uint64_t{w} + bytes) % size);
    return result;
}

// Lets a looping buffer play on to its end and stop there.
void XCSoundDS::EndLooping(platform::SoundBuffer& buffer)
{
    platform::SoundBuffer::Status status;
    if (buffer.status(&status) && status.playing && status.looping)
        buffer.play(false);
}

void XCSoundDS::ServicePass()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ListIterator<std::unique_ptr<StreamEntry>> it(m_playList);
    while (auto* node = it.Next())
    {
        StreamEntry& entry = *node->value;
        RefillResult result;
        platform::SoundBuffer::Status status;
        if (!entry.buffer->status(&status))
            result.step = REFILL_STATUS;
        else if (status.playing)
        {
            result = Refill(entry);
            if (result.step == REFILL_OK)
                continue;
        }
        // Ended, or failed: the failure goes to the user-interface thread,
        // which logs it; nothing is shown or logged from this thread.
        entry.buffer->stop();
        const bool failed = result.step != REFILL_OK;
        if (failed)
            m_self.post(SOUND_ERROR_NOTICE, result.step,
                        static_cast<platform::LParam>((std::uint64_t(std::uint32_t(entry.id)) << 32) | result.code));
        PostNotify(entry, failed);
        Release(entry);
        m_playList.Remove(node);
    }
}

void XCSoundDS::OnMessage(unsigned message, platform::WParam wParam, platform::LParam lParam)
{
    if (message != SOUND_ERROR_NOTICE)
        return;
    const auto packed = static_cast<std::uint64_t>(lParam);
    LogRefillError(static_cast<unsigned>(wParam), static_cast<int>(packed >> 32),
                   static_cast<unsigned>(packed & 0xFFFFFFFFu));
}

// Sounds are optional: an error is logged, never shown in a box.
void XCSoundDS::LogRefillError(unsigned step, int id, unsigned code)
{
    if (code != 0)
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "XCSoundDS::Refill",
                   "%s (sound %d, code 0x%X)", RefillErrorText(step), id, code);
    else
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "XCSoundDS::Refill",
                   "%s (sound %d)", RefillErrorText(step), id);
}

// Posts the record (the first parameter 8 after a failure, so that the
// requester can tell a failed sound from one that played to its end) and
// deletes it.
void XCSoundDS::PostNotify(StreamEntry& entry, bool failed)
{
    if (!entry.notify)
        return;
    const SoundNotify& n = *entry.notify;
    n.window.post(n.message, failed ? MCI_NOTIFY_FAILURE : n.wParam, n.lParam);
    entry.notify.reset();
}

void XCSoundDS::Release(StreamEntry& entry)
{
    if (entry.buffer)
        entry.buffer->stop();
    entry.buffer.reset();
    if (entry.file)
        entry.file->Close();
    entry.file.reset();
    entry.notify.reset();
}
