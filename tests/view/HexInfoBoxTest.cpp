// What one counter's box of the hex information panel shows, read from the
// composition: the frame and picture by kind and weapon style, the name
// plates, the state lines with their colours and the status labels, under
// fog of war and in details mode; and bad data (pictures off their sheets,
// facings that are no side).

#include "HexInfoFixture.h"

#include "Item.h"
#include "LoadType.h"
#include "Objective.h"
#include "TerrainBox.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"

#include "window/InputSimulator.h"

#include <gtest/gtest.h>

using namespace hexinfo_test;

namespace
{

// The tests compare colours exactly, so these must equal the panel's own values to the last digit.
// kRed and kBrightRed are separate shades: an uncrewed label is expected in the first, a captured
// one in the second.
constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kYellow = RGB(235, 235, 0);
constexpr ColorRef kGreen = RGB(0, 235, 0);
constexpr ColorRef kOrange = RGB(235, 100, 0);
constexpr ColorRef kRed = RGB(235, 0, 0);
constexpr ColorRef kBrightRed = RGB(255, 0, 0);
constexpr ColorRef kAmber = RGB(255, 128, 0);
constexpr ColorRef kGold = RGB(235, 192, 0);

// SetUp builds the game but makes no panel. A test can therefore set names, pictures or the charge
// word first and let Show make the panel, or call Make itself where it needs the panel earlier.
class BoxTest : public PanelTest
{
protected:
    // The base SetUp runs first, then Build, and the tree height is set last, on the finished
    // engine.
    void SetUp() override
    {
        PanelTest::SetUp();
        Build();
        engine.SetParameter(Parameters::TerrainElevations + static_cast<int>(TerrainTrees), 20);
    }

    // Shows the hex and composes it (in details mode while `details`).
    PanelDrawList Show(int x, int y, bool details = false)
    {
        // A panel that exists is kept, so what a test did to it, such as a highlighted formation,
        // survives. After panel.reset() the next Show makes a new one.
        if (!panel)
            Make(1400);
        panel->ShowHex(x, y);
        // Details mode lasts while the right button is held, so Compose has to run between the
        // press and the release. The release leaves the panel in normal mode for the next Show.
        if (details)
            platform::simulateMouse(*panel, platform::MouseAction::Press, {1390, 60}, platform::MK_RBUTTON);
        PanelDrawList list = panel->Compose();
        if (details)
            platform::simulateMouse(*panel, platform::MouseAction::Release, {1390, 60}, platform::MK_RBUTTON);
        return list;
    }

    // The steps of box n of the last composition.
    std::vector<PanelDraw> Box(const PanelDrawList& list, std::size_t n) const
    {
        // The places come from the panel, not from the list, so the list must belong to the latest
        // Show; after another one the two may not match. A box number past the end throws through
        // at(), which fails the test instead of reading beyond the vector.
        const HexInfo::BoxPlace place = panel->BoxPlaces().at(n);
        std::vector<PanelDraw> out;
        for (const PanelDraw& d : list)
        {
            // A step belongs to the box in which its left edge lies, from place.left up to but not
            // including place.left + width. Two adjoining boxes thus never share a step, and one
            // that runs over the right edge still counts for the box it starts in.
            const bool inside = d.dest.left >= place.left && d.dest.left < place.left + place.width;
            const bool frame = d.op == PanelDraw::Picture && d.dest.left == place.left && d.dest.top == 0;
            // Background tiles, the terrain box and its texts are not part of a counter. Without
            // this filter, those starting within the box's span would turn up in the exact text
            // lists the tests compare.
            if ((inside || frame) && d.picture != PanelPicture::BlankTile && d.picture != PanelPicture::TerrainBox &&
                !(d.op == PanelDraw::Text && d.font == PanelFont::TerrainText))
                out.push_back(d);
        }
        // The drawing order is kept, so comparing Texts with a list checks the order of the lines
        // as well as their words.
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<PanelDraw>& box)
    {
        std::vector<std::string> out;
        for (const PanelDraw& d : box)
            if (d.op == PanelDraw::Text)
                out.push_back(d.text);
        return out;
    }
    // The match is exact, blanks included, and the first one wins. The pointer goes into the
    // caller's vector: it dangles once that vector is assigned again, so tests look texts up anew
    // after each new Box.
    static const PanelDraw* Text(const std::vector<PanelDraw>& box, const std::string& text)
    {
        for (const PanelDraw& d : box)
            if (d.op == PanelDraw::Text && d.text == text)
                return &d;
        return nullptr;
    }
    // The status labels (outlined texts), top row first as drawn bottom-up.
    static std::vector<std::pair<std::string, int>> Labels(const std::vector<PanelDraw>& box)
    {
        // The pairs stand in drawing order with the top of each label. Four labels come out with
        // tops 62, 46, 30 and 14, so the first pair is the lowest on the screen.
        std::vector<std::pair<std::string, int>> out;
        for (const PanelDraw& d : box)
            if (d.op == PanelDraw::Text && d.effect == TextEffect::Outline)
                out.push_back({d.text, d.dest.top});
        return out;
    }
    // Used in failure messages. The brackets make the blanks around a label visible, as in "[
    // WRECK ]".
    static std::string Join(const std::vector<std::string>& texts)
    {
        std::string out;
        for (const std::string& t : texts)
            out += "[" + t + "]";
        return out;
    }
    // The expected line is worked out from the engine's allowance, with a negative one shown as 0.
    // Points already spent are not taken off.
    std::string Move(const Counter& c) const
    {
        return "Move " + std::to_string(std::max(engine.Allowance(c), 0));
    }
};

TEST_F(BoxTest, TeamShowsMenMoraleStatusAndMoveInRowsBesideThePicture)
{
    Counter& team = engine.Put(0, 2, kTeam);
    const std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    // The letter is asked of the engine, not written out, so the test checks the panel's wording
    // and not the morale rules.
    const std::string morale = std::string("Morale ") + QualityLetter(engine.EffectiveMorale(team)).c_str();
    const std::vector<std::string> expected = {"Team", "6 Men", morale, "Status 100%", Move(team)};
    EXPECT_EQ(Texts(box), expected);
    const PanelDraw* men = Text(box, "6 Men");
    ASSERT_NE(men, nullptr);
    // State lines are 14 pixels apart but 18 high, so neighbouring ones overlap by 4. The first
    // starts at 14 and the fourth, the move line, at 14 * 3 + 14 = 56.
    EXPECT_EQ(men->dest, platform::rectOfSize(106, 14, 100, 18));
    EXPECT_EQ(men->colour, kWhite);
    EXPECT_EQ(men->effect, TextEffect::Shadow);
    EXPECT_EQ(Text(box, Move(team))->dest.top, 14 * 3 + 14);
    // The plate and its name: "Arial" 12 centred on the plate at (x + 6, 88).
    const PanelDraw* name = Text(box, "Team");
    EXPECT_EQ(name->dest, platform::rectOfSize(6, 91, 96, 13));
    EXPECT_EQ(name->font, PanelFont::Numbers);
    ASSERT_EQ(Pictures(box, PanelPicture::UnitName).size(), 1u);
    EXPECT_EQ(Pictures(box, PanelPicture::UnitName)[0]->dest, platform::rectOfSize(6, 88, 96, 30));
    // The team's picture cell 1 at (x, 0), on the unit box.
    ASSERT_EQ(Pictures(box, PanelPicture::Units).size(), 1u);
    EXPECT_EQ(Pictures(box, PanelPicture::Units)[0]->source, (platform::Point{108, 0}));
    EXPECT_EQ(Pictures(box, PanelPicture::UnitFrame).size(), 1u);
}

TEST_F(BoxTest, StrengthAndConditionAreColouredAgainstTheirMaximum)
{
    struct Case
    {
        int strength, condition;
        ColorRef men, status;
    };
    // Full values are white, and the other rows sit on the borders: 76% is green and 75% yellow,
    // 51% yellow and 50% orange. Men and condition differ at exactly half: 3 of 6 men are still
    // yellow, while 50% is orange.
    const Case cases[] = {
        {6, 100, kWhite, kWhite}, {5, 99, kGreen, kGreen}, {4, 75, kYellow, kYellow},
        {3, 76, kYellow, kGreen},   {3, 51, kYellow, kYellow}, {2, 50, kOrange, kOrange},
    };
    Make(1400);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strength);
        // The hex is emptied in each round because Box(..., 0) reads the first counter; otherwise
        // the team of the round before would still stand there.
        engine.StackAt(0, 2).Clear();
        Counter& team = engine.Put(0, 2, kTeam);
        team.SetStrength(c.strength);
        team.SetCondition(c.condition);
        const std::vector<PanelDraw> box = Box(Show(0, 2), 0);
        const PanelDraw* men = Text(box, std::to_string(c.strength) + " Men");
        const PanelDraw* status = Text(box, "Status " + std::to_string(c.condition) + "%");
        ASSERT_NE(men, nullptr) << Join(Texts(box));
        ASSERT_NE(status, nullptr) << Join(Texts(box));
        EXPECT_EQ(men->colour, c.men);
        EXPECT_EQ(status->colour, c.status);
    }
}

TEST_F(BoxTest, TeamUnderFogShowsVagueValuesAndNoName)
{
    engine.Put(2, 0, kTeam); // Trees: obstructing
    // The first flag puts the side of kTeam under fog, the second the other side.
    engine.fog = {true, false};
    const std::vector<PanelDraw> box = Box(Show(2, 0), 0);
    // The number of men is not dropped but turned into the vague wording FogOfWarCountText gives
    // for 6. The other lines keep their word and show a question mark for the value.
    const std::vector<std::string> expected = {"Unknown", std::string(FogOfWarCountText(6).c_str()) + " Men", "Morale ?",
                                               "Status ?", "Move ?"};
    EXPECT_EQ(Texts(box), expected);
}

TEST_F(BoxTest, ArmouredTeamOnTheGroundShowsArmourThenOnGround)
{
    Counter& team = engine.Put(0, 2, kArmouredTeam);
    team.SetStatus(Counter::OnGround);
    const std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    const PanelDraw* armour = Text(box, "Armor 3");
    const PanelDraw* ground = Text(box, "On Ground");
    ASSERT_NE(armour, nullptr) << Join(Texts(box));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(armour->colour, kAmber);
    // Armour takes the fifth row, at 70, and pushes "On Ground" to the sixth, at 84. Swapping the
    // two rows would fail here.
    EXPECT_EQ(armour->dest.top, 14 * 4 + 14);
    EXPECT_EQ(ground->dest.top, 14 * 5 + 14);
    EXPECT_EQ(ground->colour, kYellow);
}

TEST_F(BoxTest, LeaderPlateNamesItsFormationAndItsQuality)
{
    Counter& leader = engine.Put(0, 2, kLeader);
    std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    ASSERT_EQ(panel->BoxPlaces()[0].width, kLeaderW);
    const PanelDraw* formation = Text(box, "First Platoon");
    const PanelDraw* name = Text(box, "Hale (B)");
    ASSERT_NE(formation, nullptr) << Join(Texts(box));
    ASSERT_NE(name, nullptr) << Join(Texts(box));
    EXPECT_EQ(name->dest.top, formation->dest.top + 13);
    EXPECT_EQ(name->colour, kWhite);
    // Leader rows start 4 pixels lower, centred from x + 3.
    const PanelDraw* move = Text(box, Move(leader));
    ASSERT_NE(move, nullptr);
    // The move line is again row 4 counted from 0, but from a start of 18 instead of 14: 14 * 4 +
    // 18 = 74.
    EXPECT_EQ(move->dest, platform::rectOfSize(3, 14 * 4 + 18, 100, 18));
    EXPECT_TRUE(move->format & platform::DT_CENTER);

    leader.SetStatus(Counter::OutOfCommand);
    box = Box(Show(0, 2), 0);
    EXPECT_EQ(Text(box, "Hale (B)")->colour, kYellow);

    engine.fog = {true, false};
    box = Box(Show(0, 2), 0);
    // Fog leaves a leader two texts. Formation, name and quality give way to "Unknown", and no
    // vague morale or status line is drawn as it is for a team.
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Unknown", "Move ?"}));
}

TEST_F(BoxTest, DetailsModeRepeatsThePlateForEachFormationAboveTheLeader)
{
    engine.Put(0, 2, kLeader);
    Make(1400);
    // Highlighting needs a panel, so Make is called here and not left to Show. The company's name
    // is then expected in gold, while the platoon's stays white.
    panel->HighlightOrganization(engine.Order().FindById(1));
    const std::vector<PanelDraw> box = Box(Show(0, 2, true), 0);
    // The platoon's parent, the company, on one plate above.
    const std::vector<const PanelDraw*> plates = Pictures(box, PanelPicture::UnitName);
    ASSERT_EQ(plates.size(), 2u);
    // Plates are 30 high and stack upwards without a gap: the leader's own is at 88, the next at
    // 58. Its text starts 3 pixels below the plate's top, at 61.
    EXPECT_EQ(plates[1]->dest.top, 88 - 30);
    const PanelDraw* company = Text(box, "Company");
    ASSERT_NE(company, nullptr) << Join(Texts(box));
    EXPECT_EQ(company->colour, kGold);
    EXPECT_EQ(company->dest.top, 88 - 30 + 3);
    EXPECT_NE(Text(box, "Status 100%"), nullptr);
    EXPECT_EQ(Text(box, "First Platoon")->colour, kWhite);
}

TEST_F(BoxTest, LightWeaponsShowCountConditionAndTheFireLineWithItsMarks)
{
    engine.Put(0, 2, kTeam);
    // These references are used after further counters were put into the hex, so the test relies
    // on Put leaving the earlier counters where they are in memory.
    Counter& rifle = engine.Put(0, 2, kRifle);
    Counter& launcher = engine.Put(0, 2, kLauncher);
    Counter& satchel = engine.Put(0, 2, kSatchel);
    engine.Put(0, 2, kCarMG);
    rifle.SetSpent(1);
    launcher.SetStatus(Counter::HoldFire);
    const PanelDrawList list = Show(0, 2);
    // The fire line shows what is left, the allowance less the points spent and at least 0,
    // followed directly by the marks: "&" for the launcher and "-" for the satchel.
    auto fire = [&](const Counter& c, const char* word, const char* marks) {
        return std::string(word) + " " + std::to_string(std::max(engine.Allowance(c) - c.Spent(), 0)) + marks;
    };

    std::vector<PanelDraw> box = Box(list, 1);
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Rifle", "x3", "100%", fire(rifle, "Fire", "")}));
    EXPECT_EQ(Pictures(box, PanelPicture::WeaponName).size(), 1u);
    ASSERT_EQ(Pictures(box, PanelPicture::Weapons).size(), 1u);
    // 19 is the offset that centres the picture in the weapon box, which follows the team's box.
    // The top of -4 means the picture starts above the panel's edge.
    EXPECT_EQ(Pictures(box, PanelPicture::Weapons)[0]->dest.left, kUnitW + kWeaponW / 2 - 19);
    EXPECT_EQ(Pictures(box, PanelPicture::Weapons)[0]->dest.top, -4);
    // One point is spent, so the colour depends on the allowance: with 2, one is left of several
    // and the line is yellow; with 1, none is left and it is orange; with 3 or more it is green.
    const ColorRef spent = engine.Allowance(rifle) - 1 == 1 && engine.Allowance(rifle) > 1 ? kYellow
                           : engine.Allowance(rifle) - 1 <= 0                              ? kOrange
                                                                                           : kGreen;
    EXPECT_EQ(Text(box, fire(rifle, "Fire", ""))->colour, spent);

    box = Box(list, 2);
    // The launcher's count stands in brackets, the satchel's below does not. Holding fire changes
    // the word to "Hold" and turns the line orange although nothing is spent.
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Launcher", "(x1)", "100%", fire(launcher, "Hold", "&")}));
    EXPECT_EQ(Text(box, fire(launcher, "Hold", "&"))->colour, kOrange);

    box = Box(list, 3);
    EXPECT_EQ(Texts(box)[1], "x1");
    EXPECT_EQ(Texts(box).back(), fire(satchel, "Fire", "-"));

    // One mounted weapon that is neither single use nor suicide has no count.
    box = Box(list, 4);
    ASSERT_EQ(Pictures(box, PanelPicture::VehWeapons).size(), 1u);
    EXPECT_EQ(Texts(box)[1], "100%") << Join(Texts(box));
}

TEST_F(BoxTest, WeaponStylesPickBoxFramePictureAndLines)
{
    engine.Put(0, 2, kTeam);
    engine.Put(0, 2, kHowitzer);
    engine.Put(0, 2, kBigGun);
    engine.Put(0, 2, kFlamer);
    const PanelDrawList list = Show(0, 2);
    // The reference shows the panel's current places, so it fits the list only as long as no other
    // hex is shown in this test.
    const std::vector<HexInfo::BoxPlace>& places = panel->BoxPlaces();
    ASSERT_EQ(places.size(), 4u);

    // Gun style: the vehicle box, the Guns sheet centred, lines at x + 134.
    EXPECT_EQ(places[1].width, kVehicleW);
    std::vector<PanelDraw> box = Box(list, 1);
    ASSERT_EQ(Pictures(box, PanelPicture::Guns).size(), 1u);
    EXPECT_EQ(Pictures(box, PanelPicture::Guns)[0]->dest, platform::rectOfSize(places[1].left, 4, 260, 120));
    EXPECT_EQ(Pictures(box, PanelPicture::Guns)[0]->source, (platform::Point{260, 0}));
    // The plate is 96 wide, so the 48 centres it on a point a third of the way across the box.
    // That leaves the right part to the state lines, which begin at 134.
    EXPECT_EQ(Pictures(box, PanelPicture::UnitName)[0]->dest.left, places[1].left + kVehicleW / 3 - 48);
    const PanelDraw* count = Text(box, "1 Weapon");
    ASSERT_NE(count, nullptr) << Join(Texts(box));
    EXPECT_EQ(count->dest.left, places[1].left + 134);
    EXPECT_NE(Text(box, "Towed Weapon"), nullptr);

    // Heavy gun: the unit box, the heavy-weapon sheet.
    EXPECT_EQ(places[2].width, kUnitW);
    box = Box(list, 2);
    ASSERT_EQ(Pictures(box, PanelPicture::HvyWeapons).size(), 1u);
    // 89 is half of the picture's width of 179, rounded down, which centres it on the unit box.
    EXPECT_EQ(Pictures(box, PanelPicture::HvyWeapons)[0]->dest,
              platform::rectOfSize(places[2].left + kUnitW / 2 - 89, 6, 179, 110));
    ASSERT_NE(Text(box, "1 Weapon"), nullptr) << Join(Texts(box));
    EXPECT_EQ(Text(box, "1 Weapon")->dest.left, places[2].left + 106);
    EXPECT_NE(Text(box, "Towed Weapon"), nullptr);

    // Own picture alone: the leader box and the Misc sheet, lines centred.
    EXPECT_EQ(places[3].width, kLeaderW);
    box = Box(list, 3);
    ASSERT_EQ(Pictures(box, PanelPicture::Misc).size(), 1u);
    EXPECT_EQ(Pictures(box, PanelPicture::Misc)[0]->dest.left, places[3].left + kLeaderW / 2 - 54);
    const PanelDraw* condition = Text(box, "100%");
    ASSERT_NE(condition, nullptr) << Join(Texts(box));
    // The lines of this narrow box run over its full width from its left edge, starting at 14 and
    // not at 18 as in a leader's box of the same width.
    EXPECT_EQ(condition->dest, platform::rectOfSize(places[3].left, 14, kLeaderW, 18));
}

TEST_F(BoxTest, CrewedWeaponWithoutCrewIsUncrewedAndWithTooFewUndercrewed)
{
    engine.Put(0, 2, kMG);
    std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    EXPECT_EQ(Labels(box), (std::vector<std::pair<std::string, int>>{{" UNCREWED ", 62}}));
    EXPECT_EQ(Text(box, " UNCREWED ")->colour, kRed);

    engine.StackAt(0, 2).Clear();
    // Details mode gives this MG as "Crew 2 (2)", so one man is too few and the six set further
    // down are enough. The team goes in first, which makes the MG box 1.
    engine.Put(0, 2, kTeam).SetStrength(1);
    engine.Put(0, 2, kMG);
    box = Box(Show(0, 2), 1);
    ASSERT_EQ(Labels(box).size(), 1u) << Join(Texts(box));
    EXPECT_EQ(Labels(box)[0].first, " Undercrewed ");
    EXPECT_EQ(Text(box, " Undercrewed ")->colour, kAmber);

    // The strength is changed through the stack's first entry, the team, as its reference was not
    // kept. With enough men the label goes away altogether.
    engine.StackAt(0, 2).First()->value.SetStrength(6);
    EXPECT_TRUE(Labels(Box(Show(0, 2), 1)).empty());
}

TEST_F(BoxTest, AtMostFourLabelsInPriorityOrderAndDisruptedHidesPinned)
{
    Counter& team = engine.Put(0, 2, kTeam);
    // Both conditions are set, but one label is expected: pinned is left out as soon as the unit
    // is disrupted.
    team.SetStatus(Counter::Pinned | Counter::Disrupted);
    std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    EXPECT_EQ(Labels(box), (std::vector<std::pair<std::string, int>>{{" DISRUPTED ", 62}}));

    team.SetStatus(Counter::HullDown | Counter::Fixed | Counter::MakingSmoke | Counter::Demoralized);
    team.SetStatus2(Counter::TimerArmed);
    team.SetTimer(3);
    box = Box(Show(0, 2), 0);
    // With the timer, five conditions are set for four places. Making smoke comes last in priority
    // and is dropped, and Demoralized appears under the caption DISRUPTED. The labels climb in
    // steps of 16 from 62 to 14.
    const std::vector<std::pair<std::string, int>> expected = {
        {" Timer - 3 ", 62}, {" DISRUPTED ", 46}, {" Hull Down ", 30}, {" FIXED ", 14}};
    EXPECT_EQ(Labels(box), expected);
    EXPECT_EQ(Text(box, " Timer - 3 ")->colour, kRed);
    EXPECT_EQ(Text(box, " FIXED ")->colour, kAmber);
    // As wide as the name plate, from its left edge.
    EXPECT_EQ(Text(box, " FIXED ")->dest, platform::rectOfSize(6, 14, 96, 20));
}

TEST_F(BoxTest, LeaderLabelsStand21PixelsHigher)
{
    engine.Put(0, 2, kLeader).SetStatus(Counter::Pinned);
    EXPECT_EQ(Labels(Box(Show(0, 2), 0)), (std::vector<std::pair<std::string, int>>{{" PINNED ", 62 - 21}}));
}

TEST_F(BoxTest, ChargeCaptionIsTheEditionsWordUpperCased)
{
    SetSpecialChargeWord("Onrush");
    engine.Put(0, 2, kTeam).SetStatus(Counter::Charging);
    Make(1400);
    // The word is reset before the first check, so a failing ASSERT cannot carry it into later
    // tests. The caption still reads ONRUSH afterwards, which shows that the panel takes the word
    // when it is made.
    SetSpecialChargeWord("");
    EXPECT_EQ(panel->ChargeCaption(), " ONRUSH ");
    const std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    ASSERT_FALSE(Labels(box).empty());
    EXPECT_EQ(Labels(box)[0].first, " ONRUSH ");
    EXPECT_EQ(Text(box, " ONRUSH ")->colour, kRed);
}

TEST_F(BoxTest, GasMasksUseTheirSheetOrElseALabel)
{
    engine.Put(0, 2, kTeam).SetStatus(Counter::GasMask);
    std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    EXPECT_EQ(Pictures(box, PanelPicture::UnitsAlt).size(), 1u);
    EXPECT_TRUE(Labels(box).empty());

    const std::filesystem::path art = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-art-no-masks";
    // Clears what an interrupted run may have left, since an old masks sheet in this folder would
    // make the second half of the test fail.
    std::filesystem::remove_all(art);
    WritePanelArt(art, ArtOptions{false, true});
    // The panel goes before the folder its art came from. The old folder scope is ended by hand
    // because make_unique would otherwise build the new scope while the old one is still alive,
    // and the old one's destructor would run last.
    panel.reset();
    folder.reset();
    folder = std::make_unique<mapdraw_test::GameFolderScope>(art);
    // Show finds no panel and makes one from the new folder. The masked team is still in the hex,
    // so only the art differs from the first half.
    box = Box(Show(0, 2), 0);
    EXPECT_EQ(Pictures(box, PanelPicture::Units).size(), 1u);
    EXPECT_EQ(Labels(box), (std::vector<std::pair<std::string, int>>{{" Gas Mask On ", 62}}));
    // The panel is released before its art is deleted, so that it cannot hold one of the files
    // open.
    panel.reset();
    std::filesystem::remove_all(art);
}

TEST_F(BoxTest, CivilianOfTheOtherSideUsesTheNextPictureRowAndCapturedShows)
{
    // The enemy team is put first, so the civilian is box 1.
    engine.Put(0, 2, kEnemyTeam);
    Counter& civilian = engine.Put(0, 2, kTeam);
    civilian.SetStatus(Counter::Civilian);
    const std::vector<PanelDraw> box = Box(Show(0, 2), 1);
    ASSERT_EQ(Pictures(box, PanelPicture::Units).size(), 1u);
    // The sheet has five cells of 108 by 94 to a row. Cell 6 is therefore column 1 of the second
    // row, at (108, 94), straight below the usual cell 1.
    EXPECT_EQ(Pictures(box, PanelPicture::Units)[0]->source, (platform::Point{108, 94})) << "cell 1 + 5";
    EXPECT_NE(Text(box, "6 Civilians"), nullptr) << Join(Texts(box));
    EXPECT_EQ(Labels(box), (std::vector<std::pair<std::string, int>>{{" CAPTURED ", 62}}));
    EXPECT_EQ(Text(box, " CAPTURED ")->colour, kBrightRed);
}

TEST_F(BoxTest, VehiclesShowCapacityFacingAndWreck)
{
    Counter& truck = engine.Put(0, 2, kTruck);
    truck.SetFacing(Direction::DnR);
    engine.Put(0, 2, kTeam);
    Counter& sub = engine.Put(0, 2, kSub);
    sub.SetFacing(Direction::None);
    const PanelDrawList list = Show(0, 2);

    std::vector<PanelDraw> box = Box(list, 0);
    // The spare room is computed with the team already in the hex. The line is yellow when some of
    // the capacity is taken and white when all of it is free.
    const int spare = engine.SpareCapacity(engine.StackAt(0, 2).First());
    const PanelDraw* capacity = Text(box, "Capacity " + std::to_string(spare));
    ASSERT_NE(capacity, nullptr) << Join(Texts(box));
    EXPECT_EQ(capacity->colour, spare < engine.CarryingCapacity(truck) ? kYellow : kWhite);
    EXPECT_EQ(capacity->dest.left, 134);
    const std::vector<const PanelDraw*> facing = Pictures(box, PanelPicture::Symbols);
    ASSERT_EQ(facing.size(), 1u);
    EXPECT_EQ(facing[0]->dest, platform::rectOfSize(134, 67, 64, 64));
    // The sheet has 12 cells of 64 pixels to a row, and DnR counts as 2. Cell 2 + 18 = 20 is
    // column 8 of the second row, at (512, 64).
    EXPECT_EQ(facing[0]->source, (platform::Point{64 * (2 + 18 - 12), 64})) << "cell 20: DnR + 18";
    // The checks above read the list of steps; this one reads a drawn pixel 30 pixels inside the
    // symbol, to see that column 8, row 1 really reached the panel.
    EXPECT_EQ(Front(134 + 30, 67 + 30), CellColour(59, 8, 1));

    // A facing that is no single side draws no facing; diving comes before
    // amphibious in the move line.
    box = Box(list, 2);
    EXPECT_TRUE(Pictures(box, PanelPicture::Symbols).empty());
    const std::string move = "Move " + std::to_string(std::max(engine.Allowance(sub), 0)) + "^";
    EXPECT_NE(Text(box, move), nullptr) << Join(Texts(box));

    // A wreck gets its own frame, loses the facing although DnR is still set, and reports 0%
    // whatever its condition was.
    truck.SetStatus(Counter::Destroyed);
    box = Box(Show(0, 2), 0);
    EXPECT_EQ(Pictures(box, PanelPicture::WreckBox).size(), 1u);
    EXPECT_TRUE(Pictures(box, PanelPicture::Symbols).empty());
    EXPECT_EQ(Labels(box), (std::vector<std::pair<std::string, int>>{{" WRECK ", 62}}));
    EXPECT_EQ(Text(box, "Status 0%")->colour, kOrange);
}

TEST_F(BoxTest, VehicleUnderFogShowsAVagueCrewAndNoCapacity)
{
    Counter& truck = engine.Put(0, 2, kTruck);
    // A timer and a fixed state each give a label when nothing is hidden, so their absence from
    // the list below is due to the fog.
    truck.SetStatus2(Counter::TimerArmed);
    truck.SetStatus(Counter::Fixed);
    engine.fog = {true, false};
    const std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    const std::vector<std::string> lines = {"Truck", std::string(FogOfWarCountText(2).c_str()) + " Men", "Morale ?",
                                            "Status ?", "Move ?"};
    EXPECT_EQ(Texts(box), lines) << "no timer, no FIXED, no capacity under fog";
}

TEST_F(BoxTest, DataIsHiddenWhileTheOtherSidePlaysUnderFogAndTheHexHoldsNoActiveUnit)
{
    Counter& truck = engine.Put(0, 2, kTruck);
    truck.SetStatus(Counter::Destroyed);
    // A condition of 40 tells two cases apart: the line must read "Status ?" while hidden and
    // "Status 0%" once known, because being destroyed overrides the stored value.
    truck.SetCondition(40);
    engine.fog = {false, true};
    // The test depends on this: the truck alone does not count as an active unit. If it did, its
    // status would be known from the start and the first half would check nothing.
    ASSERT_FALSE(engine.HexHasActiveUnit(0, 2));
    std::vector<PanelDraw> box = Box(Show(0, 2), 0);
    EXPECT_NE(Text(box, "Status ?"), nullptr) << Join(Texts(box));
    EXPECT_NE(Text(box, "2 Men"), nullptr) << "the own side is not under fog";

    // With an active unit in the hex the data is known.
    engine.Put(0, 2, kTeam);
    box = Box(Show(0, 2), 0);
    EXPECT_NE(Text(box, "Status 0%"), nullptr) << Join(Texts(box));
}

TEST_F(BoxTest, WeaponsHideTheirConditionFireAndLoadWhereTheirTeamsStatusIsHidden)
{
    engine.Put(0, 2, kTeam);
    // Each weapon gets a condition of its own, so a value that slips through the fog shows in the
    // failure message which weapon it came from.
    engine.Put(0, 2, kRifle).SetCondition(98);
    engine.Put(0, 2, kFlamer).SetCondition(92);
    engine.Put(0, 2, kMG).SetCondition(90);
    Counter& wrecked = engine.Put(0, 2, kLauncher);
    wrecked.SetStatus(Counter::Destroyed);
    engine.fog = {true, false};

    PanelDrawList list = Show(0, 2);
    EXPECT_NE(Text(Box(list, 0), "Status ?"), nullptr) << Join(Texts(Box(list, 0)));
    // A light weapon shrinks to its name and one question mark, without count or fire line. The
    // crewed MG further down keeps "1 Weapon" and hides only its status.
    EXPECT_EQ(Texts(Box(list, 1)), (std::vector<std::string>{"Rifle", "?"}));
    EXPECT_EQ(Texts(Box(list, 2)), (std::vector<std::string>{"Flamer", "?"}));
    EXPECT_EQ(Texts(Box(list, 3)), (std::vector<std::string>{"MG", "1 Weapon", "Status ?"}));
    // A destroyed weapon shows that it is, as the crewed ones do.
    EXPECT_EQ(Texts(Box(list, 4)), (std::vector<std::string>{"Launcher", "0%", " WRECK "}));

    // Details mode shows no reliability or load values of them either.
    list = Show(0, 2, true);
    // Checked first because Box throws for a missing box, which would hide how many there were.
    ASSERT_EQ(panel->BoxPlaces().size(), 5u);
    EXPECT_EQ(Texts(Box(list, 1)), (std::vector<std::string>{"Rifle", "?"}));
    EXPECT_EQ(Texts(Box(list, 3)), (std::vector<std::string>{"MG", "1 Weapon", "Status ?"}));

    // Without the fog they show.
    engine.fog = {false, false};
    list = Show(0, 2);
    // The rifle's condition is the third text, after name and count. The flamer shows no count, so
    // its condition comes second.
    EXPECT_EQ(Texts(Box(list, 1))[2], "98%");
    EXPECT_EQ(Texts(Box(list, 2))[1], "92%");
}

TEST_F(BoxTest, EveryTextFitsItsPlaceInTheFontItIsDrawnIn)
{
    // Names longer than their plates, labels longer than theirs, and a
    // terrain line whose label and value do not fit side by side.
    engine.Unit(kLeader)->SetName("Capt. Ilse Brannock");
    engine.Order().FindById(kPlatoon)->SetName("3rd Aubrel Volunteer Battalion");
    engine.Unit(kSatchel)->SetName("Demolition Charge");
    engine.Unit(kTeam)->SetName("Pioneer Section");
    engine.Put(0, 3, kLeader);
    engine.Put(0, 3, kTeam).SetStatus(Counter::Demoralized);
    engine.Put(0, 3, kSatchel);
    engine.Put(0, 3, kRifle);
    engine.ObjectiveAt(0, 3) = Objective{15, Objective::Collateral, false, kNationalist};
    const PanelDrawList list = Show(0, 3);

    // The tiny bitmap only lends a device context to measure with; nothing is drawn on it.
    platform::Bitmap scratch(8, 8);
    platform::DeviceContext dc = platform::DeviceContext::forBitmap(scratch);
    // Each text is measured in the font of its own step, since the panel may set a long name
    // smaller than its neighbours. One font for all would give wrong widths.
    auto width = [&](const PanelDraw& d) {
        dc.selectFont(panel->FontOf(d));
        return dc.getTextExtent(d.text).cx;
    };
    int texts = 0;
    bool smaller = false;
    // The bar at the start and after each text lets the searches below match whole texts:
    // "|Demolition|Charge|" is found only if the name was split into exactly these two, one drawn
    // right after the other.
    std::string shown = "|";
    for (const PanelDraw& d : list)
    {
        if (d.op != PanelDraw::Text)
            continue;
        ++texts;
        smaller = smaller || d.fontWidth > 0 || d.fontHeight > 0;
        shown += d.text + "|";
        EXPECT_LE(width(d), d.dest.width()) << d.text;
    }
    // The width checks sit in a loop that would also pass on an empty list, so the number of texts
    // is checked too.
    EXPECT_GT(texts, 20);
    EXPECT_TRUE(smaller) << "these names are longer than their plates in every font this system has";
    // A name too long for its plate in any font it may be set in is broken
    // between words, never inside one.
    EXPECT_NE(shown.find("|3rd Aubrel|Volunteer Battalion|Capt. Ilse Brannock (B)|"), std::string::npos) << shown;
    EXPECT_NE(shown.find("|Demolition|Charge|"), std::string::npos) << shown;

    // A label and its value on one line of the terrain box stand apart.
    for (const PanelDraw& a : list)
        for (const PanelDraw& b : list)
            if (a.op == PanelDraw::Text && b.op == PanelDraw::Text && a.font == PanelFont::TerrainText &&
                b.font == PanelFont::TerrainText && a.dest.top == b.dest.top && !(a.format & platform::DT_RIGHT) &&
                (b.format & platform::DT_RIGHT))
            {
                // The label runs right from its left edge and the value runs left from its right
                // edge, so the space between them is what the two widths leave. It must be at
                // least kSlotGap.
                EXPECT_LE(a.dest.left + width(a) + TerrainBox::kSlotGap, b.dest.right - width(b))
                    << a.text << " | " << b.text;
            }
}

TEST_F(BoxTest, MoraleIsMarkedWhileAMotivatorWithinReachSeesTheHex)
{
    Counter& team = engine.Put(0, 2, kTeam);
    engine.Put(0, 2, kHorn);
    const PanelDrawList list = Show(0, 2);
    EXPECT_TRUE(panel->SeenFlag());
    // The mark is an exclamation mark directly after the letter.
    const std::string morale = std::string("Morale ") + QualityLetter(engine.EffectiveMorale(team)).c_str() + "!";
    EXPECT_NE(Text(Box(list, 0), morale), nullptr) << Join(Texts(Box(list, 0)));
    EXPECT_NE(Text(Box(list, 1), "+++"), nullptr) << Join(Texts(Box(list, 1)));
    // Without the motivator the mark goes.
    engine.StackAt(0, 2).Remove(engine.StackAt(0, 2).Last());
    // The flag follows the hex shown, so the hex has to be shown again before it can change. The
    // returned list is not needed.
    Show(0, 2);
    EXPECT_FALSE(panel->SeenFlag());
}

TEST_F(BoxTest, DetailsModeListsTheLoadOfGunsAndTheFurtherLoads)
{
    engine.Put(0, 2, kTeam);
    engine.Put(0, 2, kHowitzer);
    engine.Put(0, 2, kLauncher);
    const PanelDrawList list = Show(0, 2, true);
    const std::string reliability = std::string("Reliability ") + GradeLetter(6).c_str();
    // The plate carries the name of the load instead of the weapon's. A minimum range and a radius
    // get lines here, while the launcher below and the MG of the next test have none.
    const std::vector<std::string> howitzer = {"Shell",     "Crew 4 (4)", reliability, "Range 20",
                                               "Minimum 2", "Leth 30",    "Pen 5",     "Radius 2"};
    EXPECT_EQ(Texts(Box(list, 1)), howitzer);
    // The "+1" stands for one further load. Light weapons use the short words "Rel" and "Rng"
    // where crewed ones write them out, and they have no crew line.
    const std::vector<std::string> launcher = {"Rocket", "+1", "Rel " + std::string(GradeLetter(6).c_str()),
                                               "Rng 6", "Leth 40", "Pen 12"};
    EXPECT_EQ(Texts(Box(list, 2)), launcher);
}

TEST_F(BoxTest, DetailsModeShowsDataValuesInPlaceOfState)
{
    Counter& tank = engine.Put(0, 2, kTank);
    engine.Put(0, 2, kTeam);
    engine.Put(0, 2, kMG);
    engine.Put(0, 2, kRifle).SetStatus(Counter::SetUp);
    // The spent points must not show: details mode gives the full allowance, which is what
    // Move(tank) returns.
    tank.SetSpent(3);
    const PanelDrawList list = Show(0, 2, true);
    const std::string reliability5 = GradeLetter(5).c_str();
    const std::string reliability6 = GradeLetter(6).c_str();

    std::vector<PanelDraw> box = Box(list, 0);
    for (const std::string& text : {std::string("Armor 40"), "Reliability " + reliability5, Move(tank)})
        EXPECT_NE(Text(box, text), nullptr) << text << " in " << Join(Texts(box));
    // The vehicle's formation on a plate above its own.
    EXPECT_NE(Text(box, "Company"), nullptr);

    const std::vector<std::string> mg = {"Ball", "Crew 2 (2)", "Reliability " + reliability5, "Range 8", "Leth 10",
                                         "Pen 1"};
    EXPECT_EQ(Texts(Box(list, 2)), mg);
    const std::vector<std::string> rifle = {"Ball", "Rel " + reliability6, "Rng 8", "Leth 10", "Pen 1"};
    EXPECT_EQ(Texts(Box(list, 3)), rifle);
    EXPECT_TRUE(Labels(Box(list, 3)).empty()) << "no SETUP label in details mode";
}

TEST_F(BoxTest, PicturesOffTheirSheetsAreNotDrawn)
{
    engine.Put(0, 2, kTeam);
    engine.Put(0, 2, kOddity);
    // The picture belongs to the unit's data and not to the counter, so the team already in the
    // hex changes with it at the next Show.
    engine.Unit(kTeam)->SetPicture(-1);
    PanelDrawList list = Show(0, 2);
    EXPECT_TRUE(Pictures(list, PanelPicture::Units).empty());
    EXPECT_TRUE(Pictures(list, PanelPicture::Weapons).empty());
    engine.Unit(kTeam)->SetPicture(10); // the sheet holds cells 0 to 9
    list = Show(0, 2);
    EXPECT_TRUE(Pictures(list, PanelPicture::Units).empty());
    engine.Unit(kTeam)->SetPicture(9);
    list = Show(0, 2);
    ASSERT_EQ(Pictures(list, PanelPicture::Units).size(), 1u);
    // Cell 9 is the last one: column 4 of the second row, at (432, 94). Together with -1 and 10
    // this tests both ends of the valid range from each side.
    EXPECT_EQ(Pictures(list, PanelPicture::Units)[0]->source, (platform::Point{4 * 108, 94}));
    engine.Unit(kTeam)->SetPicture(1);
}

} // namespace
