// A real window on a real display, for the smoke script: it draws through
// the layer (a paint, a masked sprite, text, a present), says it is ready
// and waits until the script has taken its screenshot. Under the unit test
// run there is no display and it is skipped.
#include "PlatformTest.h"

#include "gdi/DeviceContext.h"
#include "system/Clock.h"
#include "window/Application.h"
#include "window/Window.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace platform;

namespace
{
class SmokeWindow : public Window
{
public:
    int paints = 0;
    void OnPaint(DeviceContext& dc) override
    {
        ++paints;
        dc.fillSolidRect(clientRect(), RGB(0, 0, 160));
        dc.fillSolidRect({20, 20, 120, 80}, RGB(220, 30, 30));
    }
};
} // namespace

TEST_F(PlatformTest, SmokeRealWindowShowsWhatTheLayerDrew)
{
    const char* ready = std::getenv("TORVALE_SMOKE_READY");
    const char* done = std::getenv("TORVALE_SMOKE_DONE");
    if (!ready || !done)
        GTEST_SKIP() << "runs under scripts/ci.d/platform-smoke on a real display";

    SmokeWindow window;
    ASSERT_TRUE(window.create(nullptr, {40, 30, 40 + 320, 30 + 200}, WS_VISIBLE));
    window.setText("Torvale smoke");
    processEvents();
    window.Invalidate();
    window.UpdateWindow();
    ASSERT_GE(window.paints, 1);

    // Drawing outside a paint: a sprite through its mask, then text, shown
    // at once.
    {
        DeviceContext dc = window.clientDC();
        Bitmap sprite(40, 40);
        sprite.fill(RGB(30, 220, 30));
        MonoBitmap mask(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                mask.setPixel(x, y, RGB(255, 255, 255));
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                sprite.setPixel(x, y, RGB(0, 0, 0));
        dc.maskedBlt(200, 100, 40, 40, sprite, mask, 0, 0);
        dc.selectFont(Font("Arial", 18, FW_BOLD));
        dc.setTextColor(RGB(255, 255, 0));
        dc.setBkMode(TRANSPARENT);
        dc.textOut(20, 150, "Torvale");
    }
    window.present();
    for (int i = 0; i < 20; ++i)
    {
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ofstream(ready) << "ready\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < deadline)
    {
        processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(done)) << "the screenshot was never taken";
}
