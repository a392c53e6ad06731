/*
 * Checks the readers of the menu, accelerator, toolbar and string resources from two sides. The
 * fixture tests point GameFiles at the game folder of the build and compare the shipped files with
 * tables written out here, mostly by command id. The other tests feed short texts to the parsers,
 * or build a folder of their own, to pin down nesting, quoting, key names and the report of bad
 * lines. The game folder is shared by the whole process, so whoever changes it puts the old one
 * back, and the tests that ask StringTable reload it after the change.
 */
#include "window/ResourceTables.h"
#include "window/StringTable.h"
#include "window/WindowTypes.h"

#include "GameFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// The shipped resources, as the build copies them into the game folder.
class ShippedResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder must be read before the new one is set, as TearDown gives it back to the
        // tests that follow in the same process.
        m_saved = GameFiles::Game().Root();
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_BINARY_DIR) / "game");
    }
    void TearDown() override { GameFiles::SetGameFolder(m_saved); }

    std::filesystem::path m_saved;
};

// Walks the menu depth first and appends a pointer to each command; popups and separators are left
// out, but the entries inside a popup are visited. The pointers lead into the vector passed in, so
// the menu must outlive the list and stay unchanged while the list is in use.
void collectItems(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& items)
{
    for (const MenuEntry& e : entries)
    {
        if (e.kind == MenuEntry::Kind::Item)
            items.push_back(&e);
        // An entry with nothing nested ends the recursion, as the loop has nothing to visit.
        collectItems(e.entries, items);
    }
}

// Searches one level only, for the exact text, and returns the first match or null. A nested popup
// takes a second call on the entries of its parent. The result points into the vector given.
const MenuEntry* findPopup(const std::vector<MenuEntry>& entries, const std::string& text)
{
    for (const MenuEntry& e : entries)
        if (e.kind == MenuEntry::Kind::Popup && e.text == text)
            return &e;
    return nullptr;
}

// Turns a toolbar layout into one line of text, with a slash for the separator entry 0: 1705, 0,
// 201 becomes "1705 / 201". A failed comparison then shows the whole order at once.
std::string joinEntries(const std::vector<unsigned>& entries)
{
    std::string s;
    for (unsigned e : entries)
    {
        // The space goes in front of an entry except at the start, so the line has no trailing
        // space that the expected text would have to match.
        if (!s.empty())
            s += ' ';
        s += e == 0 ? std::string("/") : std::to_string(e);
    }
    return s;
}
} // namespace

TEST_F(ShippedResourcesTest, EveryFileReadsWithoutADroppedLine)
{
    ResourceReport menu, accel, toolbar, strings;
    EXPECT_FALSE(ResourceTables::loadMenu("MainMenu", &menu).empty());
    EXPECT_FALSE(ResourceTables::loadAccelerators("ProgramAccel", &accel).empty());
    EXPECT_FALSE(ResourceTables::loadToolbars("Toolbar", &toolbar).empty());
    EXPECT_FALSE(ResourceTables::loadStrings("Strings", &strings).empty());
    for (const ResourceReport* r : {&menu, &accel, &toolbar, &strings})
    {
        // Both checks are needed: ok() tells whether the file could be read and stays true when
        // single lines were dropped, which are listed in lines instead.
        EXPECT_TRUE(r->ok()) << r->error;
        // The message after the check is evaluated only on failure, so front() is not called on an
        // empty list.
        EXPECT_TRUE(r->lines.empty()) << r->lines.front();
    }
}

TEST_F(ShippedResourcesTest, EveryCommandOfTheMenuTheAcceleratorsAndTheToolbarHasAPromptAndATooltip)
{
    // A set, because many commands occur in more than one place: 201 is both in the menu and on
    // the toolbar, and needs to be checked once.
    std::set<unsigned> ids;
    std::vector<const MenuEntry*> items;
    // Kept in a variable because items holds pointers into it; a temporary would be gone before
    // the loop below.
    const MenuResource menu = ResourceTables::loadMenu("MainMenu");
    collectItems(menu, items);
    for (const MenuEntry* item : items)
        ids.insert(item->id);
    for (const Accelerator& a : ResourceTables::loadAccelerators("ProgramAccel"))
        ids.insert(a.command);
    for (const ToolbarLayout& l : ResourceTables::loadToolbars("Toolbar"))
        for (unsigned e : l.entries)
            if (e != 0)
                ids.insert(e);
    // Keeps the loop below from passing just because the tables came back nearly empty.
    ASSERT_GT(ids.size(), 110u);

    const StringResource strings = ResourceTables::loadStrings("Strings");
    for (unsigned id : ids)
    {
        const auto it = strings.find(id);
        // ASSERT rather than EXPECT, since the next lines use the iterator and would go wrong at
        // the end of the map.
        ASSERT_NE(it, strings.end()) << "command " << id << " has no string";
        // A command's string is the prompt, one line feed and the tooltip, as in "Start new
        // scenario\nNew...". There feed is 18: above 0, so there is a prompt, and 19 is below the
        // size, so there is a tooltip. A second line feed would break this form.
        const std::size_t feed = it->second.find('\n');
        ASSERT_NE(feed, std::string::npos) << "command " << id << " has no tooltip line";
        EXPECT_GT(feed, 0u) << "command " << id << " has an empty prompt";
        EXPECT_LT(feed + 1, it->second.size()) << "command " << id << " has an empty tooltip";
        EXPECT_EQ(it->second.find('\n', feed + 1), std::string::npos) << "command " << id;
    }
    // This string is no command's: it has no tooltip line and would fail the loop above.
    EXPECT_EQ(strings.at(0xE001), "Ready");
}

// Equal counts, no id twice in the menu and each id known to the list together mean that no
// command is missing either.
TEST_F(ShippedResourcesTest, TheMenuHoldsEveryCommandWithItsText)
{
    // Rows are found by id, so their order means nothing. Texts must match exactly as the file has
    // them: 906 keeps its unfilled %s and 1408 its trailing space.
    const std::vector<std::pair<unsigned, std::string>> expected = {
        {101, "New..."}, {102, "Open..."}, {103, "Save"}, {104, "Save As..."}, {105, "Selection..."},
        {106, "Snapshot..."}, {107, "Replay..."}, {108, "Exit"}, {201, "Next"}, {301, "Unload/Drop"},
        {302, "Load/Pick Up"}, {303, "Turn Clockwise"}, {304, "Turn Counterclockwise"}, {305, "Toggle On Ground"},
        {306, "Select Weapon Load"}, {307, "Toggle Hold Fire"}, {308, "Toggle Making Smoke"},
        {309, "Toggle Gas Masks"}, {310, "Toggle Timer"}, {311, "Remove From Map"}, {312, "Undo Last Movement"},
        {1705, "Move/Fire Mode"}, {401, "Rally Units"}, {402, "Air/Artillery Support"},
        {403, "Attempt Berserk Charge"}, {501, "Scheduled"}, {502, "Arrived"}, {503, "Releases"},
        {504, "Withdrawals"}, {601, "Command Report..."}, {602, "Strength..."}, {603, "Objectives..."},
        {604, "Locations..."}, {605, "Victory..."}, {606, "Rolling Barrages..."}, {701, "Units Off"},
        {702, "Weapons Off"}, {703, "Objectives"}, {704, "Full Screen Map"}, {705, "Map Contours"},
        {706, "Show Organization..."}, {707, "Find Unit..."}, {708, "Jump Dialog..."}, {709, "Company Markings"},
        {710, "Special Markers On Top"}, {711, "2D Normal View"}, {712, "2D Zoom-Out View"},
        {713, "3D Normal View"}, {714, "3D Zoom-Out View"}, {801, "Visible Hexes"}, {802, "Hexes In Range"},
        {803, "Command Radius"}, {804, "Illuminated Hexes"}, {805, "Reachable Hexes"}, {901, "Spotted Units"},
        {902, "Fixed Units"}, {904, "Moved Units"}, {903, "Organization"}, {905, "Target Units"},
        {906, "%s Units"}, {907, "Commanded Units"}, {1500, "Zoom-In"}, {1501, "Zoom-Out"}, {1503, "Next Stack"},
        {1000, "Allied (Manual)"}, {1001, "Allied (Automatic)"}, {1002, "Allied (Automatic with Fog-of-War)"},
        {1003, "Axis (Manual)"}, {1004, "Axis (Automatic)"}, {1005, "Axis (Automatic with Fog-of-War)"},
        {1007, "Fast A/I Processing"}, {1008, "Activate A/I"}, {1101, "Direct-Play Host"},
        {1102, "Direct-Play Caller"}, {1103, "Play by E-Mail"}, {1104, "Two-Player Hot-Seat"},
        {1105, "Record Battle"}, {1106, "New Encryption Key"}, {1107, "Resync with Remote"},
        {1108, "Restart Replay"}, {1109, "Communication Dialog..."}, {1110, "Set Multi-Player Timer"},
        {1111, "Multi-Player Dialog..."}, {1112, "Scroll to View Enemy Action"}, {1201, "Introduction"},
        {1202, "Prompt for Scenario"}, {1203, "Beep on Error"}, {1204, "Blink Hot Spot"}, {1205, "Smooth Scroll"},
        {1206, "Auto Scroll"}, {1207, "Wheel Zoom"}, {1208, "Combat Sounds"}, {1209, "Background Sounds"},
        {1210, "End of Battle Song"}, {1211, "Hex Outlines"}, {1212, "Auto Save"}, {1213, "Complete Toolbar"},
        {1214, "Alternative Highlighting"}, {1215, "PBEM Encryption"}, {1216, "Ask Before Advancing"},
        {1217, "Ask Before Unloading/Dropping"}, {1218, "Use NATO Symbols"}, {1219, "Alt Label Style"},
        {1220, "Select Single Use"}, {1221, "Leaders On Top"}, {1222, "Alternate Graphics"},
        {1223, "Optional Rules..."}, {1301, "Last View"}, {1302, "2D Normal View"}, {1303, "2D Zoom-Out View"},
        {1304, "3D Normal View"}, {1305, "3D Zoom-Out View"}, {1401, "General Help (F1)"},
        {1402, "Parameter Data (F2)"}, {1404, "Weapon Data (F3)"}, {1403, "Campaign Notes (F4)"},
        {1405, "User Manual (F9)"}, {1406, "Getting Started (F10)"}, {1407, "Changes File"}, {1408, "About "},
    };
    const MenuResource menu = ResourceTables::loadMenu("MainMenu");
    std::vector<const MenuEntry*> items;
    collectItems(menu, items);
    ASSERT_EQ(items.size(), expected.size());
    std::set<unsigned> seen;
    for (const MenuEntry* item : items)
    {
        // insert reports false for an id already seen. Without this check a doubled command could
        // make up in the count for a missing one.
        EXPECT_TRUE(seen.insert(item->id).second) << "command " << item->id << " twice in the menu";
        bool found = false;
        for (const auto& [id, text] : expected)
            if (id == item->id)
            {
                found = true;
                EXPECT_EQ(item->text, text) << "command " << id;
            }
        EXPECT_TRUE(found) << "command " << item->id << " is not a menu command";
    }
}

TEST_F(ShippedResourcesTest, TheSubmenusSitWhereThePlayerLooksForThem)
{
    const MenuResource menu = ResourceTables::loadMenu("MainMenu");
    struct Row
    {
        const char* outer;
        const char* inner;
        std::vector<unsigned> ids;
    };
    // Here the order counts, as the ids are compared as a sequence: 904 comes before 903 in
    // Highlight. Last View, 1301, is a menu command but is not in the Initial View submenu.
    const std::vector<Row> rows = {
        {"View", "Shade", {801, 802, 803, 804, 805}},
        {"View", "Highlight", {901, 902, 904, 903, 905, 906, 907}},
        {"Settings", "Initial View", {1302, 1303, 1304, 1305}},
    };
    for (const Row& row : rows)
    {
        const MenuEntry* outer = findPopup(menu, row.outer);
        // The search for the inner popup dereferences this pointer, so the test has to stop when
        // it is null.
        ASSERT_NE(outer, nullptr) << row.outer;
        const MenuEntry* inner = findPopup(outer->entries, row.inner);
        ASSERT_NE(inner, nullptr) << row.inner;
        std::vector<unsigned> ids;
        // Only the direct entries are taken. A separator or a further popup would appear as id 0
        // and fail the comparison, so these submenus hold plain commands alone.
        for (const MenuEntry& e : inner->entries)
            ids.push_back(e.id);
        EXPECT_EQ(ids, row.ids) << row.inner;
    }
    // No mnemonic anywhere: N and O belong to accelerators.
    std::vector<const MenuEntry*> items;
    collectItems(menu, items);
    for (const MenuEntry* item : items)
        EXPECT_EQ(item->text.find('&'), std::string::npos) << item->text;
}

TEST_F(ShippedResourcesTest, TheAcceleratorTableIsComplete)
{
    // Several keys may lead to one command: N gives 1503 alone and with Alt, Ctrl or both, and 304
    // is on L as well as Num4. What has to be unique is the key together with its modifiers.
    const std::vector<std::pair<const char*, unsigned>> expected = {
        {"1", 712},     {"2", 711},     {"3", 714},     {"4", 713},     {"F1", 1401},        {"F2", 1402},
        {"F3", 1404},   {"F4", 1403},   {"F5", 1704},   {"F6", 1703},   {"F7", 1702},        {"F8", 1701},
        {"F9", 1405},   {"F10", 1406},  {"Num0", 305},  {"Num1", 1601}, {"Num2", 1602},      {"Num3", 1603},
        {"Num4", 304},  {"Num6", 303},  {"Num7", 1604}, {"Num8", 1605}, {"Num9", 1606},      {"A", 402},
        {"B", 403},     {"C", 805},     {"F", 307},     {"G", 905},     {"H", 802},          {"I", 804},
        {"J", 708},     {"K", 309},     {"L", 304},     {"M", 502},     {"N", 1503},         {"Alt+N", 1503},
        {"Ctrl+N", 1503}, {"Ctrl+Alt+N", 1503}, {"O", 903}, {"Alt+O", 903}, {"R", 303},     {"S", 801},
        {"Ctrl+Alt+T", 1706}, {"V", 709}, {"X", 311},   {"Z", 704},
    };
    const AcceleratorResource table = ResourceTables::loadAccelerators("ProgramAccel");
    // With the sizes equal and each expected key found below, the table has no room for a key that
    // is not listed here.
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [key, command] : expected)
    {
        // The expected names go through the same parser as the file, so the comparison is made on
        // key code and modifiers and not on spelling. KeysReadAndWriteTheSameWay checks the parser
        // itself against fixed codes.
        const std::optional<Accelerator> a = ResourceTables::parseKey(key);
        ASSERT_TRUE(a) << key;
        bool found = false;
        // The loop does not stop at a match, so a second entry for the same key would have its
        // command compared too.
        for (const Accelerator& b : table)
            if (b.key == a->key && b.modifiers == a->modifiers)
            {
                found = true;
                EXPECT_EQ(b.command, command) << key;
            }
        EXPECT_TRUE(found) << key;
    }
    for (const Accelerator& b : table)
    {
        EXPECT_EQ(b.modifiers & ACCEL_SHIFT, 0u) << "no accelerator uses Shift";
        // The keypad codes follow one another, so VK_NUMPAD0 plus the digit gives the key.
        EXPECT_NE(b.key, VK_NUMPAD0 + 5) << "keypad 5 has no accelerator";
    }
}

TEST_F(ShippedResourcesTest, TheThreeToolbarLayoutsAndTheirStrips)
{
    const ToolbarResource layouts = ResourceTables::loadToolbars("Toolbar");
    // Must stop the test on a mismatch, because the loop below indexes layouts by the number of
    // rows.
    ASSERT_EQ(layouts.size(), 3u);
    // What one layout should hold. The entries count includes the separators and the buttons count
    // does not: layout 1 has 26 entries, 5 of them separators, which leaves 21 buttons.
    struct Row
    {
        int number;
        std::size_t entries;
        std::size_t buttons;
        const char* strip;
        const char* list;
    };
    const std::vector<Row> rows = {
        {1, 26, 21, "resources/Toolbar1.bmp",
         "1705 / 201 / 305 301 302 304 303 / 401 402 502 1008 / 701 703 801 805 708 1503 / 901 904 905 903"},
        {2, 32, 27, "resources/Toolbar2.bmp",
         "1705 / 201 / 305 301 302 304 303 306 / 401 402 502 1008 / 1500 1501 709 701 703 801 805 705 708 1503 / 902 "
         "901 904 905 903"},
        {3, 39, 32, "resources/Toolbar3.bmp",
         "1705 / 101 102 103 / 201 / 305 301 302 304 303 306 / 401 402 502 1008 / 1500 1501 709 701 703 801 805 705 "
         "704 708 1503 / 902 901 904 905 903 / 1401"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        const ToolbarLayout& l = layouts[i];
        EXPECT_EQ(l.number, row.number);
        EXPECT_EQ(l.entries.size(), row.entries) << row.number;
        EXPECT_EQ(l.buttonCount(), row.buttons) << row.number;
        EXPECT_EQ(l.strip, row.strip);
        // The counts above would miss two buttons that changed places; the joined line fixes the
        // order and the grouping as well.
        EXPECT_EQ(joinEntries(l.entries), row.list);
    }
}

TEST_F(ShippedResourcesTest, TheGivenPromptsAndTooltips)
{
    // SetUp has just changed the game folder, so the table is read again to hold the shipped
    // strings.
    ASSERT_TRUE(StringTable::reload());
    // The tooltip is a text of its own and need not equal the menu text: 1401 is "General Help
    // (F1)" in the menu but "General Help" here, and 1408 has no trailing space.
    const std::vector<std::tuple<unsigned, const char*, const char*>> rows = {
        {101, "Start new scenario", "New..."},
        {104, "Save current scenario under different name", "Save As..."},
        {106, "Write copy of current map to file", "Snapshot..."},
        {201, "Advance scenario to next turn", "Next"},
        {1101, "Toggle Modem Host mode", "Direct-Play Host"},
        {1110, "Establish Timeout Value for Multi-Player play", "Set Multi-Player Timer"},
        {1112, "Scroll window to view all enemy action", "Scroll to View Enemy Action"},
        {1401, "Display general help file", "General Help"},
        {1403, "Display campaign notes", "Campaign Notes (F4)"},
        {1408, "Display information about program", "About"},
        {1503, "Advance hot-spot to next available unit", "Next Stack"},
        {1705, "Move/Fire Mode", "Move/Fire Mode"},
        {708, "Jump Dialog...", "Jump Dialog..."},
    };
    for (const auto& [id, prompt, tooltip] : rows)
    {
        EXPECT_EQ(StringTable::prompt(id), prompt) << id;
        EXPECT_EQ(StringTable::tooltip(id), tooltip) << id;
        // loadString gives the stored text whole, while prompt and tooltip give the parts before
        // and after the line feed.
        EXPECT_EQ(StringTable::loadString(id), std::string(prompt) + "\n" + tooltip) << id;
    }
    // An unknown id gives an empty text, not an error.
    EXPECT_EQ(StringTable::loadString(4321), "");
    EXPECT_EQ(StringTable::prompt(4321), "");
}

TEST(ResourceTablesTest, AMenuReadsWithItsNestingAndSeparators)
{
    // Mixes what the parser has to accept: a comment, a blank line, both kinds of line end, tabs
    // and spaces as indentation, and a last line without a line end. None of it may leave a trace
    // in the result.
    const std::string text = "# comment\r\n"
                             "popup \"File\"\r\n"
                             "  item 101 \"New...\"\r\n"
                             "  separator\n"
                             "  item 108 \"Say \\\"hi\\\" \\\\ now\"\n"
                             "end\n"
                             "\n"
                             "popup \"View\"\n"
                             "\titem 701 \"Units Off\"\n"
                             "  popup \"Shade\"\n"
                             "    item 801 \"Visible Hexes\"\n"
                             "  end\n"
                             "  item 1408 \"About \"\n"
                             "end";
    ResourceReport report;
    const MenuResource menu = ResourceTables::parseMenu(text, "test.menu", &report);
    EXPECT_TRUE(report.lines.empty()) << report.lines.front();
    using K = MenuEntry::Kind;
    const MenuResource expected = {
        {K::Popup, 0, "File", {{K::Item, 101, "New...", {}}, {K::Separator, 0, "", {}}, {K::Item, 108, "Say \"hi\" \\ now", {}}}},
        {K::Popup, 0, "View",
         {{K::Item, 701, "Units Off", {}},
          {K::Popup, 0, "Shade", {{K::Item, 801, "Visible Hexes", {}}}},
          {K::Item, 1408, "About ", {}}}},
    };
    // Compares the whole tree, so an item placed at the wrong depth fails even when its id and
    // text are right.
    EXPECT_EQ(menu, expected);
}

TEST(ResourceTablesTest, ABadLineDropsItsEntryAndIsReportedWithItsLine)
{
    // One bad input: the text, how many entries must survive it, and the lines that must be
    // reported, counted from 1 and in the order of the report.
    struct Row
    {
        const char* name;
        std::function<std::size_t(std::string_view, ResourceReport*)> parse; // entries read
        std::string text;
        std::size_t entries;
        std::vector<int> badLines;
    };
    // These four lambdas bring the parsers to one shape, text in and number of entries out, so
    // that one loop can run all rows. For menus only commands count, not popups or separators.
    auto menuItems = [](std::string_view text, ResourceReport* r) {
        std::vector<const MenuEntry*> items;
        const MenuResource menu = ResourceTables::parseMenu(text, "m", r);
        collectItems(menu, items);
        return items.size();
    };
    auto accels = [](std::string_view text, ResourceReport* r) {
        return ResourceTables::parseAccelerators(text, "a", r).size();
    };
    auto toolbarEntries = [](std::string_view text, ResourceReport* r) {
        // Separators count as entries here, so "101 / 102" adds 3.
        std::size_t n = 0;
        for (const ToolbarLayout& l : ResourceTables::parseToolbars(text, "t", r))
            n += l.entries.size();
        return n;
    };
    auto strings = [](std::string_view text, ResourceReport* r) {
        return ResourceTables::parseStrings(text, "s", r).size();
    };
    // Some rows show how far a bad line reaches. A popup without its end is reported at the line
    // that opened it, the inner one first, hence 3 then 1, and the items stay. After the bad
    // "popup B" item 1 goes without a report of its own, and the next end closes B, so item 2
    // still lands in A. A repeated layout, or one without a strip, likewise takes the entries
    // below it along, and only the layout line is reported. The largest id accepted is 65535.
    const std::vector<Row> rows = {
        {"menu: unknown word", menuItems, "popup \"A\"\nitem 1 \"x\"\nitme 2 \"y\"\nend\n", 1, {3}},
        {"menu: item without text", menuItems, "popup \"A\"\nitem 1\nitem 2 \"y\"\nend\n", 1, {2}},
        {"menu: id 0", menuItems, "popup \"A\"\nitem 0 \"x\"\nend\n", 0, {2}},
        {"menu: id too large", menuItems, "popup \"A\"\nitem 65536 \"x\"\nitem 65535 \"y\"\nend\n", 1, {2}},
        {"menu: id not a number", menuItems, "popup \"A\"\nitem 1x \"x\"\nitem -3 \"x\"\nend\n", 0, {2, 3}},
        {"menu: open quote", menuItems, "popup \"A\"\nitem 1 \"x\nitem 2 \"y\"\nend\n", 1, {2}},
        {"menu: unknown escape", menuItems, "popup \"A\"\nitem 1 \"\\q\"\nend\n", 0, {2}},
        {"menu: text glued to a word", menuItems, "popup \"A\"\nitem 1 \"x\"y\nend\n", 0, {2}},
        {"menu: item outside a popup", menuItems, "item 1 \"x\"\npopup \"A\"\nitem 2 \"y\"\nend\n", 1, {1}},
        {"menu: end without popup", menuItems, "end\npopup \"A\"\nitem 2 \"y\"\nend\nend\n", 1, {1, 5}},
        {"menu: missing end", menuItems, "popup \"A\"\nitem 1 \"x\"\npopup \"B\"\nitem 2 \"y\"\n", 2, {3, 1}},
        {"menu: a bad popup drops its items", menuItems,
         "popup \"A\"\npopup B\nitem 1 \"x\"\nend\nitem 2 \"y\"\nend\n", 1, {2}},
        {"accelerators: unknown key", accels, "A 402\nF13 1\nNum10 2\nCtrl+Ctrl+A 3\nMeta+A 4\nf1 5\n", 1,
         {2, 3, 4, 5, 6}},
        {"accelerators: key twice", accels, "N 1503\nN 1504\nAlt+N 1503\n", 2, {2}},
        {"accelerators: no command", accels, "A\nB 0\nC x\nD 1 2\n", 0, {1, 2, 3, 4}},
        {"toolbars: entries before a layout", toolbarEntries, "101 102\nlayout 1 \"s.bmp\"\n101 / 102\n", 3, {1}},
        {"toolbars: bad entry drops its line", toolbarEntries, "layout 1 \"s.bmp\"\n101 //\n102 /\n", 2, {2}},
        {"toolbars: layout twice", toolbarEntries, "layout 1 \"s.bmp\"\n101\nlayout 1 \"t.bmp\"\n102 103\n", 1, {3}},
        {"toolbars: layout without strip", toolbarEntries, "layout 2\n101\nlayout 1 \"s.bmp\"\n102\n", 1, {1}},
        {"strings: id twice", strings, "1 \"a\"\n1 \"b\"\n2 \"c\"\n", 2, {2}},
        {"strings: text not quoted", strings, "1 a\n2 \"b\" \"c\"\n\"3\" \"d\"\n", 0, {1, 2, 3}},
    };
    for (const Row& row : rows)
    {
        ResourceReport report;
        EXPECT_EQ(row.parse(row.text, &report), row.entries) << row.name;
        // Bad lines do not make the file count as unreadable, so ok() has to stay true.
        EXPECT_TRUE(report.ok()) << row.name;
        // Stops here on a mismatch, as the loop indexes report.lines by the expected count.
        ASSERT_EQ(report.lines.size(), row.badLines.size()) << row.name;
        for (std::size_t i = 0; i < row.badLines.size(); ++i)
            EXPECT_NE(report.lines[i].find(", line " + std::to_string(row.badLines[i]) + ": "), std::string::npos)
                << row.name << ": " << report.lines[i];
    }
}

TEST(ResourceTablesTest, KeysReadAndWriteTheSameWay)
{
    // Name, key code and modifiers. Letters and digits have their own character as code, and the
    // function keys count up from VK_F1, so F10 is VK_F1 + 9.
    const std::vector<std::tuple<const char*, unsigned, unsigned>> rows = {
        {"1", '1', 0},
        {"Z", 'Z', 0},
        {"F10", VK_F1 + 9, 0},
        {"F12", VK_F12, 0},
        {"Num0", VK_NUMPAD0, 0},
        {"Num9", VK_NUMPAD0 + 9, 0},
        {"Ctrl+Alt+T", 'T', ACCEL_CONTROL | ACCEL_ALT},
        {"Alt+O", 'O', ACCEL_ALT},
        {"Shift+F1", VK_F1, ACCEL_SHIFT},
    };
    for (const auto& [name, key, modifiers] : rows)
    {
        const std::optional<Accelerator> a = ResourceTables::parseKey(name);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->key, key) << name;
        EXPECT_EQ(a->modifiers, modifiers) << name;
        // The way back must give the same spelling, including Ctrl before Alt.
        EXPECT_EQ(ResourceTables::keyName(a->key, a->modifiers), name);
    }
    // Near misses of valid names: a modifier without a key, a leading zero in F01, numbers outside
    // F1 to F12, a lower-case letter, and Ctrl given twice.
    for (const char* bad : {"", "+", "Ctrl+", "F0", "F01", "F13", "Num", "NumA", "AB", "a", "Ctrl+Alt+Ctrl+A"})
        EXPECT_FALSE(ResourceTables::parseKey(bad)) << bad;
}

TEST(ResourceTablesTest, AMissingOrUnreadableFileLeavesTheTableEmptyWithAClearError)
{
    // There is no fixture here to put the folder back. The checks are therefore EXPECT throughout:
    // a failed ASSERT would return at once and skip the restoring lines at the end.
    const std::filesystem::path saved = GameFiles::Game().Root();
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-resources-missing";
    // Clears what a run that stopped midway may have left; otherwise a file from then could be
    // found where none is expected.
    std::filesystem::remove_all(root);
    // The name is there but cannot be read as a file, so this covers a different case from the
    // menu, which is missing altogether.
    std::filesystem::create_directories(root / "resources" / "Strings.strings"); // a folder, not a file
    GameFiles::SetGameFolder(root);

    ResourceReport menu;
    EXPECT_TRUE(ResourceTables::loadMenu("MainMenu", &menu).empty());
    EXPECT_FALSE(menu.ok());
    // The error has to name the file by its path inside the game folder, so that a reader knows
    // which one is meant.
    EXPECT_NE(menu.error.find("resources/MainMenu.menu"), std::string::npos) << menu.error;

    ResourceReport strings;
    EXPECT_TRUE(ResourceTables::loadStrings("Strings", &strings).empty());
    EXPECT_NE(strings.error.find("resources/Strings.strings"), std::string::npos) << strings.error;
    // A failed reload also empties the table: 101 gives no text, even if strings had been loaded
    // before.
    EXPECT_FALSE(StringTable::reload());
    EXPECT_EQ(StringTable::loadString(101), "");

    // A file of another spelling is found, as every game file is.
    std::ofstream(root / "resources" / "programaccel.ACCEL") << "A 402\n";
    // The stream above was a temporary, closed at the end of its statement, so the line is on disk
    // before the load.
    ResourceReport accel;
    EXPECT_EQ(ResourceTables::loadAccelerators("ProgramAccel", &accel).size(), 1u);
    EXPECT_TRUE(accel.ok()) << accel.error;

    // The order matters: first the old folder, then the reload, which reads from the folder now
    // set, and last the removal, when GameFiles no longer points to the test folder.
    GameFiles::SetGameFolder(saved);
    StringTable::reload();
    std::filesystem::remove_all(root);
}
