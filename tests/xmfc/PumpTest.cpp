/*
 * Checks how a pump run inside a long action differs from the ordinary message loop. Messages
 * reach a window through post, and a close request through postCloseRequest. PumpMessages delivers
 * the posted messages at once but leaves a close waiting, and processEvents, standing for the
 * message loop, carries the close out.
 */
#include "XmfcTest.h"

#include "Drawing.h"

#include "window/Application.h"
#include "window/MessagePump.h"
#include "window/Window.h"

#include <vector>

using namespace platform;

namespace
{
class Receiver : public Window
{
public:
    std::vector<unsigned> messages;
    bool pumpedDuringMessage = false;
    void OnMessage(unsigned id, WParam, LParam) override
    {
        messages.push_back(id);
        // Overwritten at each message, so after the pump it tells about the last one delivered.
        pumpedDuringMessage = isPumpingMessages();
    }
};

class PumpTest : public XmfcTest
{
};
} // namespace

TEST_F(PumpTest, PumpMessagesDeliversWhatIsWaitingAndReturns)
{
    Receiver window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 40, 40}, WS_VISIBLE));
    window.post(WM_USER + 1, 0, 0);
    window.post(WM_USER + 2, 0, 0);
    PumpMessages();
    EXPECT_EQ(window.messages, (std::vector<unsigned>{WM_USER + 1, WM_USER + 2}));
    EXPECT_TRUE(window.pumpedDuringMessage);
    EXPECT_FALSE(isPumpingMessages());
}

TEST_F(PumpTest, ACloseDuringALongActionHappensWhenTheActionEnds)
{
    Receiver window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 40, 40}, WS_VISIBLE));
    processEvents();
    ASSERT_TRUE(window.isVisible());
    // A paced action: steps with the pump between them; the player closes
    // the window after the first step.
    for (int step = 0; step < 3; ++step)
    {
        if (step == 1)
            postCloseRequest(window);
        // At step 1 the pump meets the waiting close request, yet the window must stay visible in
        // steps 1 and 2.
        PumpMessages();
        EXPECT_TRUE(window.isVisible()) << "step " << step << ": the window stays while the action runs";
    }
    processEvents(); // back in the message loop
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PumpTest, ACloseRequestOutsideAnyActionClosesAtOnce)
{
    Receiver window;
    ASSERT_TRUE(window.create(nullptr, {0, 0, 40, 40}, WS_VISIBLE));
    postCloseRequest(window);
    processEvents();
    EXPECT_FALSE(window.isVisible());
}
