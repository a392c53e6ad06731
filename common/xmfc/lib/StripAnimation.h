#pragma once

#include "XCBackingDC.h"
#include "XCBitmap.h"

#include "gdi/DeviceContext.h"
#include "gdi/Types.h"

#include <memory>

// Plays a strip of frames of a sprite sheet over a save-under: the frames
// lie side by side in the sheet, each as wide as the destination rectangle,
// and the background is put back between frames.
class StripAnimation
{
public:
    StripAnimation(platform::DeviceContext& dc, int width, int height);
    ~StripAnimation();
    StripAnimation(const StripAnimation&) = delete;
    StripAnimation& operator=(const StripAnimation&) = delete;

    // loopFrame -1: none. Saves the background under the rectangle.
    void Start(platform::DeviceContext& dc, const platform::Rect& dest, const XCBitmap* sheet, platform::Point source,
               int frameCount, int loopFrame = -1);
    // With n frames and no loop frame: steps 1 to n draw the frames and
    // return true, step n + 1 puts the background back and returns false,
    // later steps do nothing and return false.
    bool Step(platform::DeviceContext& dc);
    // Draws the current frame again without advancing, while frames remain.
    void Redraw(platform::DeviceContext& dc);
    void SaveBackground(platform::DeviceContext& dc);
    void RestoreBackground(platform::DeviceContext& dc);

    int FrameIndex() const { return m_frame; }
    int FrameCount() const { return m_frameCount; }

private:
    const XCBitmap* m_sheet = nullptr;
    int m_frame = 0;
    int m_frameCount = 0;
    platform::Point m_source;
    int m_loopFrame = -1;
    int m_sourceX0 = 0;
    platform::Rect m_dest;
    std::unique_ptr<XCBackingDC> m_saveUnder;
};
