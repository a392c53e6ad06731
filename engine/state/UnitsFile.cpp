/*
 * Turns a whole battle into text and back. Reading runs in a fixed order: the header gives the
 * version and the file names, Load() then brings in the map and order of battle, and only after
 * that can records and scripts be checked against map hexes and resolved to units. The version
 * from the first line decides which fields the later steps expect. Failures pass through Fail(),
 * which keeps the first message, so a precise text set deep down outlives the general one added by
 * its caller. Writing mirrors the header field by field, but leaves out records that hold only
 * default values.
 */
#include "Units.h"

#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "FieldBound.h"
#include "GameNames.h"
#include "HexStack.h"
#include "NamedFile.h"
#include "UnitItem.h"
#include "UnsignedField.h"

// The scenario and battle file: a header naming the map, order-of-battle and
// parameter files, numbered records up to a "0", then the automatic
// opponent's scripts. Versions 1 to 16 are read; version 16 is written.

namespace
{

// These numbers are the file format itself: WriteScenarioFile writes them as literals such as "1 "
// or "18 ", so a value changed here must change there too, and old files would no longer read.
enum Record
{
    RecordEnd = 0,
    RecordCounter = 1,
    RecordObjective = 2,
    RecordSpotted = 3,
    RecordHexFlags = 4,
    RecordEliminated = 5,
    RecordExited = 6,
    RecordRelease = 7,
    RecordArrived = 8,
    RecordReinforcement = 9,
    RecordFortificationOwner = 10,
    RecordSupport = 11,
    RecordWaypoint = 12,
    RecordWithdrawal = 13,
    RecordSmoke = 14,
    RecordZone = 15,
    RecordFortificationFacing = 16,
    RecordWorks = 17,
    RecordBarrage = 18,
    RecordLast = 18,
};

// The table is indexed by record number, so its order must follow enum Record and it needs an
// entry for each number up to RecordLast. A new record type means raising RecordLast and adding a
// name at the end, or the lookup runs past the table.
const char* RecordName(int number)
{
    static const char* const names[] = {
        "end",   "counter",  "objective",   "spotted value", "hex flags",          "eliminated counter",
        "exited counter", "release", "arrived group", "reinforcement", "fortification owner", "support entry",
        "waypoint", "withdrawal", "smoke", "zone", "fortification facing", "works", "rolling barrage",
    };
    return number >= 0 && number <= RecordLast ? names[number] : "unknown";
}

// Needed between number fields and whole-line texts: >> stops in front of the line end, and a line
// read straight after it would get the empty rest of the number line. On a stream that has already
// failed it does nothing.
void SkipLine(std::istream& in)
{
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

// A whole-line text of the file: the line reader drops one carriage return;
// any more at its end are dropped too, so that a text reads back as it was
// written.
void ReadTextLine(std::istream& in, String& text)
{
    text.ReadLine(in);
    while (text.Length() > 0 && text.c_str()[text.Length() - 1] == '\r')
        text.StripTrailing('\r');
}

bool IsSideOrNone(int side)
{
    return side >= -1 && side <= 1;
}

// The name the reader gives a script read without one: "AI Script #" and
// its number, counted from 1.
String NumberedScriptName(std::size_t number)
{
    // The writer uses the same function for nameless scripts, so a name filled in on reading and
    // one filled in on writing agree.
    std::ostringstream name;
    name << "AI Script #" << number;
    return String(name);
}

}  // namespace

// Sets the text only while none is held, and returns false in either case so that callers can
// write "return Fail(...)". For example, CheckHex reports the hex that is off the map, and the "is
// malformed" text that ReadRecords offers afterwards is dropped.
bool Units::Fail(const std::string& text)
{
    if (m_readError.Length() == 0)
        SetReadError(text);
    return false;
}

// Both ends belong to the range: with 0 and 10, the values 0 and 10 pass and 11 fails.
bool Units::CheckBound(const std::string& field, int value, int low, int high)
{
    if (value >= low && value <= high)
        return true;
    return Fail(OutOfBoundText(field, value, low, high));
}

// Tests against the map held at the moment of the call, so it has a meaning only once Load() has
// run. The header reader therefore never uses it.
bool Units::CheckHex(int number, int x, int y)
{
    if (Contains(x, y))
        return true;
    std::ostringstream text;
    text << "record " << number << " (" << RecordName(number) << "): hex (" << x << ", " << y
         << ") lies off the " << Width() << " x " << Height() << " map";
    return Fail(text.str());
}

// Fills the members directly as it goes. After a false return the object holds whatever was read
// up to the failure, not its earlier state, so a caller must not go on using it as a battle.
bool Units::ReadScenarioFile(std::istream& in, bool upgrade)
{
    (void)upgrade;  // every successful read leaves the current version held
    // Must come first: fields and records that a file lacks, because it is old or because the
    // writer left out defaults, are not assigned later and keep what Reset() leaves in them.
    Reset();
    if (!ReadHeader(in))
        return false;
    // Placed between header and records because it needs the file names from the one, while the
    // other needs the map size and the order of battle.
    if (!Load())
        return Fail("the map, order-of-battle or parameter file could not be read");
    if (!ReadRecords(in))
        return false;
    // Before version 13 there is no script section; waypoints then come as records of type 12. In
    // that case only the rest of the line with the closing "0" is passed over.
    if (m_version >= 13)
    {
        if (!ReadScripts(in))
            return false;
    }
    else
    {
        SkipLine(in);
    }
    // Has to be tested here, before m_version is overwritten with the current version below.
    if (m_version < 2)
        SeparateEqualSlots();
    // The writer writes the current layout only, so the held version is the
    // current one after any read, upgrading or not: a battle read from an old
    // file is saved whole.
    m_version = CurrentVersion;
    m_readError = "";
    return true;
}

// Most numbers are extracted without a test of their own. Once an extraction fails, the stream
// stays failed and the later ones do nothing, so a check further down catches a gap anywhere
// before it.
bool Units::ReadHeader(std::istream& in)
{
    int version = 0;
    if (!(in >> version))
        return Fail("the version line is missing");
    if (version < 1 || version > CurrentVersion)
        return Fail("version " + std::to_string(version) + " is not one of 1 to 16");
    // Set before the rest of the header is read, since the tests below use it to choose the
    // layout.
    m_version = version;
    SkipLine(in);
    ReadTextLine(in, m_title);
    m_title = BlankBars(m_title);

    if (!Turn::Read(in, m_version >= 7))
        return Fail("the date and turn line is incomplete or out of range");
    // Each value is checked when its line is read, so that the reader stops
    // on the line that holds it.
    if (!CheckBound("turn", TurnNumber(), 0, kMaxTurn) || !CheckBound("last turn", LastTurn(), 0, kMaxTurn) ||
        !CheckBound("actual last turn", ActualLastTurn(), 0, kMaxTurn))
        return false;

    for (int& threshold : m_thresholds)
        in >> threshold;
    if (m_version >= 12)
        in >> m_scoringSide >> m_scoredPoints;
    // A bound is tested only when the numbers were really read. Otherwise a cut file would be
    // reported as a value out of range instead of as incomplete.
    if (in)
    {
        for (int threshold : m_thresholds)
            if (!CheckBound("victory threshold", threshold, -MaxThreshold, MaxThreshold))
                return false;
        if (!CheckBound("scored points", m_scoredPoints, -MaxPoints, MaxPoints))
            return false;
    }
    // The file holds all rows of side 0 first, then those of side 1, although the arrays are
    // indexed by row first. Each row is a pair of numbers before version 12 and a triple from then
    // on. The writer uses the same nesting, and swapping the loops would mix up the sides.
    for (std::size_t side = 0; side < 2; ++side)
    {
        for (std::size_t row = 0; row < LossRowCount; ++row)
        {
            in >> m_lossCounts[row][side] >> m_lossPoints[row][side];
            if (m_version >= 12)
                in >> m_scoredLossPoints[row][side];
            if (in && (!CheckBound("loss count", m_lossCounts[row][side], 0, MaxLossCount) ||
                       !CheckBound("loss points", m_lossPoints[row][side], 0, MaxPoints) ||
                       !CheckBound("scored loss points", m_scoredLossPoints[row][side], 0, MaxPoints)))
                return false;
        }
    }
    // Since a failed stream stays failed, this one test also covers the thresholds, the scoring
    // fields and the loss rows above.
    if (!(in >> m_firstSide >> UnsignedField(m_ruleFlags)))
        return Fail("the victory, loss or first-side line is incomplete");
    in >> m_visibility >> m_ground;
    // Later versions add their fields behind the older ones, so the order of these blocks is the
    // order in the file. After the ground condition a version 5 file has six more numbers (1 + 3 +
    // 2), and a version 16 file has twelve.
    if (m_version >= 3)
        in >> m_soundSet;
    if (m_version >= 4)
        in >> m_smokeAllowance[0] >> m_smokeAllowance[1] >> m_specialCharges;
    if (m_version >= 5)
        in >> m_illuminationAllowance[0] >> m_illuminationAllowance[1];
    if (m_version >= 8)
        in >> m_mineAllowance[0] >> m_mineAllowance[1];
    if (m_version >= 10)
        in >> m_chemicalAllowance[0] >> m_chemicalAllowance[1];
    if (m_version >= 11)
    {
        // Read as int so that any number but 0 counts as true. Extraction straight into a bool
        // would fail the stream on a value such as 2.
        int mask0 = 0;
        int mask1 = 0;
        in >> mask0 >> mask1;
        m_gasMasks = {mask0 != 0, mask1 != 0};
    }
    if (in)
    {
        if (!CheckBound("visibility", m_visibility, 0, Map::MaxSize))
            return false;
        // Pairs each value with the name used in its message, so that one loop can check them all.
        // Allowances that the file's version lacks are tested too, with the value they had before
        // the read.
        const struct
        {
            const char* field;
            int value;
        } allowances[] = {
            {"smoke allowance", m_smokeAllowance[0]},
            {"smoke allowance", m_smokeAllowance[1]},
            {"special charge allowance", m_specialCharges},
            {"illumination allowance", m_illuminationAllowance[0]},
            {"illumination allowance", m_illuminationAllowance[1]},
            {"mine allowance", m_mineAllowance[0]},
            {"mine allowance", m_mineAllowance[1]},
            {"chemical allowance", m_chemicalAllowance[0]},
            {"chemical allowance", m_chemicalAllowance[1]},
        };
        for (const auto& a : allowances)
            if (!CheckBound(a.field, a.value, 0, MaxAllowance))
                return false;
    }
    // Ends the number line, so that the map file name is taken from the line after it.
    SkipLine(in);
    ReadTextLine(in, m_mapFile);
    ReadTextLine(in, m_orderFile);
    ReadTextLine(in, m_parameterFile);
    // A file cut anywhere in the header fails here, before anything is
    // loaded for it.
    if (in.fail())
        return Fail("the header is incomplete: it ends before the parameter file name");
    // These values are judged only after the stream test above, so that a file cut short is
    // reported as incomplete and not as having a wrong side or ground.
    if (!IsSide(m_firstSide))
        return Fail("the first side " + std::to_string(m_firstSide) + " is not 0 or 1");
    if (!IsSideOrNone(m_scoringSide))
        return Fail("the scoring side " + std::to_string(m_scoringSide) + " is not -1, 0 or 1");
    if (m_ground < 0 || m_ground >= GroundConditionCount)
        return Fail("the ground condition " + std::to_string(m_ground) + " is not 0 to 4");
    for (const String* name : {&m_mapFile, &m_orderFile, &m_parameterFile})
    {
        // An empty name passes here; only a name that has text is tested for the vertical bar.
        if (name->Length() > 0 && !IsAllowedFileName(*name))
            return Fail(std::string("the file name \"") + name->c_str() + "\" holds a vertical bar");
    }
    return true;
}

// Takes the records in any order. A stream that ended or failed here also returns true, but stays
// failed, so from version 13 on ReadScripts then reports the missing script section.
bool Units::ReadRecords(std::istream& in)
{
    int count = 0;
    // Lives for the whole record section, so that a unit placed twice is found even when other
    // records lie between its two counters.
    std::map<const UnitItem*, HexPos> placed;
    for (;;)
    {
        int number = 0;
        // The end of the file or anything but a number ends the records,
        // as a "0" does.
        if (!(in >> number) || number == RecordEnd)
            return true;
        // Counted before the checks, so the messages give the position of the faulty record
        // itself, starting from 1.
        ++count;
        if (number < 1 || number > RecordLast)
        {
            return Fail("record number " + std::to_string(number) + " (record " + std::to_string(count) +
                        ") is not one of 1 to 18");
        }
        if (!ReadRecord(in, number, placed))
        {
            // This text survives only when ReadRecord gave no reason of its own, as for a missing
            // number; otherwise Fail() keeps the earlier one.
            std::ostringstream text;
            text << "record " << number << " (" << RecordName(number) << "), the " << count
                 << ". record, is malformed or names an unknown item";
            return Fail(text.str());
        }
    }
}

// Each case reads into local values and stores them only after its checks, so a refused record
// leaves nothing half stored. A plain false means that the caller should supply the message. The
// record number has been consumed already, and the stream stands at the first field.
bool Units::ReadRecord(std::istream& in, int number, std::map<const UnitItem*, HexPos>& placed)
{
    int x = 0;
    int y = 0;
    switch (number)
    {
    case RecordCounter:
    {
        Counter counter;
        std::string error;
        if (!(in >> x >> y) || !CheckHex(number, x, y))
            return false;
        // The counter's item is looked up in m_order, so the order of battle must be loaded by
        // now. An empty error text leaves the message to ReadRecords.
        if (!counter.Read(in, m_order, m_version, &error))
            return error.empty() ? false : Fail("record 1 (counter): " + error);
        // A unit may stand in one hex only, while weapon counters may repeat. emplace does not
        // replace an existing entry, so on a duplicate "at" still holds the first hex: unit 12
        // read at (3, 4) and again at (5, 6) is reported as already in hex (3, 4).
        if (!counter.IsWeapon())
        {
            const auto [at, added] = placed.emplace(counter.GetItem(), HexPos(x, y));
            if (!added)
                return Fail("record 1 (counter): unit " + std::to_string(counter.GetItem()->Id()) +
                            " is already in hex (" + std::to_string(at->second.x) + ", " +
                            std::to_string(at->second.y) + ")");
        }
        StackAt(x, y).Append(counter);
        return true;
    }
    case RecordObjective:
    {
        Objective objective;
        int variant = 0;
        String owner;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> objective.points))
            return false;
        // Files before version 6 have no type field, and their objectives count as held unless the
        // points are negative. The fields come as points, type (from version 6), variant (from
        // version 9), then the owner as one word.
        objective.type = Objective::Held;
        if (m_version >= 6 && !(in >> objective.type))
            return false;
        if (m_version >= 9 && !(in >> variant))
            return false;
        if (!owner.ReadWord(in))
            return false;
        if (!Objective::IsTypeValue(objective.type))
            return Fail("record 2 (objective): type " + std::to_string(objective.type) + " is not -1 to 3");
        // The old exit form -P - 1 takes the negative points of the bound.
        if (!CheckBound("record 2 (objective): points", objective.points, -MaxObjectivePoints - 1,
                        MaxObjectivePoints))
            return false;
        objective.variant = variant != 0;
        objective.owner = NationalityFromName(owner);
        // Negative points on a held objective encode an exit objective: -51 becomes Exit with
        // -(-51 + 1) = 50 points, and -1 becomes Exit with 0. The lowest value allowed above,
        // -MaxObjectivePoints - 1, thus turns into exactly MaxObjectivePoints.
        if (objective.points < 0 && objective.type == Objective::Held)
        {
            // An old form of the exit objective.
            objective.type = Objective::Exit;
            objective.points = -(objective.points + 1);
        }
        // Assigned, not added: a second record for the same hex replaces the first.
        ObjectiveAt(x, y) = objective;
        return true;
    }
    case RecordSpotted:
    {
        int side = 0;
        int value = 0;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> side >> value))
            return false;
        if (value < 0 || value > 2)
            return Fail("record 3 (spotted value): value " + std::to_string(value) + " is not 0, 1 or 2");
        // Side 0 is taken as it is and any other number counts as side 1, so the side passed on is
        // valid as an index.
        SetSpotted(side == 0 ? 0 : 1, x, y, value);
        return true;
    }
    case RecordHexFlags:
    {
        std::uint32_t flags = 0;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> UnsignedField(flags)))
            return false;
        // The exclusive or leaves the bit set only where the held and the new flags differ in
        // destroyed terrain, whether it is being set or cleared. The test must come before the
        // assignment, which would make both sides equal.
        if ((m_hexFlags(x, y) ^ flags) & HexDestroyedTerrain)
            NoteHexChange(x, y);
        m_hexFlags(x, y) = flags;
        return true;
    }
    // Both records have the same layout, a counter without a hex; the number only chooses the list
    // it joins.
    case RecordEliminated:
    case RecordExited:
    {
        Counter counter;
        std::string error;
        if (!counter.Read(in, m_order, m_version, &error))
            return error.empty() ? false : Fail("record " + std::to_string(number) + " (" + RecordName(number) + "): " + error);
        (number == RecordEliminated ? m_eliminated : m_exited).Append(counter);
        return true;
    }
    case RecordRelease:
    {
        Release release;
        if (!release.Read(in, m_order))
            return false;
        m_releases.Append(release);
        return true;
    }
    case RecordArrived:
    {
        int side = 0;
        ReinforcementGroup group;
        if (!(in >> side))
            return false;
        if (!IsSide(side))
            return Fail("record 8 (arrived group): side " + std::to_string(side) + " is not 0 or 1");
        std::string error;
        if (!group.Read(in, m_order, m_version, &error))
            return error.empty() ? false : Fail("record 8 (arrived group): " + error);
        if (!CheckHex(number, group.entry.x, group.entry.y))
            return false;
        // A group without counters is read and checked like any other but not kept, so a bad entry
        // hex fails the read even when the group is empty. The group is moved from, so nothing may
        // use it afterwards.
        if (!group.counters.IsEmpty())
            m_arrived[static_cast<std::size_t>(side)].Append(std::move(group));
        return true;
    }
    case RecordReinforcement:
    {
        Reinforcement reinforcement;
        std::string error;
        if (!reinforcement.Read(in, m_order, m_version, &error))
            return error.empty() ? false : Fail("record 9 (reinforcement): " + error);
        if (!CheckHex(number, reinforcement.entry.x, reinforcement.entry.y))
            return false;
        // Each alternative entry hex must lie on the map as well as the main one; a single bad one
        // refuses the whole reinforcement.
        for (const ListNode<AlternativeEntry>* node = reinforcement.alternatives.First(); node; node = node->next)
        {
            if (!CheckHex(number, node->value.x, node->value.y))
                return false;
        }
        if (!reinforcement.counters.IsEmpty())
            m_reinforcements.Append(std::move(reinforcement));
        return true;
    }
    // Fortification owner and smoke share the layout of hex and side. Here -1 is a valid value,
    // meaning no side; the writer leaves such hexes out.
    case RecordFortificationOwner:
    case RecordSmoke:
    {
        int side = 0;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> side))
            return false;
        if (!IsSideOrNone(side))
            return Fail("record " + std::to_string(number) + ": side " + std::to_string(side) +
                        " is not -1, 0 or 1");
        if (number == RecordSmoke)
            SetSmoke(x, y, side);
        else
            m_fortificationOwner(x, y) = side;
        return true;
    }
    case RecordSupport:
    {
        SupportEntry entry;
        if (!entry.Read(in, m_order))
            return false;
        // The call state is -1, 0 or the turn a call arrives: at most the
        // turn plus the latest delay.
        if (!CheckBound("record 11 (support entry): shots", entry.shots, 0, MaxAllowance) ||
            !CheckBound("record 11 (support entry): delay", entry.delayFrom, 0, kMaxTurn) ||
            !CheckBound("record 11 (support entry): delay", entry.delayTo, 0, kMaxTurn) ||
            !CheckBound("record 11 (support entry): calls left", entry.callsLeft, 0, MaxAllowance) ||
            !CheckBound("record 11 (support entry): call state", entry.callState, -1, 3 * kMaxTurn))
            return false;
        m_support.Append(entry);
        return true;
    }
    // Needs at least one script in m_scripts before the records are read. From version 13 on,
    // ReadScripts replaces the whole list, so waypoints stored here last only for older files. The
    // writer puts out no record 12.
    case RecordWaypoint:
    {
        Waypoint waypoint;
        if (!waypoint.Read(in, m_order, m_version))
            return false;
        // The old form of the script waypoints: they belong to the first
        // script; one off the map is dropped.
        if (Contains(waypoint.hex.x, waypoint.hex.y))
            m_scripts[0].waypoints.Append(waypoint);
        return true;
    }
    case RecordWithdrawal:
    {
        Withdrawal withdrawal;
        if (!withdrawal.Read(in, m_order, m_version))
            return false;
        m_withdrawals.Append(withdrawal);
        return true;
    }
    case RecordZone:
    {
        Zone zone;
        if (!zone.Read(in))
            return false;
        if (!IsSide(zone.side))
            return Fail("record 15 (zone): side " + std::to_string(zone.side) + " is not 0 or 1");
        if (!CheckHex(number, zone.x, zone.y) || !CheckBound("record 15 (zone): radius", zone.radius, 0, MaxSize))
            return false;
        m_zones.Append(zone);
        return true;
    }
    case RecordFortificationFacing:
    {
        int value = 0;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> value))
            return false;
        if (!Direction::IsDirectionValue(value))
            return Fail("record 16 (fortification facing): " + std::to_string(value) + " is no direction");
        m_fortificationFacing(x, y) = Direction(value);
        return true;
    }
    case RecordWorks:
    {
        int mask = 0;
        if (!(in >> x >> y) || !CheckHex(number, x, y) || !(in >> mask))
            return false;
        // Six hex sides take one bit each, so the full mask is 1 + 2 + 4 + 8 + 16 + 32 = 63.
        if (mask < 0 || mask > DirectionMask::AllSides)
            return Fail("record 17 (works): mask " + std::to_string(mask) + " is not 0 to 63");
        m_works(x, y) = DirectionMask(mask);
        return true;
    }
    case RecordBarrage:
    {
        RollingBarrage barrage;
        if (!barrage.Read(in, m_order))
            return false;
        // All four corner hexes are checked before the barrage is stored.
        for (const HexPos* hex : {&barrage.a1, &barrage.b1, &barrage.a2, &barrage.b2})
        {
            if (!CheckHex(number, hex->x, hex->y))
                return false;
        }
        if (!CheckBound("record 18 (rolling barrage): shots", barrage.shots, 0, MaxAllowance) ||
            !CheckBound("record 18 (rolling barrage): impacts", barrage.impacts, 0, MaxAllowance))
            return false;
        m_barrages.Append(barrage);
        return true;
    }
    // ReadRecords has already refused numbers outside 1 to 18, so this is reached only if a number
    // in that range is given no case.
    default:
        return false;
    }
}

// Builds the scripts in a local list and puts it in place only when all of them are read; a
// failure on the way leaves the held scripts and the current one as they were.
bool Units::ReadScripts(std::istream& in)
{
    int count = 0;
    int current = 0;
    if (!(in >> count >> current))
        return Fail("the script section is missing or incomplete");
    if (count < 1 || count > MaxScripts)
        return Fail("the script count " + std::to_string(count) + " is not 1 to " + std::to_string(MaxScripts));
    // The current script is counted from 0, while names and messages count from 1: with 3 scripts,
    // 0 to 2 are valid and 2 means the one numbered 3. The check keeps m_currentScript a valid
    // index into m_scripts.
    if (current < 0 || current >= count)
        return Fail("the current script " + std::to_string(current) + " is not one of the " + std::to_string(count));
    std::vector<AIScript> scripts(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
    {
        AIScript& script = scripts[static_cast<std::size_t>(k)];
        if (!script.Read(in, m_order, m_version, this))
            return Fail("script " + std::to_string(k + 1) + " is incomplete");
        if (script.name.Length() == 0)
            script.name = NumberedScriptName(static_cast<std::size_t>(k) + 1);
    }
    m_scripts = std::move(scripts);
    m_currentScript = current;
    return true;
}

// Gives counters of one stack that share a slot different ones. "used" collects the slots taken so
// far as bits, and a counter that meets a taken one gets the first free slot in the order below.
// With slots Up, Up, UpR the first stays, the second moves to UpR, and the third, now in conflict,
// moves to DnR.
void Units::SeparateEqualSlots()
{
    static const int order[] = {Direction::Up, Direction::UpR, Direction::DnR,
                                Direction::Dn, Direction::DnL, Direction::UpL};
    for (int i = 0; i < m_stacks.Cells(); ++i)
    {
        Stack& stack = m_stacks[i];
        int used = 0;
        for (StackNode* node = stack.First(); node; node = node->next)
        {
            // Carried counters take up no slot of their own: they are neither moved nor counted as
            // using one.
            if (HexStack::IsCarried(stack, node))
                continue;
            Counter& counter = node->value;
            if (used & counter.Slot().Value())
            {
                // If all six slots are taken, the loop ends without a change and the counter keeps
                // the slot it shares.
                for (int slot : order)
                {
                    if (!(used & slot))
                    {
                        counter.SetSlot(slot);
                        break;
                    }
                }
            }
            used |= counter.Slot().Value();
        }
    }
}

// Hexes with default values are not written, which works because the reader starts from Reset().
// The order of the record types is free for the reader, but keeping it fixed gives the same battle
// the same text each time.
bool Units::WriteScenarioFile(std::ostream& out) const
{
    out << CurrentVersion << '\n' << m_title << '\n';
    Turn::Write(out);
    out << '\n';
    for (int threshold : m_thresholds)
        out << threshold << ' ';
    out << m_scoringSide << ' ' << m_scoredPoints << '\n';
    for (std::size_t side = 0; side < 2; ++side)
    {
        for (std::size_t row = 0; row < LossRowCount; ++row)
        {
            out << (row ? " " : "") << m_lossCounts[row][side] << ' ' << m_lossPoints[row][side] << ' '
                << m_scoredLossPoints[row][side];
        }
        out << '\n';
    }
    // The sequence must match the extractions of ReadHeader at the current version exactly, since
    // the numbers carry no names and a swapped pair would be read without an error.
    out << m_firstSide << ' ' << m_ruleFlags << ' ' << m_visibility << ' ' << m_ground << ' ' << m_soundSet << ' '
        << m_smokeAllowance[0] << ' ' << m_smokeAllowance[1] << ' ' << m_specialCharges << ' '
        << m_illuminationAllowance[0] << ' ' << m_illuminationAllowance[1] << ' ' << m_mineAllowance[0] << ' '
        << m_mineAllowance[1] << ' ' << m_chemicalAllowance[0] << ' ' << m_chemicalAllowance[1] << ' '
        << (m_gasMasks[0] ? 1 : 0) << ' ' << (m_gasMasks[1] ? 1 : 0) << '\n';
    out << m_mapFile << '\n' << m_orderFile << '\n' << m_parameterFile << '\n';

    const int width = Width();
    const int height = Height();
    // Goes through the map column by column, with y running fastest. Each call below makes its own
    // pass, so records of one type stay together.
    auto forEachHex = [&](auto&& write) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                write(x, y);
    };
    // Counters are written from the first node of the stack onwards, so the file keeps their order
    // within the hex.
    forEachHex([&](int x, int y) {
        for (const StackNode* node = StackAt(x, y).First(); node; node = node->next)
        {
            out << "1 " << x << ' ' << y << ' ';
            node->value.Write(out);
            out << '\n';
        }
    });
    forEachHex([&](int x, int y) {
        const Objective& objective = ObjectiveAt(x, y);
        // The name of the owner must be a single word without blanks, because the reader takes it
        // as one word.
        if (objective.type != Objective::None)
            out << "2 " << x << ' ' << y << ' ' << objective.points << ' ' << objective.type << ' '
                << (objective.variant ? 1 : 0) << ' ' << NationalityNameOrX(objective.owner) << '\n';
    });
    forEachHex([&](int x, int y) {
        for (int side = 0; side < 2; ++side)
        {
            // A value of 0 is left out; with two sides a hex can give up to two lines.
            if (const int value = Spotted(side, x, y))
                out << "3 " << x << ' ' << y << ' ' << side << ' ' << value << '\n';
        }
    });
    forEachHex([&](int x, int y) {
        if (const std::uint32_t flags = HexFlags(x, y))
            out << "4 " << x << ' ' << y << ' ' << flags << '\n';
    });
    for (const StackNode* node = m_eliminated.First(); node; node = node->next)
    {
        out << "5 ";
        node->value.Write(out);
        out << '\n';
    }
    for (const StackNode* node = m_exited.First(); node; node = node->next)
    {
        out << "6 ";
        node->value.Write(out);
        out << '\n';
    }
    // No line end is added after these records or the releases below, unlike the other lists.
    // Their own Write must end the line, or the next record number would run into their last
    // field.
    for (const ListNode<Reinforcement>* node = m_reinforcements.First(); node; node = node->next)
    {
        out << "9 ";
        node->value.Write(out);
    }
    for (const ListNode<Release>* node = m_releases.First(); node; node = node->next)
    {
        out << "7 ";
        node->value.Write(out);
    }
    for (int side = 0; side < 2; ++side)
    {
        for (const ListNode<ReinforcementGroup>* node = m_arrived[static_cast<std::size_t>(side)].First(); node;
             node = node->next)
        {
            // The side stands in front of the group's own fields because it is not part of the
            // group: the reader uses it to choose the list.
            out << "8 " << side << ' ';
            node->value.Write(out);
            out << '\n';
        }
    }
    forEachHex([&](int x, int y) {
        if (const int owner = FortificationOwner(x, y); owner != -1)
            out << "10 " << x << ' ' << y << ' ' << owner << '\n';
    });
    forEachHex([&](int x, int y) {
        if (const int smoke = Smoke(x, y); smoke != -1)
            out << "14 " << x << ' ' << y << ' ' << smoke << '\n';
    });
    for (const ListNode<SupportEntry>* node = m_support.First(); node; node = node->next)
    {
        out << "11 ";
        node->value.Write(out);
        out << '\n';
    }
    for (const ListNode<Withdrawal>* node = m_withdrawals.First(); node; node = node->next)
    {
        out << "13 ";
        node->value.Write(out);
        out << '\n';
    }
    for (const ListNode<Zone>* node = m_zones.First(); node; node = node->next)
    {
        out << "15 ";
        node->value.Write(out);
        out << '\n';
    }
    forEachHex([&](int x, int y) {
        if (const Direction facing = FortificationFacing(x, y); facing.IsValid())
            out << "16 " << x << ' ' << y << ' ' << facing.Value() << '\n';
    });
    forEachHex([&](int x, int y) {
        if (const DirectionMask works = Works(x, y); !works.IsEmpty())
            out << "17 " << x << ' ' << y << ' ' << works.Value() << '\n';
    });
    for (const ListNode<RollingBarrage>* node = m_barrages.First(); node; node = node->next)
    {
        out << "18 ";
        node->value.Write(out);
        out << '\n';
    }
    // Ends the records; without it the reader would take the script count below for a record
    // number.
    out << "0\n";

    // The reader accepts 1 to MaxScripts scripts and a current index below the count, so m_scripts
    // must not be empty when a battle is written.
    out << m_scripts.size() << ' ' << m_currentScript << '\n';
    for (std::size_t k = 0; k < m_scripts.size(); ++k)
    {
        const AIScript& script = m_scripts[k];
        if (script.name.Length() != 0)
        {
            script.Write(out);
            continue;
        }
        // A script left without a name (those the battle start did not
        // choose) is written with the name the reader gives it, so that a
        // started battle reads back and writes again to the same text.
        AIScript named = script;
        // The name goes into a copy, so the held script stays nameless. The index k starts at 0,
        // so the second script, k = 1, is written as "AI Script #2".
        named.name = NumberedScriptName(k + 1);
        named.Write(out);
    }
    // Tells whether any output failed up to here. The stream is not flushed, so an error that
    // shows only when buffered text reaches the disk is left for the caller to check.
    return static_cast<bool>(out);
}
