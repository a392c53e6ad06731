/*
 * Chooses which player callers get: the installed factory's if there is one, otherwise the real
 * media player.
 */
#include "media/VideoPlayer.h"

namespace platform
{

namespace
{
// A function-local static is built at first use, so a factory can be installed even while other
// statics are being initialised.
VideoPlayer::Factory& factory()
{
    static VideoPlayer::Factory f;
    return f;
}
} // namespace

VideoPlayer::~VideoPlayer() = default;

std::unique_ptr<VideoPlayer> VideoPlayer::make()
{
    if (factory())
        return factory()();
    return makeMediaVideoPlayer();
}

void VideoPlayer::setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace platform
