#include "PlatformTest.h"

#include "system/Clock.h"
#include "window/Application.h"
#include "window/FrameWindow.h"
#include "window/MessagePump.h"

#include <csignal>

using namespace platform;

namespace
{
class Frame : public FrameWindow
{
public:
    int closeRequests = 0;
    bool cutWhenAsked = false;
    void OnClose() override
    {
        ++closeRequests;
        cutWhenAsked = arePausesCutShort();
        FrameWindow::OnClose();
    }
};

class PausesCutShortTest : public PlatformTest
{
protected:
    void TearDown() override
    {
        cutPausesShortWhen(nullptr);
        cutPausesShort(false);
    }
};
} // namespace

// A termination request arrives while a long action paces itself with
// pauses: from then on its pauses take no time.
TEST_F(PausesCutShortTest, PausesTakeNoTimeOnceATerminationRequestIsSet)
{
    volatile std::sig_atomic_t stop = 0;
    cutPausesShortWhen(&stop);
    ManualClock clock(1000);
    pause(500);
    EXPECT_EQ(clock.now(), 1500u);
    EXPECT_FALSE(arePausesCutShort());
    stop = 1;
    EXPECT_TRUE(arePausesCutShort());
    pause(500);
    pause(2000);
    EXPECT_EQ(clock.now(), 1500u) << "a pause waited after the termination request";
}

// The player closes the main window while a long action runs: the close
// waits for the action, whose pauses are cut short meanwhile; once the close
// is handled, pauses take their time again.
TEST_F(PausesCutShortTest, AMainWindowCloseHeldByALongActionCutsItsPausesShortUntilItIsHandled)
{
    Frame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 200, 100}, true));
    processEvents();
    ManualClock clock;
    for (int step = 0; step < 4; ++step)
    {
        if (step == 1)
            frame.postClose();
        pumpMessages();
        pause(300);
        EXPECT_EQ(frame.closeRequests, 0) << "step " << step;
    }
    EXPECT_EQ(clock.now(), 300u) << "the steps after the close waited";
    EXPECT_TRUE(arePausesCutShort());
    processEvents(); // back in the message loop
    EXPECT_EQ(frame.closeRequests, 1);
    EXPECT_FALSE(frame.cutWhenAsked) << "the close's own questions would run with pauses cut short";
    EXPECT_FALSE(arePausesCutShort());
    pause(300);
    EXPECT_EQ(clock.now(), 600u);
}
