// Real windows on a real display, for the smoke script: one draws through
// the layer (a paint, a masked sprite, text, a present), says it is ready
// and waits until the script has taken its screenshot; another takes a key
// the script presses while it pumps messages. Under the unit test run there
// is no display and they are skipped.
#include "PlatformTest.h"

#include "gdi/DeviceContext.h"
#include "system/Clock.h"
#include "window/Application.h"
#include "window/InputClock.h"
#include "window/MessagePump.h"
#include "window/Window.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace platform;

namespace
{
// Handles the messages (through processEvents or pumpMessages) every 20 ms,
// the given number of times.
void HandleEvery20ms(void (*handle)(), int times)
{
    for (int i = 0; i < times; ++i)
    {
        handle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The same until the file exists or the seconds are over; whether it exists.
bool HandleUntilFile(void (*handle)(), const char* file, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
    {
        handle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::filesystem::exists(file);
}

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
    HandleEvery20ms(processEvents, 20);
    std::ofstream(ready) << "ready\n";
    EXPECT_TRUE(HandleUntilFile(processEvents, done, 60)) << "the screenshot was never taken";
}

namespace
{
// A plain window that notes when its first input came and then ends the
// message loop.
class FirstInputWindow : public Window
{
public:
    std::optional<std::uint64_t> firstInputAt;
    void OnPaint(DeviceContext& dc) override { dc.fillSolidRect(clientRect(), RGB(0, 0, 160)); }

protected:
    void Note(std::uint64_t at)
    {
        if (!firstInputAt)
        {
            firstInputAt = at;
            Application::quit();
        }
    }
};

// Runs the message loop until something ends it, for 3 s at the most.
void RunTheMessageLoopFor3sAtMost()
{
    Timer limit([] { Application::quit(); });
    limit.start(3000);
    int argc = 1;
    char name[] = "torvale-test";
    char* argv[] = {name, nullptr};
    Application(argc, argv).exec();
    limit.stop();
}

// Notes when the first key came; the clock counts from its first reading,
// so a key within the first millisecond comes at 0.
class KeyWindow : public FirstInputWindow
{
public:
    void OnKeyDown(unsigned, unsigned, unsigned) override { Note(tickCount()); }
};
} // namespace

// A key pressed while an action pumps messages waits until the action is
// over, and then comes at once: the message loop must not sleep on it until
// some other input wakes it. The script presses the key once the window says
// it pumps, and says so.
TEST_F(PlatformTest, SmokeAKeyPressedDuringAPumpArrivesOnceTheActionIsOver)
{
    const char* pumping = std::getenv("TORVALE_SMOKE_PUMPING");
    const char* pressed = std::getenv("TORVALE_SMOKE_PRESSED");
    if (!pumping || !pressed)
        GTEST_SKIP() << "runs under scripts/ci.d/platform-smoke on a real display";

    KeyWindow window;
    ASSERT_TRUE(window.create(nullptr, {40, 30, 40 + 320, 30 + 200}, WS_VISIBLE));
    window.setText("Torvale pump");
    window.setFocus();
    HandleEvery20ms(processEvents, 20);

    // The action: it pumps between its steps until well after the key came.
    std::ofstream(pumping) << "pumping\n";
    ASSERT_TRUE(HandleUntilFile(pumpMessages, pressed, 30)) << "the script never pressed the key";
    HandleEvery20ms(pumpMessages, 25);
    EXPECT_FALSE(window.firstInputAt) << "the key came inside the action's pumps";

    // Back in the message loop, with no other input: the key ends the loop
    // long before the timer would.
    const std::uint64_t over = tickCount();
    RunTheMessageLoopFor3sAtMost();
    ASSERT_TRUE(window.firstInputAt) << "the key never came";
    EXPECT_LT(*window.firstInputAt - over, 1000u) << "the key waited in the queue after the action";
}

namespace
{
// Notes the window system's time of when the first click was made.
class ClickWindow : public FirstInputWindow
{
public:
    void OnLButtonDown(unsigned, Point) override { Note(messageTime()); }
};
} // namespace

// A click made while an action pumps messages arrives after the action with
// the window system's time of when it was made: before a reading of the
// input clock taken when the action was over. The script clicks once the
// window says it pumps, and says so.
TEST_F(PlatformTest, SmokeAClickMadeDuringAPumpIsStampedBeforeTheActionEnded)
{
    const char* pumping = std::getenv("TORVALE_SMOKE_CLICK_PUMPING");
    const char* clicked = std::getenv("TORVALE_SMOKE_CLICKED");
    if (!pumping || !clicked)
        GTEST_SKIP() << "runs under scripts/ci.d/platform-smoke on a real display";

    ClickWindow window;
    ASSERT_TRUE(window.create(nullptr, {40, 30, 40 + 320, 30 + 200}, WS_VISIBLE));
    window.setText("Torvale click");
    HandleEvery20ms(processEvents, 20);
    const std::uint64_t before = inputClockNow();
    ASSERT_NE(before, 0u) << "the window system's input clock cannot be read";

    std::ofstream(pumping) << "pumping\n";
    ASSERT_TRUE(HandleUntilFile(pumpMessages, clicked, 30)) << "the script never clicked";
    HandleEvery20ms(pumpMessages, 25);
    EXPECT_FALSE(window.firstInputAt) << "the click came inside the action's pumps";
    const std::uint64_t over = inputClockNow();
    EXPECT_FALSE(madeBefore(over, before)) << "the input clock went back";

    RunTheMessageLoopFor3sAtMost();
    ASSERT_TRUE(window.firstInputAt) << "the click never came";
    EXPECT_TRUE(madeBefore(*window.firstInputAt, over)) << "made at " << *window.firstInputAt << ", over at " << over;
    EXPECT_FALSE(madeBefore(*window.firstInputAt, before)) << "made at " << *window.firstInputAt << ", window up at " << before;
}
