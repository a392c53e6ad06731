// The hex information panel in an offscreen window: the hex shown and its
// boxes, the selection it holds (clicks, carriers, single-use weapons, the
// calls of the command layers), the arrows that scroll hidden boxes, details
// mode, and bad input (a hex off the map, positions off the stack, missing
// art).

#include "HexInfoFixture.h"

#include "Callback.h"
#include "Selection.h"

#include "system/Clock.h"
#include "window/InputSimulator.h"

#include <gtest/gtest.h>

using namespace hexinfo_test;
using platform::MouseAction;
using platform::Point;

namespace
{

class CountingCallback : public Callbackk
{
public:
    explicit CountingCallback(int& count) : m_count(count) {}
    void Invoke() override { ++m_count; }

private:
    int& m_count;
};

TEST_F(PanelTest, ShowsTheHotSpotHexWithOneBoxPerCounterThenTheTerrainBox)
{
    Build();
    engine.Put(2, 1, kTeam);
    engine.Put(2, 1, kRifle);
    engine.Put(2, 1, kTruck);
    Make();
    panel->ShowHex(2, 1);

    EXPECT_EQ(panel->HexX(), 2);
    EXPECT_EQ(panel->HexY(), 1);
    const std::vector<HexInfo::BoxPlace> expected = {{0, 0, kUnitW}, {1, kUnitW, kWeaponW}, {2, kUnitW + kWeaponW, kVehicleW}};
    EXPECT_EQ(panel->BoxPlaces(), expected);
    EXPECT_EQ(panel->EntryCount(), 3);
    EXPECT_EQ(panel->EntryName(0), "Team");
    EXPECT_EQ(panel->EntryName(2), "Truck");

    // The frames in their normal halves, the terrain box after the last box.
    const int terrainLeft = kUnitW + kWeaponW + kVehicleW;
    EXPECT_EQ(Front(5, 120), FrameColour(kRepublican, 0, false));
    EXPECT_EQ(Front(kUnitW + 5, 120), FrameColour(kRepublican, 2, false));
    EXPECT_EQ(Front(kUnitW + kWeaponW + 5, 124), FrameColour(kRepublican, 3, false));
    EXPECT_EQ(Front(kUnitW + kWeaponW + 5, 60), CellColour(53, 0, 0)); // the vehicle picture, cell 0
    EXPECT_EQ(Front(terrainLeft + 2, 120), kTerrainColour);
    // The blank tile beyond it.
    EXPECT_EQ(Front(terrainLeft + kTerrainW + 2, 120), kBlankColour);
}

} // namespace
