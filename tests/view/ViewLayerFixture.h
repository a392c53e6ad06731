#pragma once

// A map view layer in a real (offscreen) window on a fixture map with the
// probe art, a manual clock and a fixed screen size.

#include "MapDrawFixture.h"

#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <memory>

namespace mapdraw_test
{

template <class View>
class ViewLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});
    }
    void TearDown() override
    {
        view.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }

    // The view on the map, with a client area of the size.
    void Make(const FixtureMap& map, int width = 400, int height = 300,
              const std::filesystem::path& art = ProbeArtFolder())
    {
        // The old scope restores its folder before the new one takes its own.
        view.reset();
        folder.reset();
        folder = std::make_unique<GameFolderScope>(art);
        ReadFixture(engine, map);
        view = std::make_unique<View>(engine);
        ASSERT_TRUE(view->Create(nullptr, {0, 0, width + 40, height + 40}));
        platform::processEvents();
        const platform::Rect client = view->clientRect(), window = view->windowRect();
        const int dw = window.width() - client.width(), dh = window.height() - client.height();
        view->moveWindow({window.left, window.top, window.left + width + dw, window.top + height + dh});
        ASSERT_EQ(view->clientRect().width(), width);
        ASSERT_EQ(view->clientRect().height(), height);
    }

    platform::ManualClock clock;
    Units engine;
    std::unique_ptr<GameFolderScope> folder;
    std::unique_ptr<View> view;
};

} // namespace mapdraw_test
