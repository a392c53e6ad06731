// The unit layer of the 2D modes: stack positions, counter faces with
// backgrounds, pictures and symbols at pixel probes, the weapons modes,
// highlights, company patches, special markers, objectives and the other
// hex markers, bad picture numbers, nationalities and facings, the
// engine's answers to the terrain layer, and the overview marks.

#include "ForcesDrawFixture.h"

#include "CompoundItem.h"
#include "Direction.h"
#include "Objective.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace forces_test;
using platform::Bitmap;
using platform::DeviceContext;
using platform::Point;

namespace
{

// The hex most tests put their counters on. It lies inside the 10 x 8 map of Clear(), and probes
// are offsets in pixels from its centre.
constexpr int X = 3, Y = 3;

// No terrain is set here. A test that needs some sets it on its own copy of the map before the
// view is made.
FixtureMap Clear() { return FixtureMap(10, 8); }

// The background column of nation 0 (Republican).
ColorRef Background(int column) { return ArtColour(ArtNation0, column, 0); }

} // namespace

// Expected positions are spread evenly about the hex centre: a step is 4 pixels right and up at
// full size and 2 zoomed out. Four drawn teams thus run from -6 over -2 and 2 to 6, and three
// zoomed-out teams from -2 over 0 to 2.
TEST_F(ForcesDrawTest, StacksStepUpAndRightFromTheBottomAndVehiclesStandAtTheCentre)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<std::string> stack; // top first
        std::vector<Point> offsets;     // from the centre, bottom first
    };
    // The size of the list matters as much as its points. Six teams give four positions. A bottom
    // truck repeats the point of the first team and adds no step, so the two teams above it stand
    // as two teams alone would. The gun on top of a team leaves a list of one.
    const std::vector<Case> cases = {
        {"one team", 0, {"team"}, {{0, 0}}},
        {"six teams draw four", 0,
         {"team", "other", "leader", "team", "other", "leader"},
         {{-6, 6}, {-2, 2}, {2, -2}, {6, -6}}},
        {"three teams zoomed out", 1, {"team", "other", "leader"}, {{-2, 2}, {0, 0}, {2, -2}}},
        {"a vehicle at the bottom", 0, {"team", "other", "truck"}, {{-2, 2}, {-2, 2}, {2, -2}}},
        {"a towed gun stays put", 0, {"gun", "team"}, {{0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(Clear());
        view->SetViewMode(c.mode, X, Y);
        // Add appends at the bottom, so adding in the order of the table leaves the first name on
        // top, while the expected positions run from the bottom up.
        for (const std::string& name : c.stack)
            engine->Add(X, Y, name);
        std::vector<Point> expected;
        for (const Point& o : c.offsets)
            expected.push_back({Cx(X, Y) + o.x, Cy(X, Y) + o.y});
        EXPECT_EQ(view->StackPositions(X, Y), expected);
    }
}

// The probes rest on the sizes in the art sheets. A 64 x 64 background covers cx - 32 to cx + 31,
// so +31 is inside and +33 outside. The 44 x 36 picture covers cx - 22 to cx + 21, so +25 shows
// bare background. The symbol is an 8 x 8 square, so cy + 10 shows the picture beneath it.
TEST_F(ForcesDrawTest, ACounterShowsItsBackgroundItsPictureAndItsSymbols)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    engine->Add(X, Y, "team");
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), SymbolColour(55)) << "a team as its symbol";
    EXPECT_EQ(At(cx + 25, cy), Background(0));
    EXPECT_EQ(At(cx + 31, cy + 31), Background(0));
    EXPECT_NE(At(cx + 33, cy), Background(0));

    // The probes follow without a RedrawAll, so the setter has to repaint the view itself. Changes
    // made directly in the engine, like the status changes below, need the explicit redraw.
    view->SetNatoSymbols(false);
    // The units sheet has 5 columns, so picture 7 is column 2, row 1. The next probe is one pixel
    // in from the top left corner of the same cell and checks that the picture is centred.
    EXPECT_EQ(At(cx, cy + 10), ArtColour(ArtUnits, 7 % 5, 7 / 5)) << "picture 7";
    EXPECT_EQ(At(cx - 21, cy - 17), ArtColour(ArtUnits, 2, 1));
    EXPECT_EQ(At(cx + 25, cy), Background(0));

    // Status symbols over the face.
    engine->StackAt(X, Y).First()->value.SetStatus(Counter::Pinned);
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), SymbolColour(28));
    // Pinned has to go first, because its symbol 28 would otherwise compete with symbol 29 for the
    // same centre pixel.
    engine->StackAt(X, Y).First()->value.ClearStatus(Counter::Pinned);
    engine->StackAt(X, Y).First()->value.SetStatus(Counter::Demoralized);
    engine->StackAt(X, Y).First()->value.SetStatus(Counter::GasMask);
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), SymbolColour(29));
    // The cell is still column 2, row 1. Since the sheet's id is part of the colour, this probe
    // tells the two unit sheets apart although the picture number is the same.
    EXPECT_EQ(At(cx, cy + 10), ArtColour(ArtUnitsAlt, 2, 1)) << "masks on: the other sheet";
}

// With symbols on, a leader shows 48 plus the level of its parent formation; with them off, symbol
// 66 lies over its picture.
TEST_F(ForcesDrawTest, LeadersShowTheirFormationsLevelOrTheirMark)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    engine->Add(X, Y, "leader");
    view->RedrawAll();
    const int level = engine->Unit("leader")->Parent()->Level();
    // The level must stay within 0 to 6. Level 7 would give 48 + 7 = 55, which is the symbol of a
    // team, and the probe could no longer tell a leader from a team.
    ASSERT_GE(level, 0);
    ASSERT_LE(level, 6);
    EXPECT_EQ(At(cx, cy), SymbolColour(48 + level));
    view->SetNatoSymbols(false);
    EXPECT_EQ(At(cx, cy), SymbolColour(66));
    EXPECT_EQ(At(cx, cy + 10), ArtColour(ArtUnits, 2, 0)) << "picture 2";
}

// A vehicle picture is 50 x 24, so cx + 20 is on it and cx + 30 is past it but still on the 64
// wide background. The centre pixel shows whichever symbol was drawn last, or the picture when
// there is none.
TEST_F(ForcesDrawTest, VehiclesStandOnTheirOwnBackgroundWithTheirFacing)
{
    struct Case
    {
        const char* name;
        const char* vehicle;
        int facing;
        std::uint32_t status;
        int centreSymbol; // -1: the picture shows at the centre
    };
    // For the bridger facing UpR the centre shows 34, the arrow for DnL, so the opposite arrow
    // must be drawn after its own arrow 31. Facing 64 is none of the six directions. The immobile
    // arrow for Dn is 81, close below the gas symbols that start at 84, so a number worked out
    // from a bad facing could land among them.
    const Case cases[] = {
        {"facing UpR", "truck", Direction::UpR, 0, 31},
        {"immobile, facing Dn", "truck", Direction::Dn, Counter::Immobile, 81},
        {"destroyed", "truck", Direction::Up, Counter::Destroyed, 41},
        {"a bridge vehicle shows the opposite arrow as well", "bridger", Direction::UpR, 0, 34},
        {"several facing bits give no arrow", "truck", Direction::Up | Direction::Dn, 0, -1},
        {"no facing, no arrow (and no gas symbol)", "truck", 64, Counter::Immobile, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make(Clear());
        const int cx = Cx(X, Y), cy = Cy(X, Y);
        Counter& truck = engine->Add(X, Y, c.vehicle, c.status);
        truck.SetFacing(Direction(c.facing));
        view->RedrawAll();
        const int picture = engine->Unit(c.vehicle)->Picture();
        // The vehicle sheet has 4 columns: the truck's picture 3 is column 3, row 0, and the
        // bridger's picture 1 is column 1, row 0.
        const ColorRef pictureColour = ArtColour(ArtVehicles, picture % 4, picture / 4);
        if (c.centreSymbol >= 0)
            EXPECT_EQ(At(cx, cy), SymbolColour(c.centreSymbol));
        else
            EXPECT_EQ(At(cx, cy), pictureColour);
        EXPECT_EQ(At(cx + 20, cy), pictureColour) << "the picture at the centre, 50 wide";
        // The wreck keeps its picture, as the probe before this one shows, and loses just the
        // background around it.
        if (!(c.status & Counter::Destroyed))
            EXPECT_EQ(At(cx + 30, cy), Background(3)) << "the vehicle background";
        else
            EXPECT_NE(At(cx + 30, cy), Background(3)) << "a wreck has no background";
    }
}

// Mode 0 draws picture and background, mode 1 symbol 0 alone, and mode 2 the picture without a
// background.
TEST_F(ForcesDrawTest, UncrewedWeaponsFollowTheWeaponsMode)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    engine->Add(X, Y, "rifle");
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), ArtColour(ArtWeapons, 0, 0));
    EXPECT_EQ(At(cx + 20, cy), Background(0));
    view->SetWeaponsMode(1);
    EXPECT_EQ(At(cx, cy), SymbolColour(0));
    EXPECT_NE(At(cx + 20, cy), Background(0));
    // The rifle picture is 10 x 34 and reaches cy + 16, while the 8 x 8 symbol ends at cy + 3.
    // This pixel would therefore show a picture left beneath the symbol, which the centre cannot.
    EXPECT_NE(At(cx, cy + 10), ArtColour(ArtWeapons, 0, 0)) << "symbol 0 alone";
    view->SetWeaponsMode(2);
    EXPECT_EQ(At(cx, cy), ArtColour(ArtWeapons, 0, 0));
    EXPECT_NE(At(cx + 20, cy), Background(0)) << "no background";
    // Numbers outside 0 to 2 are ignored rather than clamped: from mode 2, -1 would otherwise end
    // at mode 0.
    view->SetWeaponsMode(5);
    EXPECT_EQ(view->WeaponsMode(), 2);
    view->SetWeaponsMode(-1);
    EXPECT_EQ(view->WeaponsMode(), 2);
}

// The crew-served machine gun has no flags and takes the heavy sheet, flag 8 takes the gun sheet
// and the vehicle background 3, and flag 32 alone takes the misc sheet. The howitzer has both
// flags, 40 = 32 + 8, and goes back to the heavy sheet with the ordinary background 0, so the two
// flags must be tested together.
TEST_F(ForcesDrawTest, WeaponPicturesComeFromTheSheetOfTheirFlags)
{
    struct Case
    {
        const char* weapon;
        int art, columns;
        int background;
    };
    const Case cases[] = {
        {"rifle", ArtWeapons, 10, 0},  {"mg", ArtHvyWeapons, 3, 0}, {"gun", ArtGuns, 2, 3},
        {"mortar", ArtMisc, 5, 0},     {"how", ArtHvyWeapons, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weapon);
        Make(Clear());
        engine->Add(X, Y, c.weapon);
        view->RedrawAll();
        const int p = engine->Unit(c.weapon)->Picture();
        EXPECT_EQ(At(Cx(X, Y), Cy(X, Y)), ArtColour(c.art, p % c.columns, p / c.columns));
        // The widest of these pictures, the 56 x 26 gun, ends at cx + 27 and cy + 12, so this
        // corner shows background for all five weapons.
        EXPECT_EQ(At(Cx(X, Y) + 30, Cy(X, Y) + 30), Background(c.background));
    }
}

// The picture numbers are -1 and 9999, one below the sheet and one above it. Neither may fall back
// to another cell, whose colour would show at the centre.
TEST_F(ForcesDrawTest, PictureNumbersOffTheSheetDrawNoPicture)
{
    for (const char* weapon : {"nameless", "lost"})
    {
        SCOPED_TRACE(weapon);
        Make(Clear());
        engine->Add(X, Y, weapon);
        view->RedrawAll();
        EXPECT_EQ(At(Cx(X, Y), Cy(X, Y)), Background(0)) << "only the background";
    }
}

TEST_F(ForcesDrawTest, HighlightedCountersTakeTheNextBackgroundAndWeaponsNever)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    Counter& team = engine->Add(X, Y, "team");
    // The rifle has spent movement too, so its plain background below is due to its being a weapon
    // and not to its having stood still.
    engine->Add(5, 5, "rifle").SetSpent(3);
    team.SetSpent(2);
    view->SetHighlightMode(ForcesDraw::HighlightMoved);
    EXPECT_EQ(At(cx + 25, cy), Background(1));
    EXPECT_EQ(At(Cx(5, 5) + 20, Cy(5, 5)), Background(0)) << "weapons are never highlighted";
    view->SetAlternativeHighlighting(true);
    EXPECT_EQ(At(cx + 25, cy), Background(2));
    // Choosing the active mode a second time acts as a switch, so a caller cannot use this setter
    // merely to refresh the view.
    view->SetHighlightMode(ForcesDraw::HighlightMoved);
    EXPECT_EQ(view->CurrentHighlightMode(), ForcesDraw::HighlightNone) << "the same mode again turns it off";
    EXPECT_EQ(At(cx + 25, cy), Background(0));

    // Fixed units of a side under fog are not told apart.
    team.SetStatus(Counter::Fixed);
    view->SetAlternativeHighlighting(false);
    view->SetHighlightMode(ForcesDraw::HighlightFixed);
    EXPECT_EQ(At(cx + 25, cy), Background(1));
    engine->fog[0] = true;
    view->RedrawAll();
    EXPECT_EQ(At(cx + 25, cy), Background(0));
    // Fog is lifted before the next part. Otherwise the team's plain background there could come
    // from the fog instead of from its not belonging to the platoon.
    engine->fog[0] = false;

    // The organisation's units only.
    engine->Add(6, 3, "other");
    view->SetOrganizationHighlight(engine->ItemNamed("platoon"));
    EXPECT_EQ(view->CurrentHighlightMode(), ForcesDraw::HighlightOrganization);
    EXPECT_EQ(At(Cx(6, 3) + 25, Cy(6, 3)), Background(1));
    EXPECT_EQ(At(cx + 25, cy), Background(0));
    // The highlighted organisation is a pointer into the order of battle, so a new scenario has to
    // drop the pointer as well as the mode.
    view->ResetForScenario();
    EXPECT_EQ(view->HighlightedOrganization(), nullptr);
    EXPECT_EQ(view->CurrentHighlightMode(), ForcesDraw::HighlightNone);
}

// The team belongs directly to the company, and the other team to the platoon inside it. Walking
// up from a unit, the first formation found in either list decides: the platoon as a rival takes
// the other team away from the company's command but leaves the team alone.
TEST_F(ForcesDrawTest, CommandedUnitsAreThoseOfTheInnermostOwnFormation)
{
    Make(Clear());
    engine->Add(X, Y, "team");
    engine->Add(6, 3, "other");
    const ForcesDraw::Node* team = engine->StackAt(X, Y).First();
    const ForcesDraw::Node* other = engine->StackAt(6, 3).First();
    List<const Item*> own, rival;
    own.Append(engine->ItemNamed("company"));
    view->SetCommandedHighlight(own, rival);
    EXPECT_TRUE(view->IsHighlighted(team, X, Y));
    EXPECT_TRUE(view->IsHighlighted(other, 6, 3));
    // The platoon answers to another command: its own formation is inside it.
    rival.Append(engine->ItemNamed("platoon"));
    // The lists are passed again after each change, so nothing here relies on the view noticing a
    // later Append by the caller.
    view->SetCommandedHighlight(own, rival);
    EXPECT_TRUE(view->IsHighlighted(team, X, Y));
    EXPECT_FALSE(view->IsHighlighted(other, 6, 3));
    // The platoon is now in both lists at the same depth, and the own list wins.
    own.Append(engine->ItemNamed("platoon"));
    view->SetCommandedHighlight(own, rival);
    EXPECT_TRUE(view->IsHighlighted(other, 6, 3)) << "the innermost own is the platoon itself";
    // A new battle forgets the formations of the old one.
    view->ResetForScenario();
    EXPECT_FALSE(view->IsHighlighted(team, X, Y));
}

// Every channel expected here is a multiple of 51 from 0 to 255. The name "\xE9" is one byte above
// 127, which is negative where char is signed; the colour must still come out within that range.
TEST_F(ForcesDrawTest, CompanyColoursComeFromTheNameAndStayColours)
{
    struct Case
    {
        const char* name;
        ColorRef colour;
    };
    const Case cases[] = {
        {"A", RGB(153, 0, 51)},
        {"B Company", RGB(51, 255, 153)},
        {"1st Co", RGB(0, 255, 0)},
        {"\xE9", RGB(153, 255, 255)},
        {"", RGB(51, 51, 51)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForcesDraw::CompanyColour(c.name), c.colour) << c.name;
}

// The other team stands in the platoon, but its patch takes the colour of the company above it.
TEST_F(ForcesDrawTest, CompanyMarkingsPatchTheCounterOfItsCompanysColour)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    engine->Add(X, Y, "other");
    view->SetCompanyMarkings(true);
    const ColorRef colour = ForcesDraw::CompanyColour("Company");
    // UnitCellSize 64: 32 x 28 from (cx - 16, cy - 14).
    EXPECT_EQ(At(cx - 16, cy - 14), colour);
    // The patch ends at cx + 15 and cy + 13. The two probes after this one are the first pixels
    // past its right and lower edges and must show the counter's background again.
    EXPECT_EQ(At(cx + 15, cy + 13), colour);
    EXPECT_EQ(At(cx + 16, cy), Background(0));
    EXPECT_EQ(At(cx, cy + 14), Background(0));
    engine->fog[0] = true;
    view->RedrawAll();
    // This point is inside the patch and clear of the 8 x 8 symbol at the centre, so the
    // background seen here means that no patch was drawn.
    EXPECT_EQ(At(cx - 10, cy + 10), Background(0)) << "no patch for a side under fog";
}

// A symbol of -1 means no symbol, which is not the same as no markers: with the trench sheet
// loaded a trench still counts as a marker but has no symbol. Where flags are combined one symbol
// is chosen, so 0xC0, trench and bunker, gives the bunker's 10, and 0xC gives 5 for the booby trap
// and not 6 for the mines.
TEST_F(ForcesDrawTest, MarkerSymbolsFollowWhatTheOtherSideMayKnow)
{
    struct Case
    {
        const char* name;
        std::uint32_t flags;
        bool fog, spotted, trenchSheet;
        char terrain;
        int symbol;
        bool markers;
    };
    const Case cases[] = {
        {"obstacles", 0x2, false, false, false, ' ', 4, true},
        {"barriers on water", 0x800, false, false, false, 'a', 46, true},
        {"barriers on land", 0x800, false, false, false, ' ', 47, true},
        {"Teller mines on land", 0x8000, false, false, false, ' ', 71, true},
        {"AP mines in the open", 0x8, false, false, false, ' ', 6, true},
        {"AP mines under fog, unseen", 0x8, true, false, false, ' ', -1, false},
        {"obstacles under fog, seen by the enemy", 0x2, true, true, false, ' ', 4, true},
        {"a trench without its sheet", 0x40, false, false, false, ' ', 9, true},
        {"a trench with its sheet has no symbol", 0x40, false, false, true, ' ', -1, true},
        {"a bunker above its trench", 0xC0, false, false, true, ' ', 10, true},
        {"a pillbox", 0x100, false, false, false, ' ', 11, true},
        {"a cave", 0x1000, false, false, false, ' ', 59, true},
        {"a booby trap before AP mines", 0xC, false, false, false, ' ', 5, true},
        {"flame mines", 0x40000, false, false, false, ' ', 68, true},
        {"an improved position under fog, unseen", 0x20, true, false, false, ' ', -1, false},
        {"an improved position under fog, spotted in the open", 0x20, true, true, false, ' ', 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureMap map = Clear();
        // The terrain must be in the map before Make builds the engine from it. Flags, owner, fog
        // and spotting are then set on the finished engine.
        map.Set(X, Y, c.terrain);
        Make(map, 600, 450, c.trenchSheet);
        engine->SetHexFlags(X, Y, c.flags);
        // The owner decides whose fog counts. Side 0 owns the works, so fog[0] hides them until
        // side 1 has spotted the hex.
        engine->SetFortificationOwner(X, Y, 0);
        engine->fog[0] = c.fog;
        if (c.spotted)
            engine->SetSpotted(1, X, Y, 1);
        EXPECT_EQ(view->MarkerSymbol(X, Y), c.symbol);
        EXPECT_EQ(view->HasSpecialMarkers(X, Y), c.markers);
        view->RedrawAll();
        if (c.symbol >= 0)
        {
            EXPECT_EQ(At(Cx(X, Y), Cy(X, Y)), SymbolColour(c.symbol));
        }
    }
}

TEST_F(ForcesDrawTest, SpecialMarkersOnTopHideTheCounters)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    engine->Add(X, Y, "team");
    engine->SetHexFlags(X, Y, 0x2);
    engine->SetFortificationOwner(X, Y, 0);
    engine->SetFortificationFacing(X, Y, Direction::DnL);
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), SymbolColour(55)) << "the stack over the markers";
    EXPECT_EQ(At(cx + 25, cy), Background(0));
    view->SetSpecialMarkersOnTop(true);
    // The marker itself is symbol 4, but the arrow for DnL is drawn later and covers it at the
    // centre. The last probe of this test sees the 4 once the facing gives no arrow.
    EXPECT_EQ(At(cx, cy), SymbolColour(34)) << "the facing over the marker";
    EXPECT_NE(At(cx + 25, cy), Background(0)) << "no counter";
    // A facing of no direction draws no arrow.
    engine->SetFortificationFacing(X, Y, Direction(64));
    view->RedrawAll();
    EXPECT_EQ(At(cx, cy), SymbolColour(4));
}

TEST_F(ForcesDrawTest, ObjectivesShowTheirOwnersMarkerAndTheirValue)
{
    Make(Clear());
    const int cx = Cx(X, Y), cy = Cy(X, Y);
    Objective& objective = engine->ObjectiveAt(X, Y);
    objective.type = Objective::Held;
    objective.points = 25;
    objective.owner = NationalityFromName("Republican");
    view->RedrawAll();
    // Column 6, the last cell of the nation's sheet, is the objective marker; at 64 x 64 it covers
    // this corner, well away from the number.
    EXPECT_EQ(At(cx + 30, cy + 30), ArtColour(ArtNation0, 6, 0));
    // Looks for any pixel near the centre that is neither the marker's colour nor the colour at
    // the upper right corner. The glyphs and their colour are left open, so a change of font does
    // not break the check.
    auto textInBox = [&] {
        for (int y = cy - 10; y <= cy + 10; ++y)
            for (int x = cx - 20; x <= cx + 20; ++x)
                if (At(x, y) != ArtColour(ArtNation0, 6, 0) && At(x, y) != At(cx + 31, cy - 31))
                    return true;
        return false;
    };
    EXPECT_TRUE(textInBox());

    // No nationality: the value without a marker, and nothing read outside
    // the nations' table.
    objective.owner = -1;
    view->RedrawAll();
    EXPECT_NE(At(cx + 30, cy + 30), ArtColour(ArtNation0, 6, 0));
    bool text = false;
    // With the marker gone this corner shows the bare ground, which serves as the reference for
    // both the text and the hidden objective.
    const ColorRef ground = At(cx + 30, cy + 30);
    for (int y = cy - 10; y <= cy + 10 && !text; ++y)
        for (int x = cx - 20; x <= cx + 20 && !text; ++x)
            text = At(x, y) != ground;
    EXPECT_TRUE(text) << "the value is drawn";
    objective.owner = 77;
    view->RedrawAll();
    // Hiding the objectives must also remove the number, so the centre has the ground colour
    // again.
    view->SetShowObjectives(false);
    EXPECT_EQ(At(cx, cy), ground);
}

TEST_F(ForcesDrawTest, GasSmokeZoneAndImpassableMarkersStandAtTheCentre)
{
    Make(Clear());
    engine->SetHexFlags(2, 2, 0x80000);
    engine->SetSmoke(4, 2, 0);
    engine->SetHexFlags(6, 2, 0x1);
    view->RedrawAll();
    // The variant of gas and smoke follows from the sum of the coordinates: (2 + 2) % 5 = 4 gives
    // gas symbol 88, and (4 + 2) % 6 = 0 gives smoke symbol 60. Neighbouring hexes thus differ,
    // yet a hex looks the same on every redraw.
    EXPECT_EQ(At(Cx(2, 2), Cy(2, 2)), SymbolColour(84 + 4 % 5));
    EXPECT_EQ(At(Cx(4, 2), Cy(4, 2)), SymbolColour(60 + 6 % 6));
    const int cy = Cy(6, 2);
    // The marker is column 1 of terrain row 23 at full size and column 2 zoomed out. The probe is
    // 20 pixels below the centre, then 10, within the half height of a cell of 62 and then 31
    // pixels.
    EXPECT_EQ(At(Cx(6, 2), cy - cy % 2 + 20), ArtColour(ArtTerrain, 1, 23));
    view->SetViewMode(1, 6, 2);
    const int cy1 = Cy(6, 2);
    EXPECT_EQ(At(Cx(6, 2), cy1 - cy1 % 2 + 10), ArtColour(ArtTerrain, 2, 23));
}

TEST_F(ForcesDrawTest, WithoutUnitsShownAStackIsOnlyAMarker)
{
    Make(Clear());
    engine->Add(X, Y, "team");
    view->SetShowUnits(false);
    // Symbol 0 stands for the whole stack, the same symbol that weapons mode 1 uses.
    EXPECT_EQ(At(Cx(X, Y), Cy(X, Y)), SymbolColour(0));
    EXPECT_NE(At(Cx(X, Y) + 25, Cy(X, Y)), Background(0));
}

TEST_F(ForcesDrawTest, TheTerrainLayerAsksTheEngineForDestroyedCrateredAndWorkedHexes)
{
    Make(Clear());
    engine->SetHexFlags(1, 1, 0x200);
    engine->SetHexFlags(2, 1, 0x400);
    engine->SetWorks(3, 1, DirectionMask(Direction::Up | Direction::DnR));
    EXPECT_TRUE(view->IsHexDestroyed(1, 1));
    EXPECT_FALSE(view->IsHexDestroyed(2, 1));
    EXPECT_TRUE(view->IsHexCratered(2, 1));
    EXPECT_EQ(view->MarkedSides(3, 1), DirectionMask(Direction::Up | Direction::DnR));
    // Coordinates off the map must get a plain answer, false or an empty mask, rather than read a
    // hex that does not exist.
    EXPECT_FALSE(view->IsHexDestroyed(-1, 40));
    EXPECT_TRUE(view->MarkedSides(99, 0).IsEmpty());
}

TEST_F(ForcesDrawTest, TheOverviewMarksEachSidesHexesAndTheObjectives)
{
    // 100 columns in 300 pixels: 6 x 6 marks filled solid.
    FixtureMap wide(100, 20);
    Make(wide);
    engine->Add(10, 5, "team");
    engine->Add(50, 12, "eteam");
    Objective& objective = engine->ObjectiveAt(70, 3);
    objective.type = Objective::Held;
    Bitmap picture(300, 200);
    DeviceContext dc = DeviceContext::forBitmap(picture);
    view->DrawJumpMapImage(dc, 300, 200);
    // Repeats the overview's placing in integer arithmetic. Even columns sit half a hex lower than
    // odd ones: (10, 5) gives x = 3150 / 100 = 31 and y = 6 * 200 / 20 = 60.
    auto centre = [&](int x, int y) {
        return Point{(x * 300 + 150) / 100, x % 2 == 0 ? (y + 1) * 200 / 20 : (y * 200 + 100) / 20};
    };
    const Point a = centre(10, 5), b = centre(50, 12), o = centre(70, 3);
    // Each side's hexes in the face colour of that side's counters.
    EXPECT_EQ(picture.pixel(a.x - 3, a.y - 3), Background(0));
    EXPECT_EQ(picture.pixel(a.x + 2, a.y + 2), Background(0));
    // A 6 x 6 mark runs from a.x - 3 to a.x + 2, so this is the first pixel to its right.
    EXPECT_NE(picture.pixel(a.x + 3, a.y), Background(0));
    EXPECT_EQ(picture.pixel(b.x, b.y), ArtColour(ArtNation1, 0, 0));
    EXPECT_EQ(picture.pixel(o.x, o.y), RGB(255, 255, 0));

    // Few wide columns: outlined marks in the current pen.
    Make(FixtureMap(10, 10));
    engine->Add(4, 4, "team");
    Bitmap big(300, 300);
    DeviceContext bigDc = DeviceContext::forBitmap(big);
    view->DrawJumpMapImage(bigDc, 300, 300);
    // The hex centre is (135, 150) and a mark is 30 + 1 = 31 wide, so its left border lies at 135
    // - 15 = 120.
    const int x = (4 * 300 + 150) / 10, y = 5 * 300 / 10;
    const int d = 300 / 10 + 1;
    EXPECT_EQ(big.pixel(x, y), Background(0));
    EXPECT_EQ(big.pixel(x - d / 2, y), RGB(0, 0, 0)) << "the pen's border";

    // A highlighted organisation is ringed.
    engine->Add(6, 6, "other");
    view->SetOrganizationHighlight(engine->ItemNamed("company"));
    view->DrawJumpMapImage(bigDc, 300, 300);
    // The units' centres are (135, 150) and (195, 210). The ring's left end is therefore expected
    // near x = 130 at the middle height 180, below the first mark, so black there cannot be that
    // mark's border. The loop allows a few pixels for rounding.
    const int ax = (4 * 300 + 150) / 10, bx = (6 * 300 + 150) / 10;
    // c = 2 and r = 2: the ellipse box reaches 5 pixels further out.
    const int left = ax - 2 / 3 - 5, midY = (5 * 300 / 10 + 7 * 300 / 10) / 2;
    bool ring = false;
    for (int dx = -1; dx <= 2; ++dx)
        ring = ring || big.pixel(left + dx, midY) == RGB(0, 0, 0);
    EXPECT_TRUE(ring);
    EXPECT_GT(bx, ax);
}

TEST_F(ForcesDrawTest, OverviewMarksHaveTheColourOfTheCountersOnTheMap)
{
    // The build's art without the nationalities' counter sheets.
    const std::filesystem::path bare = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "forces-art-no-nations";
    // A link left by an earlier run would make create_directory_symlink throw. remove_all deletes
    // the link itself and does not follow it, so the shared art stays in place.
    std::filesystem::remove_all(bare);
    std::filesystem::create_directories(bare);
    // The target is made absolute because a relative one would be resolved from the folder that
    // holds the link.
    std::filesystem::create_directory_symlink(std::filesystem::absolute(ForcesArtFolder(false) / "Map"), bare / "Map");
    struct Row
    {
        const char* name;
        std::filesystem::path art;
        bool countersDrawn; // the counter sheets are there
        ColorRef side0, side1;
    };
    const Row rows[] = {
        {"the counters' own colours", ForcesArtFolder(false), true, Background(0), ArtColour(ArtNation1, 0, 0)},
        {"without counter art", bare, false, RGB(0, 0, 255), RGB(255, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // MakeView is called directly because Make has no parameter for another art folder.
        MakeView(Clear(), row.art, 600, 450);
        engine->Add(2, 2, "team");
        engine->Add(6, 5, "eteam");
        view->RedrawAll();
        if (row.countersDrawn)
        {
            // The counters' faces on the map, beside their pictures.
            EXPECT_EQ(At(Cx(2, 2) + 25, Cy(2, 2)), row.side0);
            EXPECT_EQ(At(Cx(6, 5) + 25, Cy(6, 5)), row.side1);
        }
        Bitmap picture(300, 300);
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawJumpMapImage(dc, 300, 300);
        auto centre = [](int x, int y) {
            return Point{(x * 300 + 150) / 10, x % 2 == 0 ? (y + 1) * 300 / 8 : (y * 300 + 150) / 8};
        };
        const Point a = centre(2, 2), b = centre(6, 5);
        // Without counter sheets there is no face colour to take, so the marks fall back to blue
        // for side 0 and red for side 1.
        EXPECT_EQ(picture.pixel(a.x, a.y), row.side0);
        EXPECT_EQ(picture.pixel(b.x, b.y), row.side1);
    }
}

TEST_F(ForcesDrawTest, TargetUnitsAreTheEnemiesTheSelectedWeaponsCanFireAt)
{
    Make(Clear());
    engine->Add(2, 3, "team");
    engine->Add(2, 3, "rifle");
    engine->Add(4, 3, "eteam");
    engine->Add(5, 5, "other");
    // Add appends at the bottom, so Last is the rifle and First would be the team.
    const ForcesDraw::Node* rifle = engine->StackAt(2, 3).Last();
    const ForcesDraw::Node* enemy = engine->StackAt(4, 3).First();
    const ForcesDraw::Node* friendly = engine->StackAt(5, 5).First();
    // Checks the shot with the fire rules first, so that a failure below points to the
    // highlighting and not to range or line of sight.
    ASSERT_TRUE(engine->CanWeaponFireAt(rifle, HexPos(2, 3), HexPos(4, 3))) << "the fixture's shot";

    // The hex given is the one the weapons fire from, not that of the enemy. It must be set before
    // weapons are added, because setting it clears the list, even when the hex is the same as
    // before.
    view->SetTargetHighlight(2, 3);
    EXPECT_EQ(view->CurrentHighlightMode(), ForcesDraw::HighlightTarget);
    EXPECT_FALSE(view->IsHighlighted(enemy, 4, 3)) << "no weapon added yet";
    view->AddHighlightUnit(rifle);
    view->RedrawAll();
    EXPECT_TRUE(view->IsHighlighted(enemy, 4, 3));
    EXPECT_EQ(At(Cx(4, 3) + 25, Cy(4, 3)), ArtColour(ArtNation1, 1, 0));
    EXPECT_FALSE(view->IsHighlighted(friendly, 5, 5)) << "the firer's own side";
    // A new target hex starts an empty list.
    view->SetTargetHighlight(2, 3);
    EXPECT_FALSE(view->IsHighlighted(enemy, 4, 3));
    // A new battle forgets the counters of the old one.
    view->AddHighlightUnit(rifle);
    // The list holds pointers to counters in the engine's stacks, which must not outlive the
    // battle they belong to.
    view->ResetForScenario();
    EXPECT_FALSE(view->IsHighlighted(enemy, 4, 3));
}
