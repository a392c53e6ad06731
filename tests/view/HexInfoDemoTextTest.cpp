// Every text the hex panel draws for the demo battle, in the font the panel
// draws it in, fits the place the panel gives it: the terrain box of every
// hex of the map, and the box of every unit of the order of battle in every
// state that gives it a label of its own and with each of its loads, in
// normal and details mode. A text is measured in the font of its drawing
// step (the font the panel selects to draw it) and against that step's
// rectangle, so the test checks what is drawn.

#include "HexInfo.h"
#include "MapDrawFixture.h"

#include "Column.h"
#include "CompoundItem.h"
#include "Counter.h"
#include "Item.h"
#include "UnitItem.h"
#include "WeaponType.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "system/Screen.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path kGame = std::filesystem::path(TORVALE_BINARY_DIR) / "game";

void AllUnits(const List<Item*>& items, std::vector<UnitItem*>& out)
{
    for (const ListNode<Item*>* n = items.First(); n; n = n->next)
    {
        if (n->value->IsUnit())
            out.push_back(static_cast<UnitItem*>(n->value));
        else
            AllUnits(static_cast<CompoundItem*>(n->value)->Children(), out);
    }
}

class DemoPanelTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        if (!std::filesystem::exists(kGame / "Info" / "TerrainH.bmp"))
            GTEST_SKIP() << "no generated panel art in " << kGame << " (the torvale_art target draws it)";
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1600, 1000});
        {
            mapdraw_test::GameFolderScope demo(std::filesystem::path(TORVALE_SOURCE_DIR) / "data" / "demo");
            engine = std::make_unique<Column>();
            std::ifstream in(std::string(TORVALE_SOURCE_DIR) + "/data/demo/demo.scn");
            ASSERT_TRUE(engine->ReadScenarioFile(in, true)) << engine->ReadError().c_str();
        }
        folder = std::make_unique<mapdraw_test::GameFolderScope>(kGame);
        panel = std::make_unique<HexInfo>(*engine);
        ASSERT_TRUE(panel->Create(nullptr, {0, 0, 1600, HexInfo::kPanelHeight + 10}));
        platform::processEvents();
    }
    void TearDown() override
    {
        panel.reset();
        folder.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }

    // Every text of the composition that is wider than its rectangle in
    // the font it is drawn in, or drawn in no font at all.
    void ExpectEveryTextFits(const std::string& what)
    {
        const PanelDrawList list = panel->Compose();
        for (const PanelDraw& d : list)
        {
            if (d.op != PanelDraw::Text || d.text.empty())
                continue;
            ++texts;
            dc.selectFont(panel->FontOf(d));
            const int width = dc.getTextExtent(d.text).cx;
            if (width > d.dest.width() && reported.insert(d.text).second)
                ADD_FAILURE() << what << ": \"" << d.text << "\" is " << width << " pixels wide in a place of "
                              << d.dest.width();
        }
    }

    // The letters of a text as it is drawn in a font: the runs of columns
    // that hold ink (a pixel darker than mid-grey), each run one letter or
    // a group of letters that touch.
    int LetterRuns(const std::string& text, const platform::Font& font)
    {
        dc.selectFont(font);
        const platform::Size size = dc.getTextExtent(text);
        platform::Bitmap page(std::max(size.cx, 1) + 8, std::max(size.cy, 1) + 8);
        platform::DeviceContext pageDc = platform::DeviceContext::forBitmap(page);
        pageDc.fillSolidRect({0, 0, page.width(), page.height()}, platform::RGB(255, 255, 255));
        pageDc.selectFont(font);
        pageDc.setBkMode(platform::TRANSPARENT);
        pageDc.setTextColor(platform::RGB(0, 0, 0));
        pageDc.textOut(4, 4, text);
        int runs = 0;
        bool inInk = false;
        for (int x = 0; x < page.width(); ++x)
        {
            bool ink = false;
            for (int y = 0; y < page.height() && !ink; ++y)
            {
                const platform::ColorRef c = page.pixel(x, y);
                ink = platform::GetRValue(c) + platform::GetGValue(c) + platform::GetBValue(c) < 3 * 128;
            }
            runs += ink && !inInk;
            inInk = ink;
        }
        return runs;
    }

    // Every text of the composition drawn narrower than its font's own
    // width: its letters must stand as far apart as in the font's own width
    // at that height, and it is never narrower than kNarrowestPercent.
    void ExpectLettersStayApart(const std::string& what)
    {
        const PanelDrawList list = panel->Compose();
        for (const PanelDraw& d : list)
        {
            if (d.op != PanelDraw::Text || d.text.empty())
                continue;
            ++texts;
            if (d.fontWidth <= 0)
                continue;
            ++narrowed;
            const platform::Font drawn = panel->FontOf(d);
            const platform::Font own = panel->FontOf(d.font, 0, d.fontHeight);
            dc.selectFont(own);
            const int average = dc.getTextMetrics().averageCharWidth;
            const int drawnRuns = LetterRuns(d.text, drawn);
            const int ownRuns = LetterRuns(d.text, own);
            if ((drawnRuns < ownRuns || d.fontWidth * 100 < average * HexInfo::kNarrowestPercent) &&
                reported.insert(d.text).second)
                ADD_FAILURE() << what << ": \"" << d.text << "\" is narrowed to " << d.fontWidth << " of "
                              << average << " pixels a letter, " << drawnRuns << " separate letters of "
                              << ownRuns;
        }
    }

    std::unique_ptr<Column> engine;
    std::unique_ptr<mapdraw_test::GameFolderScope> folder;
    std::unique_ptr<HexInfo> panel;
    platform::Bitmap scratch{8, 8};
    platform::DeviceContext dc = platform::DeviceContext::forBitmap(scratch);
    std::set<std::string> reported;
    int texts = 0;
    int narrowed = 0;
};

TEST_F(DemoPanelTextTest, EveryNameAndLabelOfTheDemoBattleFitsItsPlaceInThePanel)
{
    // The terrain box of every hex, with the hex's own counters.
    for (int x = 0; x < engine->Width(); ++x)
        for (int y = 0; y < engine->Height(); ++y)
            for (const bool details : {false, true})
            {
                panel->ShowHex(x, y);
                if (details)
                    panel->OnRButtonDown(0, {1, 1});
                ExpectEveryTextFits("hex " + std::to_string(x) + " " + std::to_string(y));
                if (details)
                    panel->OnRButtonUp(0, {1, 1});
            }

    // Every unit alone in a hex, in every state its kind can be in that
    // gives it a label of its own, and with each of its loads.
    std::vector<UnitItem*> units;
    AllUnits(engine->Order().Formations(), units);
    ASSERT_GT(units.size(), 20u);
    enum : unsigned
    {
        V = 1u << KindVehicle,
        T = 1u << KindTeam,
        L = 1u << KindLeader,
        W = 1u << KindWeapon,
    };
    struct State
    {
        const char* what;
        std::uint32_t status;
        unsigned kinds;
    };
    const State states[] = {
        {"fresh", 0, V | T | L | W},
        {"charging", Counter::Charging, T | L},
        {"gas masks", Counter::GasMask, T | L},
        {"set up", Counter::SetUp, W},
        {"disrupted", Counter::Disrupted, V | T | L},
        {"pinned", Counter::Pinned, V | T | L},
        {"demoralised", Counter::Demoralized, V | T | L},
        {"hull down", Counter::HullDown, V},
        {"fixed", Counter::Fixed, V | T | L | W},
        {"vulnerable", Counter::Vulnerable, V},
        {"immobile", Counter::Immobile, V},
        {"making smoke", Counter::MakingSmoke, V | T},
        {"destroyed", Counter::Destroyed, V | T | L | W},
        {"on the ground", Counter::OnGround, V | T | L},
        {"out of command", Counter::OutOfCommand, V | T | L},
        {"holding fire", Counter::HoldFire, W},
        {"diving", Counter::Diving, V},
        {"civilian", Counter::Civilian, T},
    };
    constexpr int kX = 0, kY = 0;
    List<Counter>& stack = engine->StackAt(kX, kY);
    const List<Counter> saved = stack;
    for (UnitItem* unit : units)
    {
        const WeaponType* type = unit->GetWeaponType();
        const int loads = type ? std::max(type->loads.Count(), 1) : 1;
        for (const State& state : states)
        {
            if (!(state.kinds & (1u << unit->Kind())))
                continue;
            for (int load = 0; load < loads; ++load)
                for (const bool details : {false, true})
                {
                    stack.Clear();
                    Counter& c = stack.Append(Counter(unit))->value;
                    c.SetStatus(state.status);
                    c.SetLoadIndex(load);
                    c.SetStatus2(Counter::TimerArmed);
                    panel->ShowHex(kX, kY);
                    if (details)
                        panel->OnRButtonDown(0, {1, 1});
                    ExpectEveryTextFits(std::string(unit->Name().c_str()) + ", " + state.what);
                    if (details)
                        panel->OnRButtonUp(0, {1, 1});
                }
        }
    }
    stack = saved;
    EXPECT_GT(texts, 1000);
}

TEST_F(DemoPanelTextTest, ANameNarrowedToFitItsPlateKeepsItsLettersApart)
{
    // Every unit of the demo battle alone in a hex, with each of its loads,
    // in normal and details mode: its plates and lines.
    std::vector<UnitItem*> units;
    AllUnits(engine->Order().Formations(), units);
    constexpr int kX = 0, kY = 0;
    List<Counter>& stack = engine->StackAt(kX, kY);
    const List<Counter> saved = stack;
    bool satchel = false;
    for (UnitItem* unit : units)
    {
        const WeaponType* type = unit->GetWeaponType();
        const int loads = type ? std::max(type->loads.Count(), 1) : 1;
        for (int load = 0; load < loads; ++load)
            for (const bool details : {false, true})
            {
                stack.Clear();
                Counter& c = stack.Append(Counter(unit))->value;
                c.SetLoadIndex(load);
                panel->ShowHex(kX, kY);
                if (details)
                    panel->OnRButtonDown(0, {1, 1});
                ExpectLettersStayApart(std::string(unit->Name().c_str()) + (details ? ", details" : ""));
                if (details)
                    panel->OnRButtonUp(0, {1, 1});
            }
        if (std::string(unit->Name().c_str()) != "Satchel Charge")
            continue;
        // Its plate reads "Satchel Charge", whole or broken between the
        // two words.
        satchel = true;
        stack.Clear();
        stack.Append(Counter(unit));
        panel->ShowHex(kX, kY);
        std::string plate;
        for (const PanelDraw& d : panel->Compose())
            if (d.op == PanelDraw::Text && d.font == PanelFont::Numbers && d.dest.top >= 88 && d.dest.top < 88 + 30 &&
                (d.text.find("Satchel") != std::string::npos || d.text.find("Charge") != std::string::npos))
                plate += (plate.empty() ? "" : "|") + d.text;
        EXPECT_TRUE(plate == "Satchel Charge" || plate == "Satchel|Charge") << plate;
    }
    stack = saved;
    EXPECT_TRUE(satchel) << "the demo battle has a Satchel Charge";
    EXPECT_GT(texts, 50);
    EXPECT_GT(narrowed, 0) << "no text of the demo battle's units was drawn narrowed";
}

} // namespace
