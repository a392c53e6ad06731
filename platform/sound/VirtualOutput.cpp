/*
 * Mixes sound into memory on demand: the store grows by two samples per frame, then the mixer
 * fills the new part.
 */
#include "sound/VirtualOutput.h"

namespace platform
{

void VirtualOutput::advance(std::size_t frames)
{
    const std::size_t start = m_samples.size();
    m_samples.resize(start + frames * 2);
    mixer().mix(m_samples.data() + start, frames);
}

void VirtualOutput::fadeOut()
{
    beginFadeOut();
    advance(kFadeFrames);
}

} // namespace platform
