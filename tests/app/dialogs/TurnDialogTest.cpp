// The turn banner's picture: the turn numbers written over the side's frame
// stand on the text line through their points, inside the number box of
// the picture, not hanging below it.

#include "TurnDialog.h"

#include "app/FrameFixture.h"

#include "Control.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class TurnDialogTest : public FrameFixture
{
};

TEST_F(TurnDialogTest, TheTurnNumbersStandOnTheTextLineCentredOnTheirPoints)
{
    Control engine;
    TurnDialog banner(engine, nullptr);
    platform::Bitmap picture(TurnDialog::kWidth, TurnDialog::kHeight);
    platform::DeviceContext dc = platform::DeviceContext::forBitmap(picture);
    banner.OnPaint(dc);

    // The numbers' colour, in the two columns the numbers are centred on.
    const platform::ColorRef text = platform::RGB(255, 204, 0);
    for (const int x : {TurnDialog::kTurnX, TurnDialog::kLastTurnX})
    {
        SCOPED_TRACE(x);
        int top = TurnDialog::kHeight, bottom = -1, left = TurnDialog::kWidth, right = -1;
        for (int yy = 0; yy < TurnDialog::kHeight; ++yy)
            for (int xx = x - 16; xx <= x + 16; ++xx)
                if (picture.pixel(xx, yy) == text)
                {
                    top = std::min(top, yy);
                    bottom = std::max(bottom, yy);
                    left = std::min(left, xx);
                    right = std::max(right, xx);
                }
        ASSERT_GE(bottom, 0) << "no number drawn";
        // Digits have no descent: their lowest row is the one above the line.
        EXPECT_EQ(bottom, TurnDialog::kTextY - 1);
        EXPECT_GE(top, TurnDialog::kTextY - 14);
        EXPECT_LE(std::abs((left + right) / 2 - x), 2);
    }
}

} // namespace
