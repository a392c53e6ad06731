#pragma once

// The Units and Info layers in a real (offscreen) window with the demo
// battle read into its engine; the test decides whether the side to move is
// played on this machine.

#include "app/FrameFixture.h"

#include "StatusMenu.h"

#include "Control.h"
#include "Counter.h"
#include "UnitItem.h"
#include "Units.h"

#include "window/Application.h"

#include <filesystem>
#include <fstream>
#include <memory>

class CommandWindow : public StatusMenu
{
public:
    bool remote = false;
    bool IsLocalControl() override { return !remote && StatusMenu::IsLocalControl(); }
};

class CommandWindowFixture : public FrameFixture
{
protected:
    void Make()
    {
        frame = std::make_unique<CommandWindow>();
        ASSERT_TRUE(frame->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        std::ifstream in(GameFolder() / "demo.scn", std::ios::binary);
        ASSERT_TRUE(in);
        ASSERT_TRUE(
            ReadIntoFreshEngine(frame->Engine(), [&](Control& fresh) { return fresh.StartScenario(in, 0); }));
    }

    Control& Engine() { return frame->Engine(); }

    // A counter of the order-of-battle unit with the id.
    Counter CounterOf(int id)
    {
        auto* unit = dynamic_cast<UnitItem*>(Engine().Order().FindById(id));
        EXPECT_NE(unit, nullptr) << id;
        return Counter(unit);
    }

    void TearDown() override
    {
        frame.reset();
        FrameFixture::TearDown();
    }

    std::unique_ptr<CommandWindow> frame;
};
