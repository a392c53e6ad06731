#pragma once

// The View menu's layer in a real (offscreen) window with the demo battle
// read into its engine. The test decides whether the 3D art counts as
// there, and may hold the Alt key or put the window into a network mode.

#include "app/FrameFixture.h"

#include "DisplayMenu.h"

#include "Control.h"
#include "Item.h"
#include "Units.h"

#include "window/Application.h"
#include "window/InputSimulator.h"
#include "window/WindowTypes.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

class DisplayWindow : public DisplayMenu
{
public:
    // Unset: the game folder decides whether the 3D views exist.
    std::optional<bool> art3D;

    void SetMode(int mode) { m_mode = mode; }
    void SetLocalSideForTest(int side) { m_localSide = side; }
    void HoldAlt(bool held)
    {
        if (held)
            OnKeyDown(platform::VK_MENU, 1, 0);
        else
            OnKeyUp(platform::VK_MENU, 1, 0);
    }

protected:
    bool Has3DViews() const override { return art3D ? *art3D : DisplayMenu::Has3DViews(); }
};

class DisplayMenuFixture : public FrameFixture
{
protected:
    void Make(std::optional<bool> art3D = true)
    {
        frame = std::make_unique<DisplayWindow>();
        frame->art3D = art3D;
        ASSERT_TRUE(frame->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        platform::processEvents();
        std::ifstream in(GameFolder() / "demo.scn", std::ios::binary);
        ASSERT_TRUE(in);
        ASSERT_TRUE(
            ReadIntoFreshEngine(frame->Engine(), [&](Control& fresh) { return fresh.StartScenario(in, 0); }));
    }

    Control& Engine() { return frame->Engine(); }
    MapView& View() { return frame->View(); }

    Item* ItemOf(int id)
    {
        Item* item = Engine().Order().FindById(id);
        EXPECT_NE(item, nullptr) << id;
        return item;
    }

    void TearDown() override
    {
        frame.reset();
        FrameFixture::TearDown();
    }

    std::unique_ptr<DisplayWindow> frame;
};
