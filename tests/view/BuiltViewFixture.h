#pragma once

// A map view layer in a real (offscreen) window on an engine built from a
// fixture map, in an art folder of the test's own, with a manual clock and
// a fixed screen size; blinking and hex outlines off so that pictures hold
// only what the test draws.

#include "MapDrawFixture.h"

#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace mapdraw_test
{

// Engine: built with Build(map); View: a map view layer made on the engine.
template <class Engine, class View>
class BuiltViewTest : public ::testing::Test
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
        folder.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }

    // A fresh engine on the map and the view on it, in the art folder, with
    // a client area of the size.
    void MakeView(const FixtureMap& map, const std::filesystem::path& art, int width, int height)
    {
        // The old scope restores its folder before the new one takes its own.
        view.reset();
        folder.reset();
        folder = std::make_unique<GameFolderScope>(art);
        engine = std::make_unique<Engine>();
        engine->Build(map);
        view = std::make_unique<View>(*engine);
        ASSERT_TRUE(view->Create(nullptr, {0, 0, width + 40, height + 40}));
        platform::processEvents();
        const platform::Rect client = view->clientRect(), window = view->windowRect();
        const int dw = window.width() - client.width(), dh = window.height() - client.height();
        view->moveWindow({window.left, window.top, window.left + width + dw, window.top + height + dh});
        view->SetBlinkHotSpot(false);
        view->SetHexOutlines(false);
    }

    // A pixel of the map picture, read from the back buffer after a redraw.
    platform::ColorRef At(int x, int y)
    {
        return view->BackBitmap().pixel(x - view->ScrollOriginX(), y - view->ScrollOriginY());
    }
    int Cx(int x, int y) const { return view->HexPixelX(x, y); }
    int Cy(int x, int y) const { return view->HexPixelY(x, y); }

    platform::ManualClock clock;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameFolderScope> folder;
    std::unique_ptr<View> view;
};

} // namespace mapdraw_test
