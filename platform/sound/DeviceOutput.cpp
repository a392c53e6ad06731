#include "sound/DeviceOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace platform
{

namespace
{

// The device reads the mix from here: an endless stream that never runs dry.
class MixSource final : public QIODevice
{
public:
    explicit MixSource(Mixer& mixer) : m_mixer(mixer) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const std::size_t frames = static_cast<std::size_t>(maxSize / 4);
        if (frames == 0)
            return 0;
        m_frames.resize(frames * 2);
        m_mixer.mix(m_frames.data(), frames);
        std::memcpy(data, m_frames.data(), frames * 4);
        return static_cast<qint64>(frames * 4);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Mixer& m_mixer;
    std::vector<std::int16_t> m_frames;
};

void SetWhy(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

} // namespace

struct DeviceOutput::Impl
{
    QThread thread;
    QObject* context = nullptr; // lives on the thread; the sink and source are made there
    QAudioSink* sink = nullptr;
    MixSource* source = nullptr;
};

DeviceOutput::DeviceOutput() : m_impl(std::make_unique<Impl>()) {}

void DeviceOutput::fadeOut()
{
    // The device is a tenth of a second ahead, and the sound server holds
    // about as much again: the last sound has been heard once that much
    // silence has followed it. An output silent that long already has
    // nothing to fade.
    constexpr std::uint64_t kHeldFrames = kOutputRate / 4;
    if (mixer().framesSilent() >= kHeldFrames)
        return;
    beginFadeOut();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (mixer().framesSilent() < kHeldFrames && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

DeviceOutput::~DeviceOutput()
{
    Impl& impl = *m_impl;
    if (impl.context)
    {
        // Stopping the device drops what it still holds: the output fades
        // first, so that nothing is cut off in the middle of a sound.
        if (impl.sink)
            fadeOut();
        QMetaObject::invokeMethod(
            impl.context,
            [&impl] {
                if (impl.sink)
                    impl.sink->stop();
                delete impl.sink;
                delete impl.source;
                impl.sink = nullptr;
                impl.source = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    impl.thread.quit();
    impl.thread.wait();
    delete impl.context;
}

std::shared_ptr<DeviceOutput> DeviceOutput::open(std::string* why)
{
    if (!QCoreApplication::instance())
    {
        SetWhy(why, "no application object");
        return nullptr;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
    {
        SetWhy(why, "no sound device");
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(kOutputRate));
    format.setChannelCount(kOutputChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
    {
        SetWhy(why, "the sound device does not take 16-bit stereo at 22050 Hz");
        return nullptr;
    }

    std::shared_ptr<DeviceOutput> output(new DeviceOutput());
    Impl& impl = *output->m_impl;
    impl.thread.setObjectName(QStringLiteral("sound output"));
    impl.thread.start();
    impl.context = new QObject();
    impl.context->moveToThread(&impl.thread);

    bool started = false;
    Mixer& mixer = output->mixer();
    QMetaObject::invokeMethod(
        impl.context,
        [&] {
            impl.source = new MixSource(mixer);
            impl.source->open(QIODevice::ReadOnly);
            impl.sink = new QAudioSink(device, format);
            // A tenth of a second ahead: the play cursor stays close to what is heard.
            impl.sink->setBufferSize(static_cast<qsizetype>(kOutputRate * 4 / 10));
            impl.sink->start(impl.source);
            started = impl.sink->error() == QAudio::NoError && impl.sink->state() != QAudio::StoppedState;
        },
        Qt::BlockingQueuedConnection);
    if (!started)
    {
        SetWhy(why, "the sound device did not start");
        return nullptr;
    }
    return output;
}

} // namespace platform
