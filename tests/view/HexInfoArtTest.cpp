// The hex panel drawn with the art the generator draws into the build's game
// folder: a vehicle's or a gun's picture shares its box with the state lines,
// which begin 134 pixels into the box, and the picture must show whole
// beside them. Each probe compares every opaque pixel of the picture's sheet
// cell with the panel's window after the panel drew itself.

#include "HexInfoFixture.h"

#include "Dib.h"
#include "XCBitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace hexinfo_test;

namespace
{

const std::filesystem::path kGame = std::filesystem::path(TORVALE_BINARY_DIR) / "game";

struct PictureCase
{
    const char* what;
    int item;
    const char* sheet;
    int cell, perRow;
};

class PanelArtTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        if (!std::filesystem::exists(kGame / "Info/Vehicles.bmp") || !std::filesystem::exists(kGame / "Info/Guns.bmp") ||
            !std::filesystem::exists(kGame / "Republican/Vehiclebox.bmp"))
            GTEST_SKIP() << "no generated art in " << kGame << " (the torvale_art target draws it)";
        Build(DefaultMap(), kGame);
        Make(1200);
    }
};

TEST_F(PanelArtTest, VehicleAndGunPicturesShowWholeBesideTheStateLines)
{
    // Pictures 0, 1, 2 of the test vehicles and picture 1 of the towed gun.
    const PictureCase cases[] = {
        {"truck", kTruck, "Info/Vehicles.bmp", 0, 4},
        {"tank", kTank, "Info/Vehicles.bmp", 1, 4},
        {"amphibian", kSub, "Info/Vehicles.bmp", 2, 4},
        {"towed gun", kHowitzer, "Info/Guns.bmp", 1, 2},
    };
    constexpr int kCellW = 260, kCellH = 120, kTop = 4;
    int x = 0;
    for (const PictureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine.Put(x, 1, c.item);
        panel->ShowHex(x, 1);
        ++x;
        ASSERT_FALSE(panel->BoxPlaces().empty());
        const HexInfo::BoxPlace box = panel->BoxPlaces().front();
        ASSERT_EQ(box.width, kCellW) << "the generated vehicle frame is as wide as a picture cell";

        // The name plate lies over the picture's foot and the status labels
        // (" UNCREWED " for the gun) over its left part by design; all else
        // of the picture is to be seen.
        const PanelDrawList list = panel->Compose();
        platform::Rect plate{};
        std::vector<platform::Rect> labels;
        for (const PanelDraw& d : list)
        {
            if (d.op == PanelDraw::Picture && d.picture == PanelPicture::UnitName)
                plate = d.dest;
            if (d.op == PanelDraw::Text && d.effect == TextEffect::Outline)
                labels.push_back({d.dest.left - 1, d.dest.top - 1, d.dest.right + 1, d.dest.bottom + 1});
        }
        ASSERT_FALSE(plate.isEmpty());
        auto overlaid = [&](platform::Point p) {
            if (plate.contains(p))
                return true;
            for (const platform::Rect& r : labels)
                if (r.contains(p))
                    return true;
            return false;
        };

        const XCBitmap sheet(Dib(c.sheet));
        ASSERT_FALSE(sheet.isNull());
        const int sx = (c.cell % c.perRow) * kCellW, sy = (c.cell / c.perRow) * kCellH;
        int opaque = 0, hidden = 0, rightmostHidden = -1;
        for (int cy = 0; cy < kCellH && kTop + cy < HexInfo::kPanelHeight; ++cy)
            for (int cx = 0; cx < kCellW; ++cx)
            {
                if (!sheet.IsOpaqueAt(sx + cx, sy + cy) || overlaid({box.left + cx, kTop + cy}))
                    continue;
                ++opaque;
                if (Front(box.left + cx, kTop + cy) != sheet.pixel(sx + cx, sy + cy))
                {
                    ++hidden;
                    rightmostHidden = std::max(rightmostHidden, cx);
                }
            }
        EXPECT_GT(opaque, 800) << "the cell holds a picture";
        EXPECT_EQ(hidden, 0) << "of " << opaque << " picture pixels, " << hidden
                             << " are drawn over, the rightmost " << rightmostHidden << " pixels into the box";
    }
}

} // namespace
