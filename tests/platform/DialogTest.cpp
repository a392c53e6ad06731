/*
 * Takes modal and modeless dialogs through creation, initialisation, ending and removal, and
 * checks what they report at each stage. RecordingDialog adds a word to its event list from each
 * handler it overrides, so comparing one list proves both which handlers ran and in what order.
 * Since doModal() returns only when the dialog has ended, whatever must happen meanwhile goes into
 * a Poster: the test posts it a message first, and the dialog's own loop delivers that message.
 * The last tests nest loops and windows to fix which of them a close or a cancel reaches.
 */
#include "DialogFixture.h"

#include "window/Application.h"
#include "window/Dialog.h"
#include "window/FrameWindow.h"
#include "window/MessagePump.h"
#include "window/InputSimulator.h"

#include "Logging.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace
{
class RecordingDialog : public Dialog
{
public:
    using Dialog::Dialog;
    // Destroying here, while the object is still a RecordingDialog, lets OnDestroy reach the
    // override below; from a base destructor the virtual call would no longer come here.
    ~RecordingDialog() override { destroy(); }

    std::vector<std::string> events;
    std::function<void(RecordingDialog&)> onInit;

    bool OnInitDialog() override
    {
        // Records the visibility before onInit runs, so nothing the hook does can change this
        // word.
        events.push_back(isVisible() ? "init shown" : "init hidden");
        if (onInit)
            onInit(*this);
        return true;
    }
    void OnDestroy() override { events.push_back("destroy"); }
    void OnOK() override
    {
        // Recorded before the base handler, so "ok" stands ahead of whatever ending the dialog
        // sets off.
        events.push_back("ok");
        Dialog::OnOK();
    }
    void OnCancel() override
    {
        events.push_back("cancel");
        Dialog::OnCancel();
    }
};

// Runs its function when a posted message arrives: something to happen
// inside a modal dialog's message loop.
class Poster : public Window
{
public:
    std::function<void()> run;
    // Ignores the message number and its parameters, so whatever is delivered here triggers run.
    void OnMessage(unsigned, WParam, LParam) override
    {
        if (run)
            run();
    }
};

class DialogTest : public DialogFixture
{
};
} // namespace

TEST_F(DialogTest, AModelessDialogIsInitialisedBeforeItIsShown)
{
    Window owner;
    ASSERT_TRUE(owner.create(nullptr, {0, 0, 300, 200}, WS_VISIBLE));
    RecordingDialog dialog("BlankDialog", &owner);
    EXPECT_EQ(dialog.templateName(), "BlankDialog");
    EXPECT_EQ(dialog.owner(), &owner);
    ASSERT_TRUE(dialog.createModeless());
    // The single entry shows that initialisation ran once, with the window still hidden, although
    // createModeless() has shown it by the time it returns.
    EXPECT_EQ(dialog.events, std::vector<std::string>{"init hidden"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_FALSE(dialog.hasEnded());
    EXPECT_FALSE(dialog.createModeless()) << "one window at a time";
}

TEST_F(DialogTest, EnterEscapeAndCloseRequestsEndTheDialog)
{
    struct Case
    {
        const char* name;
        std::function<void(Dialog&)> act;
        int result;
        const char* handler;
    };
    const Case cases[] = {
        {"enter", [](Dialog& d) { simulateKey(d, VK_RETURN, true); }, IDOK, "ok"},
        {"escape", [](Dialog& d) { simulateKey(d, VK_ESCAPE, true); }, IDCANCEL, "cancel"},
        {"close request",
         [](Dialog& d)
         {
             // postClose() only queues the request; processEvents() must deliver it before the
             // expectations below look at the dialog.
             d.postClose();
             processEvents();
         },
         IDCANCEL, "cancel"},
    };
    for (const Case& c : cases)
    {
        // A fresh dialog for each case: an ended modeless one keeps its window, and a second
        // createModeless() would be refused.
        RecordingDialog dialog("BlankDialog");
        ASSERT_TRUE(dialog.createModeless()) << c.name;
        c.act(dialog);
        EXPECT_TRUE(dialog.hasEnded()) << c.name;
        EXPECT_EQ(dialog.result(), c.result) << c.name;
        EXPECT_EQ(dialog.events.back(), c.handler) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name << ": an ended modeless dialog is hidden";
        EXPECT_TRUE(dialog.isCreated()) << c.name << ": and stays until it is removed";
    }
}

TEST_F(DialogTest, OtherKeysDoNotEndTheDialog)
{
    RecordingDialog dialog("BlankDialog");
    ASSERT_TRUE(dialog.createModeless());
    simulateKey(dialog, 'A', true);
    simulateKey(dialog, VK_SPACE, true);
    EXPECT_FALSE(dialog.hasEnded());
}

TEST_F(DialogTest, AModalDialogThatEndsInItsInitialisationIsNeverShown)
{
    RecordingDialog dialog("BlankDialog", nullptr, Dialog::Frame::Bare);
    // Starts true so that the check below also fails if onInit never runs.
    bool shown = true;
    dialog.onInit = [&](RecordingDialog& d)
    {
        d.endDialog(IDCANCEL);
        shown = d.isVisible();
    };
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_FALSE(shown);
    // There is no "cancel", because endDialog() was called directly and not through OnCancel.
    // "destroy" shows that doModal() removes the window itself.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"init hidden", "destroy"}));
    EXPECT_FALSE(dialog.isCreated());
}

TEST_F(DialogTest, AModalDialogRunsTheMessagesUntilItEnds)
{
    Poster poster;
    ASSERT_TRUE(poster.create(nullptr, {0, 0, 10, 10}, 0));
    RecordingDialog dialog("BlankDialog");
    bool modalWhileRunning = false;
    poster.run = [&]
    {
        modalWhileRunning = dialog.isModal() && dialog.isVisible();
        simulateKey(dialog, VK_RETURN, true);
    };
    // Posted before doModal(), which blocks; the message waits in the queue until the dialog's
    // loop takes it.
    poster.post(WM_USER, 0, 0);
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_TRUE(modalWhileRunning);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"init hidden", "ok", "destroy"}));
    EXPECT_FALSE(dialog.isCreated());

    // The same object shows again.
    dialog.events.clear();
    poster.run = [&] { dialog.postClose(); };
    poster.post(WM_USER, 0, 0);
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"init hidden", "cancel", "destroy"}));
}

TEST_F(DialogTest, AModalLoopEndsWhenItsWindowIsRemoved)
{
    Poster poster;
    ASSERT_TRUE(poster.create(nullptr, {0, 0, 10, 10}, 0));
    RecordingDialog dialog("BlankDialog");
    poster.run = [&] { dialog.destroy(); };
    poster.post(WM_USER, 0, 0);
    // Neither IDOK nor IDCANCEL: a window removed without endDialog() leaves the result at 0.
    EXPECT_EQ(dialog.doModal(), 0);
    EXPECT_FALSE(dialog.isCreated());
}

TEST_F(DialogTest, AMaximisedDialogFillsTheScreen)
{
    RecordingDialog dialog("BlankDialog", nullptr, Dialog::Frame::Bare);
    dialog.onInit = [](RecordingDialog& d) { d.maximize(); };
    ASSERT_TRUE(dialog.createModeless());
    EXPECT_TRUE(dialog.isMaximized());
}

namespace
{
class ClosingFrame : public FrameWindow
{
public:
    int closeRequests = 0;
    void OnClose() override
    {
        // Counted before the base handler, which may destroy the window.
        ++closeRequests;
        FrameWindow::OnClose();
    }
};
} // namespace

TEST_F(DialogTest, AMainWindowsCloseWaitsUntilTheModalDialogAboveItHasEnded)
{
    ClosingFrame frame;
    ASSERT_TRUE(frame.createFrame("Torvale", {0, 0, 300, 200}, true));
    Poster poster;
    ASSERT_TRUE(poster.create(nullptr, {0, 0, 10, 10}, 0));
    RecordingDialog dialog("BlankDialog", &frame);
    int step = 0;
    bool frameKeptWhileOpen = false;
    poster.run = [&]
    {
        if (step++ == 0)
        {
            // The close is handled by the dialog's loop before this second message.
            frame.postClose();
            poster.post(WM_USER, 0, 0);
            return;
        }
        // The close was queued ahead of this message, so a count of 0 means the loop took it and
        // held it back from OnClose.
        frameKeptWhileOpen = frame.isCreated() && frame.closeRequests == 0;
        simulateKey(dialog, VK_RETURN, true);
    };
    poster.post(WM_USER, 0, 0);
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_TRUE(frameKeptWhileOpen);
    EXPECT_TRUE(frame.isCreated()) << "the code that opened the dialog still has its window";
    // The held close reaches the frame only now, once doModal() has returned.
    processEvents();
    EXPECT_EQ(frame.closeRequests, 1);
    EXPECT_FALSE(frame.isCreated());
}

TEST_F(DialogTest, CancellingTheInnermostModalLoopEndsItAsItsCloseButtonDoes)
{
    EXPECT_FALSE(isInModalLoop());
    EXPECT_FALSE(cancelInnermostModalLoop());
    Poster poster;
    ASSERT_TRUE(poster.create(nullptr, {0, 0, 10, 10}, 0));
    RecordingDialog outer("BlankDialog");
    RecordingDialog inner("BlankDialog");
    std::vector<int> results;
    bool inLoop = false;
    int step = 0;
    poster.run = [&]
    {
        // The step is advanced before the case runs. That matters in case 0, where inner.doModal()
        // delivers the next message into this same function: the nested call finds step 1 and
        // cancels the inner loop, and only then does case 0 go on to post the message for step 2.
        switch (step++)
        {
        case 0:
            // A dialog opened from the first: cancelling ends the inner one only.
            poster.post(WM_USER, 0, 0);
            results.push_back(inner.doModal());
            EXPECT_FALSE(outer.hasEnded());
            poster.post(WM_USER, 0, 0);
            break;
        case 1:
            inLoop = isInModalLoop();
            EXPECT_TRUE(cancelInnermostModalLoop());
            break;
        default:
            EXPECT_TRUE(cancelInnermostModalLoop());
            break;
        }
    };
    poster.post(WM_USER, 0, 0);
    results.push_back(outer.doModal());
    EXPECT_TRUE(inLoop);
    // The inner result is pushed first, inside case 0; the outer one follows when its own
    // doModal() returns.
    EXPECT_EQ(results, (std::vector<int>{IDCANCEL, IDCANCEL}));
    EXPECT_EQ(inner.events, (std::vector<std::string>{"init hidden", "cancel", "destroy"}));
    EXPECT_EQ(outer.events, (std::vector<std::string>{"init hidden", "cancel", "destroy"}));
    EXPECT_FALSE(isInModalLoop());
}
