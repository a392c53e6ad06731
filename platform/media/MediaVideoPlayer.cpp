/*
 * Plays a video file through QMediaPlayer in a widget laid over the parent window and posts mode
 * changes to that parent. Opening builds the player, its audio output and the hidden widget,
 * connects the handlers and only then sets the source, so that early errors are caught. Two flags
 * steer the rest: m_failed latches an error until the next open, and m_started holds notices back
 * until play is called. Closing undoes everything in a fixed order and also runs before each open
 * and on destruction.
 */
#include "media/VideoPlayer.h"

#include "window/Window.h"
#include "window/WindowQt.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include <filesystem>
#include <memory>

namespace platform
{

namespace
{
// QMediaPlayer shows the video in a QVideoWidget inside the parent window.
// Its size comes only once the backend has looked at the file, so
// videoSize waits for it (with the messages running) up to a limit.
class MediaVideoPlayer final : public VideoPlayer
{
public:
    ~MediaVideoPlayer() override { close(); }

    bool open(Window& parent, const std::string& path) override
    {
        // A second open on the same object drops the earlier video first, even if the new file is
        // then refused.
        close();
        QWidget* parentWidget = widgetOf(parent);
        // With an error code, a path that cannot be examined counts as no regular file instead of
        // throwing.
        std::error_code ec;
        if (!parentWidget || path.empty() || !std::filesystem::is_regular_file(path, ec))
            return false;
        auto player = std::make_unique<QMediaPlayer>();
        // Without a media backend there is no video, as for a missing file.
        if (!player->isAvailable())
            return false;
        m_parent = parent.handle();
        // The parent widget owns the video widget and may destroy it first; the QPointer then
        // becomes null, which is why later uses test it.
        m_widget = new QVideoWidget(parentWidget);
        m_widget->hide();
        // Mouse events pass through the video to the window underneath.
        m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The audio output is a child of the player and is deleted with it, so m_audio is a plain
        // pointer that must not be deleted separately.
        m_audio = new QAudioOutput(player.get());
        player->setAudioOutput(m_audio);
        player->setVideoOutput(m_widget.data());
        // The handlers capture this object, so close has to disconnect them before the player goes
        // away.
        QObject::connect(player.get(), &QMediaPlayer::playbackStateChanged, player.get(),
                         [this](QMediaPlayer::PlaybackState state) { onState(state); });
        QObject::connect(player.get(), &QMediaPlayer::errorOccurred, player.get(),
                         [this](QMediaPlayer::Error, const QString&) { onError(); });
        QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                         [this](QMediaPlayer::MediaStatus status)
                         {
                             if (status == QMediaPlayer::InvalidMedia)
                                 onError();
                         });
        m_player = std::move(player);
        // Both flags are reset before setSource, because an error may be reported during that
        // call; a later reset would wipe it out and open would return true.
        m_failed = false;
        m_started = false;
        std::error_code aec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, aec);
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(absolute.string())));
        return !m_failed;
    }

    // Looks for the size in three places in turn: the file's metadata, the active video track, and
    // the sink's first frame. Both waits share one time limit: with 500 ms given and 120 ms spent
    // on loading, 380 ms remain for the frame. A limit of 0 or less does not wait and uses what is
    // already known.
    Size videoSize(int timeoutMilliseconds) override
    {
        if (!m_player || m_failed)
            return {};
        QElapsedTimer elapsed;
        elapsed.start();
        waitUntil([this] { return m_failed || isLoaded(); }, timeoutMilliseconds);
        if (m_failed || !isLoaded() || !m_player->hasVideo())
            return {};
        QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
        if (!size.isValid() || size.isEmpty())
        {
            const auto tracks = m_player->videoTracks();
            const int active = m_player->activeVideoTrack();
            // The active track is -1 when none is selected, so the index is checked at both ends.
            if (active >= 0 && active < tracks.size())
                size = tracks[active].value(QMediaMetaData::Resolution).toSize();
        }
        if ((!size.isValid() || size.isEmpty()) && m_widget)
        {
            // Some backends know the size only from the first frame: show it
            // paused (no notice before play).
            QVideoSink* sink = m_widget->videoSink();
            if (sink)
            {
                m_player->pause();
                const int left = std::max<int>(0, timeoutMilliseconds - static_cast<int>(elapsed.elapsed()));
                waitUntil([this, sink] { return m_failed || !sink->videoSize().isEmpty(); }, left);
                size = sink->videoSize();
            }
        }
        if (m_failed || !size.isValid() || size.isEmpty())
            return {};
        return {size.width(), size.height()};
    }

    void moveWindow(const Rect& rect) override
    {
        if (!m_widget)
            return;
        m_widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
        m_widget->show();
    }

    bool play() override
    {
        if (!m_player || m_failed)
            return false;
        // Set before the call, since the state change may be signalled from inside play and would
        // otherwise be dropped by onState.
        m_started = true;
        m_player->play();
        return !m_failed;
    }

    // The order matters. Disconnecting comes before stop, so the stopped state reaches no handler,
    // and the player lets go of its video output before the widget is deleted. It can be called
    // repeatedly or without an open: a null player is skipped and deleting a null widget does
    // nothing.
    void close() override
    {
        m_started = false;
        if (m_player)
        {
            QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
            m_player->stop();
            m_player->setVideoOutput(nullptr);
            m_player.reset();
        }
        delete m_widget.data();
        m_audio = nullptr;
    }

private:
    // Reads the status through m_player without a check, so callers must hold a player.
    bool isLoaded() const
    {
        switch (m_player->mediaStatus())
        {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            return true;
        default:
            return false;
        }
    }

    // Runs a nested event loop until the condition holds or the time is up, testing it every 10
    // ms. It does not report which of the two happened, so callers test the condition again. User
    // input is held back during the wait, but other events are delivered, so other code can run
    // before this returns.
    template <typename Done> void waitUntil(Done done, int timeoutMilliseconds)
    {
        if (done() || timeoutMilliseconds <= 0)
            return;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop,
                         [&]
                         {
                             if (done())
                                 loop.quit();
                         });
        limit.start(timeoutMilliseconds);
        poll.start(10);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    void onState(QMediaPlayer::PlaybackState state)
    {
        if (!m_started)
            return;
        switch (state)
        {
        case QMediaPlayer::PlayingState:
            notify(MCI_MODE_PLAY);
            break;
        case QMediaPlayer::PausedState:
            notify(MCI_MODE_PAUSE);
            break;
        case QMediaPlayer::StoppedState:
            notify(MCI_MODE_STOP);
            break;
        }
    }

    // Before play the error shows only through the results of open, videoSize and play; after it
    // the parent is told as well.
    void onError()
    {
        m_failed = true;
        if (m_started)
            notify(MCI_MODE_NOT_READY);
    }

    void notify(VideoMode mode) { m_parent.post(MCIWNDM_NOTIFYMODE, 0, mode); }

    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<QVideoWidget> m_widget;
    QAudioOutput* m_audio = nullptr;
    WindowHandle m_parent;
    bool m_failed = false;
    bool m_started = false;
};
} // namespace

std::unique_ptr<VideoPlayer> makeMediaVideoPlayer()
{
    return std::make_unique<MediaVideoPlayer>();
}

} // namespace platform
