/*
 * Plays frames by copying one destination-sized cell at a time from the sheet and moving the
 * source right by one width after each. Start must come first: it records the rectangle and saves
 * what lies under it, and Step and Redraw work from that state.
 */
#include "StripAnimation.h"

StripAnimation::StripAnimation(platform::DeviceContext& dc, int width, int height)
    : m_saveUnder(std::make_unique<XCBackingDC>(dc, width, height))
{
}

StripAnimation::~StripAnimation() = default;

void StripAnimation::Start(platform::DeviceContext& dc, const platform::Rect& dest, const XCBitmap* sheet,
                           platform::Point source, int frameCount, int loopFrame)
{
    m_dest = dest;
    m_sheet = sheet;
    m_source = source;
    m_frameCount = frameCount;
    m_loopFrame = loopFrame;
    m_frame = 0;
    m_sourceX0 = source.x;
    SaveBackground(dc);
}

bool StripAnimation::Step(platform::DeviceContext& dc)
{
    // At frame 0 nothing has been drawn yet, and past the count the background is already back.
    if (m_frame > 0 && m_frame <= m_frameCount)
        RestoreBackground(dc);
    if (m_frame >= m_frameCount && m_loopFrame >= 0 && m_loopFrame < m_frameCount)
    {
        m_frame = m_loopFrame;
        // Computed from the starting column: loop frame 2, width 32 and a start at x 10 give 74.
        m_source.x = m_loopFrame * m_dest.width() + m_sourceX0;
    }
    if (m_frame >= m_frameCount)
    {
        // Counts on only to one past the end: later steps stay there.
        if (m_frame == m_frameCount)
            ++m_frame;
        return false;
    }
    if (m_sheet)
        m_sheet->Draw(dc, m_dest, m_source);
    m_source.x += m_dest.width();
    ++m_frame;
    return m_frame <= m_frameCount;
}

void StripAnimation::Redraw(platform::DeviceContext& dc)
{
    if (m_frame <= 0 || m_frame > m_frameCount || !m_sheet)
        return;
    // The frame drawn last lies one frame width to the left of the source.
    m_sheet->Draw(dc, m_dest, {m_source.x - m_dest.width(), m_source.y});
}

void StripAnimation::SaveBackground(platform::DeviceContext& dc) { m_saveUnder->Save(dc, m_dest); }

void StripAnimation::RestoreBackground(platform::DeviceContext& dc) { m_saveUnder->Restore(dc); }
