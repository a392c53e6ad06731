/*
 * Answers questions about the main window's commands from constant tables: which ids exist, what
 * each is called and which buttons a toolbar carries. Two tables pair ids with texts, and the
 * lookups go through them in the same order, menu first. The accelerator and toolbar lists hold
 * ids alone, so an id added there needs an entry in one of the paired tables to have a name. For
 * the toolbar, a screen width is first turned into a layout number, and that number then picks the
 * list of entries. No state is kept between calls.
 */
#include "CommandTable.h"

#include <algorithm>

namespace
{
// The order is the menu's, not that of the numbers: 904 comes before 903 and 1404 before 1403, so
// a binary search by id would fail. Texts do not identify a command, as "2D Normal View" belongs
// to both 711 and 1302. The text of 906 holds a %s that has to be filled in before it is shown.
const std::vector<CommandTable::Entry> kMenu = {
    // File
    {101, "New..."},
    {102, "Open..."},
    {103, "Save"},
    {104, "Save As..."},
    {105, "Selection..."},
    {106, "Snapshot..."},
    {107, "Replay..."},
    {108, "Exit"},
    // Turn
    {201, "Next"},
    // Command
    {301, "Unload/Drop"},
    {302, "Load/Pick Up"},
    {303, "Turn Clockwise"},
    {304, "Turn Counterclockwise"},
    {305, "Toggle On Ground"},
    {306, "Select Weapon Load"},
    {307, "Toggle Hold Fire"},
    {308, "Toggle Making Smoke"},
    {309, "Toggle Gas Masks"},
    {310, "Toggle Timer"},
    {311, "Remove From Map"},
    {312, "Undo Last Movement"},
    {1705, "Move/Fire Mode"},
    // Leader
    {401, "Rally Units"},
    {402, "Air/Artillery Support"},
    {403, "Attempt Berserk Charge"},
    // Units
    {501, "Scheduled"},
    {502, "Arrived"},
    {503, "Releases"},
    {504, "Withdrawals"},
    // Info
    {601, "Command Report..."},
    {602, "Strength..."},
    {603, "Objectives..."},
    {604, "Locations..."},
    {605, "Victory..."},
    {606, "Rolling Barrages..."},
    // View
    {701, "Units Off"},
    {702, "Weapons Off"},
    {703, "Objectives"},
    {704, "Full Screen Map"},
    {705, "Map Contours"},
    {706, "Show Organization..."},
    {707, "Find Unit..."},
    {708, "Jump Dialog..."},
    {709, "Company Markings"},
    {710, "Special Markers On Top"},
    {711, "2D Normal View"},
    {712, "2D Zoom-Out View"},
    {713, "3D Normal View"},
    {714, "3D Zoom-Out View"},
    {801, "Visible Hexes"},
    {802, "Hexes In Range"},
    {803, "Command Radius"},
    {804, "Illuminated Hexes"},
    {805, "Reachable Hexes"},
    {901, "Spotted Units"},
    {902, "Fixed Units"},
    {904, "Moved Units"},
    {903, "Organization"},
    {905, "Target Units"},
    {906, "%s Units"},
    {907, "Commanded Units"},
    {1500, "Zoom-In"},
    {1501, "Zoom-Out"},
    {1503, "Next Stack"},
    // A/I
    {1000, "Allied (Manual)"},
    {1001, "Allied (Automatic)"},
    {1002, "Allied (Automatic with Fog-of-War)"},
    {1003, "Axis (Manual)"},
    {1004, "Axis (Automatic)"},
    {1005, "Axis (Automatic with Fog-of-War)"},
    {1007, "Fast A/I Processing"},
    {1008, "Activate A/I"},
    // Mode
    {1101, "Direct-Play Host"},
    {1102, "Direct-Play Caller"},
    {1103, "Play by E-Mail"},
    {1104, "Two-Player Hot-Seat"},
    {1105, "Record Battle"},
    {1106, "New Encryption Key"},
    {1107, "Resync with Remote"},
    {1108, "Restart Replay"},
    {1109, "Communication Dialog..."},
    {1110, "Set Multi-Player Timer"},
    {1111, "Multi-Player Dialog..."},
    {1112, "Scroll to View Enemy Action"},
    // Settings
    {1201, "Introduction"},
    {1202, "Prompt for Scenario"},
    {1203, "Beep on Error"},
    {1204, "Blink Hot Spot"},
    {1205, "Smooth Scroll"},
    {1206, "Auto Scroll"},
    {1207, "Wheel Zoom"},
    {1208, "Combat Sounds"},
    {1209, "Background Sounds"},
    {1210, "End of Battle Song"},
    {1211, "Hex Outlines"},
    {1212, "Auto Save"},
    {1213, "Complete Toolbar"},
    {1214, "Alternative Highlighting"},
    {1215, "PBEM Encryption"},
    {1216, "Ask Before Advancing"},
    {1217, "Ask Before Unloading/Dropping"},
    {1218, "Use NATO Symbols"},
    {1219, "Alt Label Style"},
    {1220, "Select Single Use"},
    {1221, "Leaders On Top"},
    {1222, "Alternate Graphics"},
    {1223, "Optional Rules..."},
    {1301, "Last View"},
    {1302, "2D Normal View"},
    {1303, "2D Zoom-Out View"},
    {1304, "3D Normal View"},
    {1305, "3D Zoom-Out View"},
    // Help
    {1401, "General Help (F1)"},
    {1402, "Parameter Data (F2)"},
    {1404, "Weapon Data (F3)"},
    {1403, "Campaign Notes (F4)"},
    {1405, "User Manual (F9)"},
    {1406, "Getting Started (F10)"},
    {1407, "Changes File"},
    {1408, "About "},
};

// The commands only keys send.
const std::vector<CommandTable::Entry> kKeyOnly = {
    {1601, "Scroll Down Left"}, {1602, "Scroll Down"}, {1603, "Scroll Down Right"},
    {1604, "Scroll Up Left"},   {1605, "Scroll Up"},   {1606, "Scroll Up Right"},
    {1701, "A/I Slowest"},      {1702, "A/I Slower"},  {1703, "A/I Faster"},
    {1704, "A/I Slow Down"},    {1706, "Preset Side"},
};

// Not a set: 303 and 304 each stand here twice, so code that needs distinct ids has to drop the
// repeats itself.
const std::vector<int> kAccelerators = {712,  711,  714,  713, 1401, 1402, 1404, 1403, 1704, 1703, 1702,
                                        1701, 1405, 1406, 305, 1601, 1602, 1603, 304,  303,  1604, 1605,
                                        1606, 402,  403,  805, 307,  905,  802,  804,  708,  309,  304,
                                        502,  1503, 903,  303, 801,  1706, 709,  311,  704};

// Of the 39 entries 7 are separators, which leaves 32 buttons. FrameToolBar takes its pictures
// from a strip by button position, so moving, adding or removing an id calls for the same change
// in the layout's strip.
const std::vector<int> kLayout39 = {1705, 0,   101, 102, 103,  0,    201, 0,    305,  301, 302, 304, 303,
                                    306,  0,   401, 402, 502,  1008, 0,   1500, 1501, 709, 701, 703, 801,
                                    805,  705, 704, 708, 1503, 0,    902, 901,  904,  905, 903, 0,   1401};
// The 39 entries without 101, 102, 103, 704, 1401 and two separators: 39 - 7 = 32, of which 27 are
// buttons.
const std::vector<int> kLayout32 = {1705, 0,   201, 0,    305, 301,  302,  304, 303, 306, 0,
                                    401,  402, 502, 1008, 0,   1500, 1501, 709, 701, 703, 801,
                                    805,  705, 708, 1503, 0,   902,  901,  904, 905, 903};
// Leaves out 306, 705, 709, 902, 1500 and 1501 from the 32 entries, so 26 remain, 21 of them
// buttons.
const std::vector<int> kLayout26 = {1705, 0, 201, 0,   305, 301, 302, 304,  303, 0,   401, 402, 502,
                                    1008, 0, 701, 703, 801, 805, 708, 1503, 0,   901, 904, 905, 903};
} // namespace

const std::vector<CommandTable::Entry>& CommandTable::MenuItems()
{
    return kMenu;
}

const std::vector<int>& CommandTable::AcceleratorIds()
{
    return kAccelerators;
}

std::vector<int> CommandTable::AllIds()
{
    // Nothing here removes duplicates: each id comes out once only as long as the two tables
    // neither share nor repeat one.
    std::vector<int> ids;
    for (const Entry& e : kMenu)
        ids.push_back(e.id);
    for (const Entry& e : kKeyOnly)
        ids.push_back(e.id);
    return ids;
}

std::string CommandTable::Text(int id)
{
    // The search stops at the first match, so the menu's text would win if both tables held the
    // id. The separator value 0 is in neither table and falls through to the empty string.
    for (const auto* table : {&kMenu, &kKeyOnly})
        for (const Entry& e : *table)
            if (e.id == id)
                return e.text;
    return "";
}

bool CommandTable::IsKnown(int id)
{
    // Compares ids rather than testing Text for "", so an entry with an empty text would still
    // count as known.
    for (const auto* table : {&kMenu, &kKeyOnly})
        if (std::any_of(table->begin(), table->end(), [id](const Entry& e) { return e.id == id; }))
            return true;
    return false;
}

const std::vector<int>& CommandTable::ToolBarLayout(int layout)
{
    if (layout == 3)
        return kLayout39;
    if (layout == 1)
        return kLayout26;
    // Layout 2, and also the fallback for every number other than 1 and 3.
    return kLayout32;
}

int CommandTable::ToolBarLayoutFor(int screenWidth, bool complete)
{
    // The complete flag wins over the width: 640 with it set gives 3. Without it 1024 gives 3,
    // 1023 and 800 give 2, and 799 gives 1.
    if (complete || screenWidth >= 1024)
        return 3;
    if (screenWidth < 800)
        return 1;
    return 2;
}
