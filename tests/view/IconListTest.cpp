// The owner-drawn counter list: where the icon, the mark and the text of a
// row go, what a row shows, and that the rows keep their order.

#include "IconList.h"

#include "DialogFolder.h"
#include "ForcesDrawFixture.h"

#include "Counter.h"
#include "GameFiles.h"
#include "XCBitmap.h"

#include "window/Application.h"
#include "window/Dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Bitmap;
using platform::ColorRef;
using platform::Rect;
using platform::RGB;

namespace
{

// The background a row is cleared to; finding it at a pixel proves that neither icon, mark nor
// text was drawn there.
constexpr ColorRef kWhite = RGB(255, 255, 255);
// The red channel carries the cell number, so a pixel read back from a row names the cell it came
// from: cell 43 gives RGB(43, 0, 200). The 72 cells of the sheet stay well below the limit of 255.
ColorRef CellColour(int cell)
{
    return RGB(cell, 0, 200);
}

// A list of its own counters, one a row.
class TestList : public IconList
{
public:
    // Indexed by row. AddRow adds the counter and the text together; a text added with addString
    // alone gets a row past the end of this vector, and so has no counter.
    std::vector<Counter> counters;
    std::vector<bool> highlighted;
    // The pointer goes into the vector, so it is valid only until the next AddRow, which may move
    // the elements.
    const Counter* CounterAt(int row) const override
    {
        return row >= 0 && row < static_cast<int>(counters.size()) ? &counters[static_cast<std::size_t>(row)]
                                                                   : nullptr;
    }
    // The vector may be shorter than the list: a row without an entry counts as not highlighted,
    // and most tests leave it empty.
    bool IsHighlighted(int row) const override
    {
        return row >= 0 && row < static_cast<int>(highlighted.size()) &&
               highlighted[static_cast<std::size_t>(row)];
    }
};

class IconListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application has to exist before any window is made, and the folder with the dialog
        // templates before the dialog that is created from one of them.
        platform::ensureApplication();
        folder = std::make_unique<mapdraw_test::GameFolderScope>(
            view_dialog_test::WithDialogTemplates({}, "icon-list"));
        engine.Build(mapdraw_test::FixtureMap(4, 4));
        // A symbol sheet of 12 x 6 solid cells, each its own colour; the
        // key colour at (0, 0) makes nothing transparent inside the cells.
        Bitmap sheet(12 * 64, 6 * 64);
        // Cells run left to right, then down: cell 43 is column 7 of row 3, so its square starts
        // at (448, 192).
        for (int cell = 0; cell < 72; ++cell)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    sheet.setPixel((cell % 12) * 64 + x, (cell / 12) * 64 + y, CellColour(cell));
        // Each cell has 200 in blue, so this colour occurs nowhere else and only this one corner
        // pixel of cell 0 can become transparent.
        sheet.setPixel(0, 0, RGB(1, 1, 1));
        symbols = std::make_shared<XCBitmap>(sheet);
        dialog = std::make_unique<platform::Dialog>("COUNTERLISTDIALOG");
        ASSERT_TRUE(dialog->createModeless());
        list = std::make_unique<TestList>();
        list->Attach(*dialog, 101);
        // The function reads the member when it is called and not now, and it holds the fixture's
        // address, so the list must not outlive the fixture.
        list->SetSymbolSheetSource([this] { return symbols; });
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the list is attached to the dialog, and the
        // dialog was created while the folder was in place.
        list.reset();
        dialog.reset();
        folder.reset();
    }
    void AddRow(const std::string& unit, const std::string& text, std::uint32_t status = 0)
    {
        Counter c(engine.Unit(unit));
        if (status)
            c.SetStatus(status);
        list->counters.push_back(c);
        list->addString(text);
    }

    std::unique_ptr<mapdraw_test::GameFolderScope> folder;
    forces_test::RulesEngine engine;
    std::shared_ptr<XCBitmap> symbols;
    std::unique_ptr<platform::Dialog> dialog;
    std::unique_ptr<TestList> list;
};

} // namespace

TEST_F(IconListTest, TheRowLayoutPlacesTheIconTheMarkAndTheText)
{
    struct Case
    {
        const char* unit;
        std::uint32_t status;
        int icon;
        // -1 stands for no mark; the mark's position is then left unchecked.
        int mark;
        int textLeft;
    };
    const Case cases[] = {
        {"truck", 0, 42, -1, 24},
        {"team", 0, 43, -1, 24},
        {"leader", 0, 44, -1, 24},
        {"rifle", 0, 45, -1, 24},
        {"team", Counter::Pinned, 43, 28, 48},
        {"team", Counter::Demoralized, 43, 29, 48},
        {"team", Counter::Pinned | Counter::Demoralized, 43, 28, 48}, // the pinned mark only
    };
    // The third row of a list with rows of 14 pixels, 2 * 14 = 28. A top other than 0 shows that
    // the layout adds the row's own position.
    const Rect row{0, 28, 200, 42};
    for (const Case& c : cases)
    {
        Counter counter(engine.Unit(c.unit));
        counter.SetStatus(c.status);
        const IconList::RowLayout layout = IconList::Layout(counter, row);
        EXPECT_EQ(layout.iconCell, c.icon) << c.unit;
        // The cell is 64 pixels wide, so it covers x -20 to 43 and its left part falls outside the
        // row.
        EXPECT_EQ(layout.iconAt.x, -20);
        EXPECT_EQ(layout.iconAt.y, 28 - 25) << "centred: (14 - 64) / 2";
        EXPECT_EQ(layout.markCell, c.mark) << c.unit << " " << c.status;
        if (c.mark >= 0)
        {
            // The mark starts 22 pixels left of where the text of an unmarked row begins, and one
            // pixel higher than the icon.
            EXPECT_EQ(layout.markAt.x, 24 - 22);
            EXPECT_EQ(layout.markAt.y, 28 - 25 - 1);
        }
        EXPECT_EQ(layout.textLeft, c.textLeft);
    }
    EXPECT_EQ(IconList::IconNumber(engine.ItemNamed("company")), 41);
    // The load index is given the very bits that mean pinned and demoralized in a status, so the
    // layout has to look at the kind of unit before it reads them as marks.
    Counter weapon(engine.Unit("mg"));
    weapon.SetLoadIndex(Counter::Pinned | Counter::Demoralized);
    EXPECT_EQ(IconList::Layout(weapon, row).markCell, -1) << "a weapon's load index is no mark";
}

TEST_F(IconListTest, ARowShowsItsIconItsMarkAndItsTextInTheRowsOrder)
{
    // The texts are added against the alphabet, so a list that sorted itself would swap the rows
    // and part them from their counters.
    AddRow("team", "Zulu Team", Counter::Pinned);
    AddRow("leader", "Alpha Leader");
    list->highlighted = {false, true};
    EXPECT_EQ(list->itemHeight(), IconList::RowHeight);
    EXPECT_EQ(list->getText(0), "Zulu Team") << "never sorted";
    EXPECT_EQ(list->getText(1), "Alpha Leader");

    // The picture holds this row alone, so its top is 0 and the icon starts at y -25: the row
    // shows a slice from the middle of the cell.
    const Bitmap pinned = list->renderItem(0);
    ASSERT_EQ(pinned.height(), 14);
    // Icon from x -20 to 43, the mark over it from x 2 on, the text from 48.
    EXPECT_EQ(pinned.pixel(0, 7), CellColour(43));
    EXPECT_EQ(pinned.pixel(1, 13), CellColour(43));
    // The mark's first column; the pixel before it at x 1 still shows the icon.
    EXPECT_EQ(pinned.pixel(2, 0), CellColour(28));
    // The icon ends at x 43, so this colour can only come from the mark. The mark's cell would
    // reach x 65, but the text area cuts it off at 48.
    EXPECT_EQ(pinned.pixel(47, 7), CellColour(28));
    EXPECT_EQ(pinned.pixel(48, 0), kWhite) << "the text area is cleared";

    const Bitmap leader = list->renderItem(1);
    // Without a mark the text area starts at 24 and covers the rest of the icon, so 23 is the last
    // column that shows it.
    EXPECT_EQ(leader.pixel(23, 7), CellColour(44));
    EXPECT_EQ(leader.pixel(24, 0), kWhite);
    // Counts exact matches from the given column on; starting at the text's left edge keeps icon
    // and mark out of the count.
    auto count = [](const Bitmap& b, ColorRef colour, int from)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = from; x < b.width(); ++x)
                n += b.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(leader, IconList::HighlightColor, 24), 0) << "a highlighted row's text is grey";
    EXPECT_EQ(count(leader, IconList::TextColor, 24), 0);
    EXPECT_GT(count(pinned, IconList::TextColor, 48), 0);
    EXPECT_EQ(count(pinned, IconList::HighlightColor, 48), 0);

    list->setCurSel(1);
    const Bitmap selected = list->renderItem(1);
    EXPECT_EQ(selected.pixel(100, 0), RGB(0, 0, 0)) << "a selected row is inverted";
    // Each channel is taken from 255: cell 44 is RGB(44, 0, 200) and becomes RGB(211, 255, 55).
    EXPECT_EQ(selected.pixel(0, 7), RGB(255 - 44, 255, 55));
}

TEST_F(IconListTest, ARowWithoutACounterDrawsNothing)
{
    AddRow("team", "Team");
    // This becomes row 1 while there is only one counter, so CounterAt(1) answers null.
    list->addString("a line of text alone");
    const Bitmap line = list->renderItem(1);
    // Checked first, because a picture without pixels would pass the loop below without a single
    // comparison.
    ASSERT_FALSE(line.isNull());
    for (int y = 0; y < line.height(); ++y)
        for (int x = 0; x < line.width(); ++x)
            ASSERT_EQ(line.pixel(x, y), kWhite) << x << "," << y;
    // The base class is used without the overrides of TestList and without a symbol sheet source.
    IconList plain;
    plain.Attach(*dialog, 101);
    const Bitmap bare = plain.renderItem(0);
    EXPECT_EQ(bare.pixel(0, 7), kWhite) << "the base list knows no counters";
}

TEST_F(IconListTest, WithoutTheSymbolSheetOnlyTheTextIsDrawn)
{
    // Replaces the source from SetUp with one that answers an empty pointer. The unit is
    // demoralized, so with a sheet both an icon and a mark would be drawn.
    list->SetSymbolSheetSource([] { return std::shared_ptr<XCBitmap>(); });
    AddRow("team", "Team", Counter::Demoralized);
    const Bitmap line = list->renderItem(0);
    // One pixel from the icon's columns and one from the mark's, which run from 2 to 47.
    EXPECT_EQ(line.pixel(0, 7), kWhite);
    EXPECT_EQ(line.pixel(30, 0), kWhite);
}
