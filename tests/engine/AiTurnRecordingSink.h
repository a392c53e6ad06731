/*
 * Turns playback callbacks into plain text that a test can compare or search. Each callback joins
 * fixed words with the texts of its hexes, selections and paths, and hands the result to Add,
 * which appends it to one list. Some callbacks also raise a public counter or store the victory
 * level. Text, Has and CountOf read the list back, so they cover what has arrived up to the moment
 * of the call.
 */
#pragma once

// A playback sink for tests: every event the playback sends becomes one line
// of text, in order, so that two runs can be compared and a test can look
// for the events it expects.

#include "AIMove.h"
#include "HexPos.h"
#include "Item.h"
#include "PlaybackSink.h"
#include "Selection.h"
#include "String.h"
#include "UnitItem.h"

#include <sstream>
#include <string>
#include <vector>

namespace aiturn_test
{

// The texts are built in streams: string concatenation in these helpers
// trips a false warning of the compiler at full optimisation.
inline std::string HexText(HexPos hex)
{
    std::ostringstream out;
    out << '(' << hex.x << ' ' << hex.y << ')';
    return out.str();
}

// The hex, then the entries in brackets: hex 3, 4 with entries that print as 0 and 2 gives "(3
// 4)[0 2]". An empty selection gives "(3 4)[]".
inline std::string SelectionText(const Selection& s)
{
    std::ostringstream out;
    out << HexText(s.Hex()) << '[';
    for (int i = 0; i < s.Count(); ++i)
        out << (i ? " " : "") << s[i];
    out << ']';
    return out.str();
}

// The hexes follow each other without a separator, as in "(1 2)(1 3)"; an empty path gives an
// empty text.
inline std::string PathText(const List<HexPos>& path)
{
    std::ostringstream out;
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        out << HexText(n->value);
    return out.str();
}

// Each argument written in turn.
template <class... Parts>
std::string Line(const Parts&... parts)
{
    // The fold writes the parts from left to right into one stream. A bool would come out as 0 or
    // 1, which is why the callers turn their flags into words first.
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

class RecordingSink : public PlaybackSink
{
public:
    void FireAnimation(const Selection& firing, HexPos target, bool shown) override
    {
        Add(Line("fire ", SelectionText(firing), " at ", HexText(target), shown ? " shown" : ""));
    }
    void FireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText) override
    {
        Add(Line("fire result ", HexText(firer), " ", HexText(target), " spread ", spread, " \"", text.c_str(), "\"",
                 showText ? " shown" : ""));
        // Counted at the result and not in FireAnimation, so a fire that sends both callbacks adds
        // one.
        ++fires;
    }
    void MovePlayed(const AIMoveResult& move, const List<HexPos>& redraw) override
    {
        // Nationality 0 is a real value and prints " rally 0"; only a negative one leaves the
        // words out.
        Add(Line("move ", PathText(move.path), " ", SelectionText(move.counters), move.charge ? " charge" : "",
                 move.groupAssault ? " group-assault" : "", move.tunnel ? " tunnel" : "",
                 move.rallyNationality >= 0 ? " rally " + std::to_string(move.rallyNationality) : std::string(),
                 " redraw ", PathText(redraw)));
        ++moves;
    }
    void CounterMoved(HexPos from, HexPos to, const Selection& counter, bool shown) override
    {
        Add(Line("action move ", HexText(from), " ", HexText(to), " ", SelectionText(counter), shown ? " shown" : ""));
        // Shares its counter with MovePlayed, so the total of moves covers both kinds.
        ++moves;
    }
    void Refused(const String& text) override { Add(Line("refused \"", text.c_str(), "\"")); }
    void MineAttack(HexPos hex, const String& text, bool hotSpot) override
    {
        Add(Line("mines ", HexText(hex), " \"", text.c_str(), "\"", hotSpot ? " hot" : ""));
        ++mines;
    }
    void TripFireAnimation(HexPos firer, int position, HexPos target) override
    {
        Add(Line("trip fire ", HexText(firer), " ", position, " at ", HexText(target)));
    }
    void TripFireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText) override
    {
        Add(Line("trip fire result ", HexText(firer), " ", HexText(target), " spread ", spread, " \"", text.c_str(),
                 "\"", showText ? " shown" : ""));
        ++tripFires;
    }
    void SupportMission(const UnitItem* item, HexPos target, HexPos caller, bool airStrike) override
    {
        // The item may be null; the line then carries -1 in place of an id.
        Add(Line("support ", item ? item->Id() : -1, " at ", HexText(target), " from ", HexText(caller),
                 airStrike ? " air strike" : ""));
        ++missions;
    }
    void SupportShot(const UnitItem*, HexPos hex, const String& text, int spread, bool showText) override
    {
        // The unit is not written here, so shots that differ only in the firing unit give equal
        // lines.
        Add(Line("shot ", HexText(hex), " \"", text.c_str(), "\" spread ", spread, showText ? " shown" : ""));
    }
    void SupportMissionEnded(const UnitItem*, bool effect) override
    {
        Add(Line("support ended", effect ? " with effect" : ""));
    }
    void Craters(const List<HexPos>& hexes) override { Add(Line("craters ", PathText(hexes))); }
    void BarragesBegin() override { Add("barrages"); }
    void AssaultPlayed(HexPos target, const String& text) override
    {
        Add(Line("assault ", HexText(target), " \"", text.c_str(), "\""));
        ++assaults;
    }
    void LandingBegins(const Selection& landing) override { Add(Line("landing ", SelectionText(landing))); }
    void Landed(HexPos hex, const String& refusal, bool impact, bool nothingLeft) override
    {
        Add(Line("landed ", HexText(hex), " \"", refusal.c_str(), "\"", impact ? " impact" : "",
                 nothingLeft ? " nothing left" : ""));
    }
    void Unloaded(const Selection& counters, const String& refusal) override
    {
        Add(Line("unloaded ", SelectionText(counters), " \"", refusal.c_str(), "\""));
    }
    void Pause(int milliseconds) override { Add(Line("pause ", milliseconds)); }
    void PhaseEnded(bool forced) override
    {
        Add(Line("phase ended", forced ? " forced" : ""));
        ++phaseEnds;
        // Forced ends are counted in phaseEnds as well, so forcedEnds is never the larger of the
        // two.
        if (forced)
            ++forcedEnds;
    }
    void PhaseBegun(const String& text, const List<ArrivalNotice>& arrivals, const List<int>& releases,
                    const List<int>& withdrawals, const List<HexPos>& hexes) override
    {
        // Only the sizes of the lists are written. Two runs with different arrivals but equally
        // many of them produce the same line.
        Add(Line("phase begun \"", text.c_str(), "\" arrivals ", arrivals.Count(), " releases ", releases.Count(),
                 " withdrawals ", withdrawals.Count(), " hexes ", hexes.Count()));
    }
    void CommandReport(const String& text) override { Add(Line("report \"", text.c_str(), "\"")); }
    void BattleOver(int level) override
    {
        Add(Line("battle over ", level));
        victoryLevel = level;
    }
    void Error(const String& text) override
    {
        Add(Line("error \"", text.c_str(), "\""));
        // An error is only recorded and the battle goes on, so a test that cares must look at this
        // counter or at the lines.
        ++errors;
    }

    // Every event so far, one line each.
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
    // Searching backwards from position 0 can match only at the start of a line, so this is a
    // prefix test. An empty prefix matches every recorded line.
    bool Has(const std::string& start) const
    {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // Choose the prefix with care, because several events share their first word. "fire " counts
    // both "fire (3 4)[0] at (5 4)" and "fire result (3 4) (5 4) spread 0", while "fire result"
    // counts the results alone. In the same way "support " also takes in "support ended".
    int CountOf(const std::string& start) const
    {
        int n = 0;
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0)
                ++n;
        return n;
    }

    std::vector<std::string> lines;
    int fires = 0;
    int moves = 0;
    int mines = 0;
    int tripFires = 0;
    int missions = 0;
    int assaults = 0;
    int phaseEnds = 0;
    int forcedEnds = 0;
    int errors = 0;
    // Remains -1 until BattleOver arrives; a later call would overwrite the level.
    int victoryLevel = -1;

private:
    void Add(const std::string& line) { lines.push_back(line); }
};

} // namespace aiturn_test
