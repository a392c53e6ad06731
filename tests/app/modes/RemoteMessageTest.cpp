// The remote messages of the play-mode layer on the demo battle in an
// offscreen window: what each hook sends in each mode, what each receiver
// applies and refuses, a recording applied on a second window, and the
// sender roles of network play.

#include "FrameFixture.h"
#include "HexContentsText.h"

#include "DirectPlaySession.h"
#include "ModemMenu.h"

#include "CompoundItem.h"
#include "Control.h"
#include "GameFiles.h"
#include "UnitItem.h"

#include "system/Profile.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The play-mode layer with a stand-in session (texts sent are kept, texts to
// receive are queued) and the replay's continuations counted.
class MessageWindow : public ModemMenu
{
public:
    using ModemMenu::m_actionLog;
    using ModemMenu::m_localSide;
    using ModemMenu::m_mode;
    using ModemMenu::m_rosters;
    using ModemMenu::m_sameSide;
    using ModemMenu::m_sessionKey;
    using ModemMenu::m_timerMinutes;

    // One text the layer gave to the session, with the id it was addressed to. Tests look at
    // text[0], the message letter, to tell the kinds apart.
    struct Sent
    {
        std::uint32_t to;
        std::string text;
    };

    // Grows with each send and is emptied only by a test or by Capture, so a test that checks
    // sizes or indexes clears it first.
    std::vector<Sent> sent;
    std::deque<std::pair<std::string, std::uint32_t>> incoming;
    // Returned by the session overrides below. Who is host and who is local follows from these two
    // numbers alone, so a test can play any role without a connection.
    std::uint32_t localId = 0;
    std::uint32_t hostId = 0;
    // The pauses asked for since the last Outcome call, in milliseconds. A read error is counted
    // apart in readErrors, so the two ways a message can end stay distinguishable.
    std::vector<int> continuations;
    int readErrors = 0;
    int keysReceived = 0;
    // The forced argument of each NextPhase call, one element per call, so a test can check both
    // how often the phase ended and how.
    std::vector<bool> phases;
    std::vector<std::string> chat;

    // The pause is only written down and nothing further is started, so a test decides itself when
    // the next message is dispatched.
    void ContinueReplay(int milliseconds) override { continuations.push_back(milliseconds); }
    void OnReplayReadError() override { ++readErrors; }
    void OnKeyReceived() override { ++keysReceived; }
    bool NextPhase(bool forced) override
    {
        // The base method is not called, so a received "p" leaves the engine's phase and side as
        // they are and later checks in the same test still use the same side to move.
        phases.push_back(forced);
        return true;
    }

    // The outcome of one dispatched message: -1 refused, else its pause.
    int Outcome(const std::string& text)
    {
        // Both records are reset first, so the result belongs to this message only. Code that
        // calls ReceiveSessionMessage directly has to reset readErrors itself, as the network play
        // checks do.
        continuations.clear();
        readErrors = 0;
        DispatchRemoteMessage(String(text.c_str()));
        // An error wins over a pause: a message that reported both would still count as refused.
        if (readErrors > 0)
            return -1;
        // -2 means the dispatch neither failed nor asked to continue. No test expects it, so a
        // receiver that forgets to continue the replay fails its row instead of passing as 0.
        return continuations.empty() ? -2 : continuations.back();
    }

    // Players go to the end of the side's roster, so the order of the calls matters: the tests
    // treat the first one added to a side as its Commander, and Last() is the one just added. The
    // organisations are left for the caller to fill.
    void AddRosterPlayer(int side, std::uint32_t id, const char* name)
    {
        Player player;
        player.id = id;
        player.name = name;
        m_rosters[static_cast<std::size_t>(side)].Append(player);
    }

protected:
    std::uint32_t SessionLocalId() const override { return localId; }
    std::uint32_t SessionHostId() const override { return hostId; }
    bool SessionSendText(std::uint32_t to, const String& text) override
    {
        // Sending succeeds whatever the recipient, so the hooks are tested without the path for a
        // failed send.
        sent.push_back({to, text.c_str()});
        return true;
    }
    bool SessionPopMessage(String& text, std::uint32_t& sender) override
    {
        // With nothing queued the text and sender stay untouched and false is returned, which lets
        // a test call ReceiveSessionMessage once more than there are messages.
        if (incoming.empty())
            return false;
        text = incoming.front().first.c_str();
        sender = incoming.front().second;
        incoming.pop_front();
        return true;
    }
    void OnChatLine(const String& line) override { chat.push_back(line.c_str()); }
};

// The tests share one pattern: a window made by Make produces a text through its hooks, kept in
// sent or in the log at LogPath, and a second window or the same one takes it through Outcome.
// Battle gives the whole battle as text, so comparing it before and after shows whether a message
// changed anything.
class RemoteMessageTest : public FrameFixture
{
protected:
    std::unique_ptr<MessageWindow> Make()
    {
        // Every window loads the same scenario, so two of them start from equal battles and a hex
        // found on one holds the same units on the other. The checks here are EXPECT because
        // ASSERT can only return from a function without a result.
        auto window = std::make_unique<MessageWindow>();
        EXPECT_TRUE(window->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        const auto path = GameFiles::Game().Resolve("demo.scn");
        EXPECT_TRUE(path.has_value());
        std::ifstream in(*path, std::ios::binary);
        // Read before the load because the lambda is handed a different Control, the fresh one,
        // and the scenario has to start under the rules of the window's own engine.
        const std::uint32_t rules = window->Engine().RuleFlags();
        EXPECT_TRUE(ReadIntoFreshEngine(window->Engine(),
                                        [&](Control& fresh) { return fresh.StartScenario(in, rules); }));
        window->OnBattleLoaded();
        platform::processEvents();
        return window;
    }

    // The window in host mode with the stand-in session: hooks send to it.
    static void Capture(MessageWindow& window)
    {
        // Host is one of the modes in which hooks reach SessionSendText. Clearing afterwards drops
        // what was sent before, so index 0 is the first message of the step under test.
        window.m_mode = ModemMenu::Host;
        window.sent.clear();
    }

    static std::string Battle(Control& engine)
    {
        // A snapshot for comparison: two equal texts mean that nothing the battle file holds has
        // changed.
        std::ostringstream out;
        engine.WriteBattleFile(out);
        return out.str();
    }

    // A hex holding a unit of the side to move, and one of its neighbours on the map.
    static HexPos UnitHex(const Control& engine, int side)
    {
        // The scan goes column by column and stops at the first match, so the answer is the same
        // on every window with the same battle. The unit may stand anywhere in the stack, not only
        // on top. Without a match the result is (-1, -1), which callers test through x.
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                    if (n->value.GetItem() && SideOfNationality(n->value.GetItem()->Nationality()) == side &&
                        !n->value.IsWeapon())
                        return HexPos(x, y);
        return HexPos(-1, -1);
    }
    static HexPos EmptyNeighbour(const Control& engine, HexPos hex)
    {
        // Tries the six directions in index order and takes the first neighbour on the map with no
        // counter in it. (-1, -1) means that all six are off the map or occupied, so tests assert
        // on x before using the hex.
        for (int i = 0; i < 6; ++i)
        {
            int nx = 0, ny = 0;
            if (engine.Neighbour(DirectionFromIndex(i), hex.x, hex.y, nx, ny) && engine.StackAt(nx, ny).IsEmpty())
                return HexPos(nx, ny);
        }
        return HexPos(-1, -1);
    }

    static std::string StackText(const Control& engine, int x, int y)
    {
        // Counters are written one per line from the top of the stack, so equal texts mean the
        // same counters with the same values in the same order.
        std::ostringstream out;
        for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
        {
            n->value.Write(out);
            out << '\n';
        }
        return out.str();
    }

    std::filesystem::path LogPath() const { return m_logs / "battle.btr"; }
    static std::string ReadAll(const std::filesystem::path& path)
    {
        // Binary mode keeps the line feeds as written, which Records and the exact comparisons
        // depend on. An empty file inserts nothing and gives "", the result the test for normal
        // play expects.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The records of a log: the messages between the "|" and line-feed ends.
    static std::vector<std::string> Records(const std::string& log)
    {
        // Splits only at "|" directly followed by a line feed, so a message with line feeds of its
        // own, such as a full state, stays whole. Example: "p|\nw 0|\n" ends its first record at 1
        // and starts the next at 3, giving "p" and "w 0". Text after the last end mark is left
        // out.
        std::vector<std::string> records;
        std::size_t start = 0;
        for (std::size_t end; (end = log.find("|\n", start)) != std::string::npos; start = end + 2)
            records.push_back(log.substr(start, end - start));
        return records;
    }
};

// --- The send side ----------------------------------------------------------------------------

TEST_F(RemoteMessageTest, HooksSendNothingInNormalPlay)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos hex = UnitHex(engine, engine.Side());
    ASSERT_GE(hex.x, 0);
    // The log is open although nothing is being recorded, so a hook that looked only at the open
    // stream and not at the mode would leave bytes in the file and fail the test.
    window->m_actionLog.open(LogPath(), std::ios::binary);
    List<HexPos> hexes;
    hexes.Append(hex);
    List<int> numbers;
    numbers.Append(1);
    List<ArrivalNotice> arrivals;
    arrivals.Append(ArrivalNotice{1, hex.x, hex.y});
    const int positions[] = {1};
    // Every hook gets arguments that would be valid in a sending mode, so an empty result comes
    // from the mode and not from a rejected argument.
    window->SendMovedEntries(arrivals);
    window->SendRemovedEntries(numbers);
    window->SendRemovedSubEntries(numbers);
    window->SendChangedHexes(hexes);
    window->SendHexContents(hex.x, hex.y);
    window->SendHexCommand(hex.x, hex.y);
    window->SendTwoHexes(hex.x, hex.y, hex.x, hex.y);
    window->SendMovementSound(hex.x, hex.y, positions, 1, 0, 0);
    window->SendCharge(hex.x, hex.y);
    window->SendRally(hex.x, hex.y, 1);
    window->SendHexRecord(hex.x, hex.y);
    window->SendHexAnimation(hex.x, hex.y);
    window->SendCombatSounds();
    window->SendFireAnimation(positions, 1, hex.x, hex.y, hex.x, hex.y);
    window->SendFireResult(hex.x, hex.y, hex.x, hex.y, 1, "Hit");
    window->SendAreaFireResult(hex.x, hex.y, 1, "Hit");
    window->SendAssault(hex.x, hex.y, "Held");
    window->SendEntryRemoval(1);
    window->SendEndPhase();
    window->SendPlayerDone();
    window->SendFullState();
    // Closed before reading, since text still held in the stream's buffer would not yet be in the
    // file.
    window->m_actionLog.close();
    EXPECT_EQ(ReadAll(LogPath()), "");
    EXPECT_TRUE(window->sent.empty());
}

TEST_F(RemoteMessageTest, HooksWriteExactRecordsWhileRecording)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos hex = UnitHex(engine, engine.Side());
    ASSERT_GE(hex.x, 0);
    window->m_mode = ModemMenu::Record;
    window->m_actionLog.open(LogPath(), std::ios::binary);

    std::ostringstream contents;
    // Taken before any hook runs. The expected text uses it for both "g" records, so a hook that
    // altered the hex on the way would show up as a difference.
    engine.WriteHexContents(contents, hex.x, hex.y);
    const std::string h = std::to_string(hex.x) + " " + std::to_string(hex.y);

    List<ArrivalNotice> arrivals;
    arrivals.Append(ArrivalNotice{2, 5, 6});
    // Position 0 with hex -1 -1 is the form for the last entry arriving without an entry hex. The
    // numbers must reach the record unchanged, here as "i 0 -1 -1".
    arrivals.Append(ArrivalNotice{0, -1, -1});
    window->SendMovedEntries(arrivals);
    List<int> numbers;
    numbers.Append(3);
    numbers.Append(0);
    window->SendRemovedEntries(numbers);
    window->SendRemovedSubEntries(numbers);
    window->SendHexContents(hex.x, hex.y);
    window->SendCharge(hex.x, hex.y);
    window->SendRally(hex.x, hex.y, 7);
    // One call at range 0 gives four records: the contents of the hex, the state values, "C 0 0"
    // and the result "F" with its text. The "|" in "a|b" must not survive, because followed by a
    // line feed it would end a record early.
    window->SendAreaFireResult(hex.x, hex.y, 0, "a|b");
    window->SendEndPhase();
    window->SendRemoteMessage("k Amber Key");
    window->m_actionLog.close();

    std::ostringstream state;
    engine.WriteStateValues(state);
    // The whole log is compared as one string, so the order of the records and their end marks
    // count as much as their contents. The removals show the two letters: SendRemovedEntries
    // writes "w", SendRemovedSubEntries writes "K".
    const std::string expected = "i 2 5 6|\ni 0 -1 -1|\nw 3|\nw 0|\nK 3|\nK 0|\ng " + h + " " + contents.str() +
                                 "|\nD " + h + "|\nJ " + h + " 7|\n" + "g " + h + " " + contents.str() + "|\nv " +
                                 state.str() + "|\nC 0 0|\nF " + h + " a b|\np|\n";
    EXPECT_EQ(ReadAll(LogPath()), expected) << "a \"|\" inside a message is written as a blank; a key never";
}

TEST_F(RemoteMessageTest, RangeHexesGoColumnByColumnWithinTheHexDistance)
{
    auto window = Make();
    Control& engine = window->Engine();
    Capture(*window);
    // The middle of the map keeps all six neighbours on it; at an edge fewer "g" messages would be
    // due and the count of 7 would not hold.
    const int x = engine.Width() / 2, y = engine.Height() / 2;
    window->SendAreaFireResult(x, y, 1, "");
    std::vector<HexPos> hexes;
    for (const auto& s : window->sent)
        if (s.text[0] == 'g')
        {
            // The letter is skipped and only the two coordinates are read; the contents that
            // follow do not matter here.
            std::istringstream in(s.text.substr(1));
            HexPos p;
            in >> p.x >> p.y;
            hexes.push_back(p);
        }
    // The order is part of the check. The loops visit a block of 3 by 3 hexes, columns x - 1, x
    // and x + 1, each with y rising, and the distance test removes two of the nine, which leaves
    // seven.
    std::vector<HexPos> expected;
    for (int cx = x - 1; cx <= x + 1; ++cx)
        for (int cy = y - 1; cy <= y + 1; ++cy)
            if (HexDistance(x, y, cx, cy) <= 1)
                expected.push_back(HexPos(cx, cy));
    EXPECT_EQ(hexes, expected);
    EXPECT_EQ(hexes.size(), 7u) << "the hex and its six neighbours";
    window->sent.clear();
    window->SendAreaFireResult(x, y, 0, "");
    ASSERT_GE(window->sent.size(), 1u);
    EXPECT_EQ(window->sent[0].text.substr(0, 2), "g ");
    EXPECT_NE(window->sent[1].text[0], 'g') << "range 0: the target hex only";
}

TEST_F(RemoteMessageTest, ACasualtyIsReportedOnceMarkedReported)
{
    auto window = Make();
    Control& engine = window->Engine();
    Capture(*window);
    const HexPos hex = UnitHex(engine, engine.Side());
    // The counter is put among the casualties while it still stands in its hex. SendEntryRemoval
    // goes by the casualty list, so no real loss has to be played out.
    engine.Eliminated().Append(engine.StackAt(hex.x, hex.y).First()->value);
    window->SendEntryRemoval(1);
    int casualties = 0;
    std::string reported;
    for (const auto& s : window->sent)
        if (s.text[0] == 'G')
        {
            // Counted as well as kept, because other messages go out with the casualty and a
            // second "G" would otherwise pass unseen.
            ++casualties;
            reported = s.text;
        }
    EXPECT_EQ(casualties, 1);
    EXPECT_TRUE(engine.Eliminated().Last()->value.HasStatus(Counter::Reported));
    // The receiver stores it as reported, so it never goes out again from there.
    auto other = Make();
    EXPECT_EQ(other->Outcome(reported), 0);
    EXPECT_TRUE(other->Engine().Eliminated().Last()->value.HasStatus(Counter::Reported));
    window->sent.clear();
    window->SendEntryRemoval(1);
    for (const auto& s : window->sent)
        EXPECT_NE(s.text[0], 'G');
}

TEST_F(RemoteMessageTest, TheFullStateCarriesTheSideTheReceiversRead)
{
    auto window = Make();
    Capture(*window);
    window->m_localSide = 1;
    window->m_sameSide = false;
    // Replaces the Host mode set by Capture, since the side written depends on the role: local
    // side 1 without the same-side flag gives 1 - 1 = 0, and with the flag it gives 1.
    window->m_mode = ModemMenu::Caller;
    window->SendFullState();
    ASSERT_EQ(window->sent.size(), 1u);
    EXPECT_EQ(window->sent[0].text.substr(0, 4), "s 0\n") << "a caller of the other side writes the host's side";
    window->m_sameSide = true;
    window->SendFullStateTo(9);
    ASSERT_EQ(window->sent.size(), 2u);
    EXPECT_EQ(window->sent[1].to, 9u);
    EXPECT_EQ(window->sent[1].text.substr(0, 4), "s 1\n");
    // After the four characters "s 1\n" the message is exactly the battle file, so a receiver can
    // hand the rest to the battle reader.
    EXPECT_EQ(window->sent[1].text.substr(4), Battle(window->Engine()));
}

// --- The receivers ----------------------------------------------------------------------------

struct ReceiverRow
{
    const char* what;
    // The complete message, letter included, as it would arrive.
    std::string text;
    int outcome; // -1 refused, else the pause
};

TEST_F(RemoteMessageTest, EachReceiverAppliesValidPayloadsAndRefusesBadOnes)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos hex = UnitHex(engine, engine.Side());
    ASSERT_GE(hex.x, 0);
    const HexPos empty = EmptyNeighbour(engine, hex);
    ASSERT_GE(empty.x, 0);
    const std::string h = std::to_string(hex.x) + " " + std::to_string(hex.y);
    const std::string e = std::to_string(empty.x) + " " + std::to_string(empty.y);
    // x runs from 0 to Width() - 1, so this is the first column beyond the map, the nearest value
    // a bounds check can get wrong.
    const std::string off = std::to_string(engine.Width()) + " 0";
    std::ostringstream contentsText;
    engine.WriteHexContents(contentsText, hex.x, hex.y);
    const std::string contents = contentsText.str();
    std::ostringstream emptyText;
    engine.WriteHexContents(emptyText, empty.x, empty.y);
    std::ostringstream stateText;
    engine.WriteStateValues(stateText);
    std::ostringstream counterText;
    engine.StackAt(hex.x, hex.y).First()->value.Write(counterText);
    const int unitId = engine.StackAt(hex.x, hex.y).First()->value.GetItem()->Id();
    const std::string battle = Battle(engine);
    // The radius rows use one more than the longer side of the map, and -1, to reach past both
    // ends of the accepted range.
    const int maxRadius = std::max(engine.Width(), engine.Height());

    // Rows run in order on one window with no reset between them, so valid rows mostly send back
    // what the battle already holds. Three outcomes occur: 500 for messages that are shown with a
    // pause, 0 for those applied or quietly ignored, -1 for a refusal. Bad session letters such as
    // "d 3 5 Name" are dropped with 0, while bad battle messages give -1.
    const std::vector<ReceiverRow> rows = {
        {"unknown letter", "n 1 2", 0},
        {"empty message", "", 0},
        {"B valid", "B " + h + " 1 0 0", 0},
        {"B never fails", "B x", 0},
        {"C valid", "C 1 0", 0},
        {"C truncated", "C 1", -1},
        {"D valid", "D " + h, 0},
        {"D off map", "D " + off, -1},
        {"E valid", "E 0 " + h + " 2", 0},
        {"E off map", "E 0 " + off + " 2", -1},
        {"E radius too large", "E 0 " + h + " " + std::to_string(maxRadius + 1), -1},
        {"E negative radius", "E 0 " + h + " -1", -1},
        {"F valid", "F " + h + " Two hits", 0},
        {"F off map", "F " + off + " x", -1},
        {"G valid", "G " + counterText.str(), 0},
        {"G truncated", "G 1 2", -1},
        {"J valid", "J " + h + " 3", 500},
        {"J nation out of range still applied", "J " + h + " 51", 500},
        {"J off map", "J " + off + " 3", -1},
        {"K last", "K 0", 0},
        {"K missing entry", "K 99", 0},
        {"K negative", "K -1", -1},
        {"K truncated", "K", -1},
        {"a valid", "a " + e, 500},
        {"a off map", "a " + off, -1},
        {"b valid", "b " + e + " " + std::to_string(engine.ObjectiveAt(empty.x, empty.y).points) + " -1", 0},
        {"b owner out of range", "b " + e + " 5 51", -1},
        {"b owner below -1", "b " + e + " 5 -2", -1},
        {"b truncated", "b " + e + " 5", -1},
        {"c outside network play", "c 0 0 hello", 0},
        {"f valid", "f 1 1 " + h + " " + e, 500},
        {"f count 0", "f 0 " + h + " " + e, -1},
        {"f count 129", "f 129 1", -1},
        {"f position outside the stack", "f 1 99 " + h + " " + e, -1},
        {"f off map", "f 1 1 " + h + " " + off, -1},
        {"g valid", "g " + e + " " + emptyText.str(), 0},
        {"g off map", "g " + off + " " + emptyText.str(), -1},
        {"g truncated", "g " + h + " 1", -1},
        {"g smoke out of range", "g " + e + " 0 0 0 -1 0 0 2", -1},
        {"g owner out of range", "g " + e + " 0 0 0 51 0 0 0", -1},
        {"h valid", "h " + h + " " + contents, 0},
        {"h truncated", "h " + h, -1},
        {"i missing entry", "i 999 " + h, -1},
        {"i negative", "i -1 " + h, -1},
        {"i off map", "i 1 " + off, -1},
        {"l valid", "l " + h, 500},
        {"l off map never fails", "l " + off, 500},
        {"m unknown unit", "m 999999 0 0 " + h + " 0", -1},
        {"m weapon out of range", "m " + std::to_string(unitId) + " 99 0 " + h + " 0", -1},
        {"m negative load", "m " + std::to_string(unitId) + " 0 -1 " + h + " 0", -1},
        {"o valid", "o " + h + " " + contents, 500},
        {"o off map", "o " + off + " " + contents, -1},
        {"r last", "r 0", 0},
        {"r negative", "r -3", -1},
        {"v valid", "v " + stateText.str(), 0},
        {"v truncated", "v 1 2 3", -1},
        {"w last", "w 0", 0},
        {"w negative", "w -1", -1},
        {"x valid", "x " + h + " " + contents + "\n" + e + " " + emptyText.str(), 500},
        {"x second hex truncated", "x " + h + " " + contents + "\n" + e + " 1", -1},
        {"x second hex off map", "x " + h + " " + contents + "\n" + off + " " + emptyText.str(), -1},
        {"s side out of range", "s 2\n" + battle, -1},
        {"s truncated battle", "s 0\n" + battle.substr(0, battle.size() / 2), -1},
        {"z", "z", 0},
        {"q", "q", 0},
        {"j", "j 5", 0},
        {"d bad side dropped", "d 3 5 Name", 0},
        {"t bad side dropped", "t 2 5 0", 0},
        {"u bad side dropped", "u 2 5 Name", 0},
        {"y bad position dropped", "y 4 0", 0},
        {"A out of range dropped", "A 1441", 0},
    };
    for (const ReceiverRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Taken anew for each row, because an accepted row, "G valid" for instance, may have
        // changed the battle since the last one.
        const std::string before = Battle(engine);
        const int outcome = window->Outcome(row.text);
        EXPECT_EQ(outcome, row.outcome);
        if (row.outcome == -1)
        {
            EXPECT_EQ(Battle(engine), before) << "a refused message changes nothing";
        }
    }
    // The row "A 1441" also ends with 0, so its outcome alone cannot show that it was ignored; the
    // untouched timer does.
    EXPECT_EQ(window->m_timerMinutes, 0);
}

TEST_F(RemoteMessageTest, ATwoHexMoveAppliesBothHexesOrNeither)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos from = UnitHex(engine, engine.Side());
    const HexPos to = EmptyNeighbour(engine, from);
    ASSERT_GE(to.x, 0);
    // The move as the acting machine made it.
    auto actor = Make();
    // Positions in a stack count from 1, so this moves the top counter. A 0 would not name it.
    std::vector<int> positions = {1};
    actor->Engine().MoveCounters(from, to, positions, true);
    Capture(*actor);
    // Sent after the move, because the message carries the contents of both hexes as they stand at
    // the time of the call.
    actor->SendTwoHexes(from.x, from.y, to.x, to.y);
    ASSERT_EQ(actor->sent.size(), 1u);
    const std::string move = actor->sent[0].text;

    const std::string before = Battle(engine);
    // The line feed parts the two hexes. Cutting at lf + 4 keeps the first hex complete and only
    // three characters of the second, so the failure comes after the first hex has already been
    // read.
    const std::size_t lf = move.find('\n');
    EXPECT_EQ(window->Outcome(move.substr(0, lf + 4)), -1);
    EXPECT_EQ(Battle(engine), before) << "the first hex is put back when the second cannot be read";
    // The complete message is then accepted by the same window, which shows that the refusal left
    // nothing behind to disturb a later move.
    EXPECT_EQ(window->Outcome(move), 500);
    EXPECT_EQ(engine.StackAt(from.x, from.y).Count(), actor->Engine().StackAt(from.x, from.y).Count());
    EXPECT_EQ(engine.StackAt(to.x, to.y).Count(), actor->Engine().StackAt(to.x, to.y).Count());
}

namespace
{
// A hex holding a team (whose strength no reader cuts) of the side.
HexPos TeamHex(const Control& engine, int side)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            // Only the top counter is looked at, because the test takes the front of the stack as
            // the unit whose values it changes. A team further down would not do.
            const ListNode<Counter>* n = engine.StackAt(x, y).First();
            if (n && n->value.GetItem() && n->value.GetItem()->Kind() == KindTeam &&
                SideOfNationality(n->value.GetItem()->Nationality()) == side)
                return HexPos(x, y);
        }
    return HexPos(-1, -1);
}

} // namespace

TEST_F(RemoteMessageTest, ValuesTheBattleCannotHoldDropTheWholeMessageOnce)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos hex = TeamHex(engine, engine.Side());
    ASSERT_GE(hex.x, 0);
    const HexPos empty = EmptyNeighbour(engine, hex);
    ASSERT_GE(empty.x, 0);
    ASSERT_EQ(engine.ObjectiveAt(empty.x, empty.y).type, Objective::None) << "the neighbour is a plain hex";
    const std::string h = std::to_string(hex.x) + " " + std::to_string(hex.y);
    const std::string e = std::to_string(empty.x) + " " + std::to_string(empty.y);
    // The stack, flags and points are copied before any message is sent. They are both the base
    // for each changed value and what the battle is put back to afterwards.
    const std::vector<Counter> stack = StackOf(engine, hex);
    const Counter unit = stack.front();
    const std::vector<Counter> rest(stack.begin() + 1, stack.end());
    const std::uint32_t hexFlags = engine.HexFlags(hex.x, hex.y);
    const std::uint32_t emptyFlags = engine.HexFlags(empty.x, empty.y);
    const int hexPoints = engine.ObjectiveAt(hex.x, hex.y).points;
    const int emptyPoints = engine.ObjectiveAt(empty.x, empty.y).points;

    // One field of the moved counter or of the hex set beyond what the battle holds.
    struct Field
    {
        // Each entry changes one thing only, so a refusal can be traced to that value. The counter
        // function changes the counter, flags are added to those of the hex, and points replace
        // the objective's when given; 0 and nullopt leave the hex as it is.
        const char* what;
        std::function<void(Counter&)> counter;
        std::uint32_t flags = 0;
        std::optional<int> points;
    };
    // The first entry changes nothing and proves that the texts built below are accepted as such.
    // Without it a mistake in building them would look like a correct refusal.
    const std::vector<Field> fields = {
        {"valid", [](Counter&) {}, 0, std::nullopt},
        {"strength -5", [](Counter& c) { c.SetStrength(-5); }, 0, std::nullopt},
        {"strength 2,000,000,000", [](Counter& c) { c.SetStrength(2000000000); }, 0, std::nullopt},
        {"strength one above the team's men", [](Counter& c) { c.SetStrength(c.GetItem()->Strength() + 1); }, 0, std::nullopt},
        {"condition -100", [](Counter& c) { c.SetCondition(-100); }, 0, std::nullopt},
        {"condition 101", [](Counter& c) { c.SetCondition(101); }, 0, std::nullopt},
        {"a status bit nobody defines", [](Counter& c) { c.SetStatus(0x80000000u); }, 0, std::nullopt},
        {"a second status bit nobody defines", [](Counter& c) { c.SetStatus2(0x2); }, 0, std::nullopt},
        {"every hex flag bit", [](Counter&) {}, 0xFFFFFFFFu, std::nullopt},
        {"99,999 objective points on a plain hex", [](Counter&) {}, 0, 99999},
    };
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.what);
        const bool valid = std::string(field.what) == "valid";
        // A copy, so each field starts from the unit's true values and never from those of the
        // entry before.
        Counter changed = unit;
        field.counter(changed);
        std::vector<Counter> changedStack = rest;
        // Put back at the front, where the unit stood, so that the order of the stack does not
        // differ as well.
        changedStack.insert(changedStack.begin(), changed);
        // The hex's own contents with the field, and a move of the counter to
        // the plain neighbour with the field there.
        const std::string here = ContentsText(engine, hex, changedStack, hexFlags | field.flags, hexPoints);
        const std::string left = ContentsText(engine, hex, rest, hexFlags, hexPoints);
        const std::string there = ContentsText(engine, empty, {changed}, emptyFlags | field.flags,
                                               field.points.value_or(emptyPoints));
        std::ostringstream casualty;
        changed.Write(casualty);
        // Each row with the kinds of field it carries: c counter, f flags, p points.
        const std::vector<std::pair<ReceiverRow, std::string>> rows = {
            {{"g", "g " + e + " " + ContentsText(engine, empty, {}, emptyFlags | field.flags,
                                                  field.points.value_or(emptyPoints)), 0}, "fp"},
            {{"g of the unit's hex", "g " + h + " " + here, 0}, "cf"},
            {{"h", "h " + h + " " + here, 0}, "cf"},
            {{"o", "o " + h + " " + here, 500}, "cf"},
            {{"x", "x " + h + " " + left + "\n" + e + " " + there, 500}, "cfp"},
            {{"b", "b " + e + " " + std::to_string(field.points.value_or(emptyPoints)) + " -1", 0}, "p"},
            {{"G", "G " + casualty.str(), 0}, "c"},
        };
        // Decides which rows must refuse. With every flag bit set the kind is 'f': "g" carries
        // "fp" and must be refused, "b" carries only "p" and must still be applied. The valid
        // entry also comes out as 'c', which is why refused tests for it first.
        const char kind = field.points ? 'p' : field.flags ? 'f' : 'c';
        for (const auto& [row, kinds] : rows)
        {
            SCOPED_TRACE(row.what);
            const bool refused = !valid && kinds.find(kind) != std::string::npos;
            const std::string before = Battle(engine);
            // The error log only grows, so its length before the message marks where the lines of
            // this message begin.
            const std::string errorsBefore = ErrorLog();
            const int outcome = window->Outcome(row.text);
            const std::string errors = ErrorLog().substr(errorsBefore.size());
            if (refused)
            {
                EXPECT_EQ(outcome, -1);
                EXPECT_EQ(Battle(engine), before) << "a refused message changes nothing";
                // One line: a negative value already fails the counter's own
                // reader ("could not be applied"), the others the check of
                // what the battle holds ("was dropped").
                EXPECT_EQ(Occurrences(errors, "message was dropped") + Occurrences(errors, "could not be applied"), 1u)
                    << errors;
            }
            else
            {
                EXPECT_EQ(outcome, row.outcome) << errors;
                // The honest message put the battle as it was (the move goes back).
                if (row.what[0] == 'x')
                {
                    EXPECT_EQ(window->Outcome("x " + e + " " + ContentsText(engine, empty, {}, emptyFlags, emptyPoints) +
                                              "\n" + h + " " + ContentsText(engine, hex, stack, hexFlags, hexPoints)),
                              500);
                }
            }
        }
    }

    // A unit in two places at once: beside its own hex, or twice in one move.
    const std::vector<ReceiverRow> placements = {
        {"g puts the unit beside its hex", "g " + e + " " + ContentsText(engine, empty, {unit}, emptyFlags, emptyPoints),
         -1},
        {"o puts the unit beside its hex", "o " + e + " " + ContentsText(engine, empty, {unit}, emptyFlags, emptyPoints),
         -1},
        {"x keeps the unit in both hexes",
         "x " + h + " " + ContentsText(engine, hex, stack, hexFlags, hexPoints) + "\n" + e + " " +
             ContentsText(engine, empty, {unit}, emptyFlags, emptyPoints),
         -1},
        {"x names one hex twice", "x " + h + " " + ContentsText(engine, hex, stack, hexFlags, hexPoints) + "\n" + h +
                                      " " + ContentsText(engine, hex, stack, hexFlags, hexPoints),
         500},
    };
    // The battle must be unchanged in every row, the accepted one included: naming one hex twice
    // with its present contents writes back what is there.
    for (const ReceiverRow& row : placements)
    {
        SCOPED_TRACE(row.what);
        const std::string before = Battle(engine);
        EXPECT_EQ(window->Outcome(row.text), row.outcome);
        EXPECT_EQ(Battle(engine), before);
    }

    // A counter of an item the battle does not have, in a hex and as a casualty.
    {
        // Replaces the word starting at the given position, up to the next blank, with an id that
        // no item has. "12 5 0" at 0 becomes "99999 5 0". The id is the first word of a counter's
        // text and the second word of a hex's contents, hence the two positions used below.
        const auto unknown = [](std::string text, std::size_t at)
        {
            const std::size_t end = text.find(' ', at);
            return text.replace(at, end - at, "99999");
        };
        std::ostringstream casualty;
        unit.Write(casualty);
        const std::string contents = ContentsText(engine, hex, stack, hexFlags, hexPoints);
        for (const std::string& text : {"G " + unknown(casualty.str(), 0),
                                        "g " + h + " " + unknown(contents, contents.find(' ') + 1)})
        {
            SCOPED_TRACE("an item id the battle does not have: " + text.substr(0, 1));
            const std::string before = Battle(engine);
            const std::string errorsBefore = ErrorLog();
            EXPECT_EQ(window->Outcome(text), -1);
            EXPECT_EQ(Battle(engine), before);
            // An unknown item stops the reading itself, so the line logged is "could not be
            // applied" and not "was dropped", which belongs to values that were read and then
            // checked.
            EXPECT_EQ(Occurrences(ErrorLog().substr(errorsBefore.size()), "could not be applied"), 1u);
        }
    }

    // Points an objective cannot come to: each kind of objective the battle
    // holds, with its own points (valid) and with others.
    std::map<int, HexPos> objectives;
    // emplace does not overwrite, so the map keeps the first hex found for each type and every
    // type on the map is tried once.
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            if (engine.ObjectiveAt(x, y).type != Objective::None)
                objectives.emplace(engine.ObjectiveAt(x, y).type, HexPos(x, y));
    ASSERT_TRUE(objectives.count(Objective::Held)) << "the demo holds a plain objective";
    for (const auto& [type, at] : objectives)
    {
        // A copy and not a reference, since accepted messages change the engine's objective and it
        // has to be restored from here.
        const Objective objective = engine.ObjectiveAt(at.x, at.y);
        const int p = objective.points;
        const std::string a = std::to_string(at.x) + " " + std::to_string(at.y);
        const std::vector<Counter> there = StackOf(engine, at);
        const std::uint32_t flags = engine.HexFlags(at.x, at.y);
        // Each pair is a number of points and whether it must be accepted. For most types only the
        // present value passes: at 10 points, 10 is taken while 11, 99999 and 0 are refused.
        std::vector<std::pair<int, bool>> values = {{p, true}, {p + 1, false}, {99999, false}, {p - 10, false}};
        // A captured objective has its points negated, so 17 may also arrive as -17. With 0 points
        // the negated value would be the same number again, so it is added only from 1 up.
        if (type == Objective::Capture && p >= 1)
            values.push_back({-p, true});
        // These points may rise in steps of ten but not fall: from 20, a message with 30 is
        // accepted, while 25 and 10 are refused.
        if (type == Objective::Collateral)
            values = {{p, true}, {p + 10, true}, {p + 5, false}, {p - 10, false}};
        // Here a rise need not be a multiple of ten, as p + 7 shows, but a value below the present
        // one is refused.
        if (type == Objective::Exit)
            values = {{p, true}, {p + 7, true}, {p - 1, false}};
        for (const auto& [points, valid] : values)
        {
            SCOPED_TRACE("objective of type " + std::to_string(type) + " at " + std::to_string(p) + " given " +
                         std::to_string(points));
            // Points reach the battle by two ways, alone in "b" and as part of the contents in
            // "g", and both have to apply the same limits.
            const std::vector<std::string> texts = {
                "b " + a + " " + std::to_string(points) + " " + std::to_string(objective.owner),
                "g " + a + " " + ContentsText(engine, at, there, flags, points),
            };
            for (const std::string& text : texts)
            {
                const std::string before = Battle(engine);
                const std::string errorsBefore = ErrorLog();
                const int outcome = window->Outcome(text);
                if (valid)
                {
                    EXPECT_EQ(outcome, 0) << text;
                    EXPECT_EQ(engine.ObjectiveAt(at.x, at.y).points, points);
                    // The limits depend on the points now held, so the objective is restored
                    // before the next value. Otherwise an accepted p + 10 would become the base
                    // for the values after it.
                    engine.ObjectiveAt(at.x, at.y) = objective;
                }
                else
                {
                    EXPECT_EQ(outcome, -1) << text;
                    EXPECT_EQ(Battle(engine), before);
                    const std::string errors = ErrorLog().substr(errorsBefore.size());
                    EXPECT_EQ(Occurrences(errors, "message was dropped: objective points"), 1u) << errors;
                }
            }
        }
    }

    // In network play, a hex of a player who does not command the side
    // (a charge's) cannot stand a unit in a second hex; the Commander's
    // phase-start hexes move units from hex to hex in any order.
    window->m_mode = ModemMenu::Host;
    // Equal ids make this window the host. Player 1 is added to the roster first and so commands
    // the side; player 2 is its second.
    window->hostId = 1;
    window->localId = 1;
    window->AddRosterPlayer(engine.Side(), 1, "Host");
    window->AddRosterPlayer(engine.Side(), 2, "Second");
    // Last() is player 2, who is given the organisation the unit belongs to. The refusal expected
    // below is then the one about two hexes and not one about commanding the unit.
    window->m_rosters[static_cast<std::size_t>(engine.Side())].Last()->value.organisations.Append(
        unit.GetItem()->Parent());
    const std::string beside = "h " + e + " " + ContentsText(engine, empty, {unit}, emptyFlags, emptyPoints);
    const std::string before = Battle(engine);
    // The message goes through ReceiveSessionMessage, which knows the sender, and not through
    // Outcome, so the count is reset by hand.
    window->readErrors = 0;
    window->incoming.push_back({beside, 2});
    window->ReceiveSessionMessage();
    EXPECT_EQ(window->readErrors, 1);
    EXPECT_EQ(Battle(engine), before);
    EXPECT_NE(ErrorLog().find("a 'h' message from player 2 was dropped: a unit stands in two hexes"),
              std::string::npos);
    window->readErrors = 0;
    // The same text from the Commander is applied, so it is the sender and not the contents that
    // decides.
    window->incoming.push_back({beside, 1});
    window->ReceiveSessionMessage();
    EXPECT_EQ(window->readErrors, 0);
    EXPECT_EQ(engine.StackAt(empty.x, empty.y).Count(), 1);
}

TEST_F(RemoteMessageTest, ListEntriesAreAddressedFromOneWithZeroTheLast)
{
    auto window = Make();
    Control& engine = window->Engine();
    const HexPos hex = UnitHex(engine, engine.Side());
    UnitItem* unit = engine.StackAt(hex.x, hex.y).First()->value.GetItem();
    // Three entries in each list, told apart by their turn, chance and entry hex.
    engine.Releases().Clear();
    engine.Withdrawals().Clear();
    engine.Reinforcements().Clear();
    engine.ArrivedList(-1).Clear();
    // Each entry carries its own starting position as its value, so the lists left after a removal
    // show directly which entry went.
    for (int i = 1; i <= 3; ++i)
    {
        Release release;
        release.chance = i;
        engine.Releases().Append(release);
        Withdrawal withdrawal;
        withdrawal.turn = i;
        engine.Withdrawals().Append(withdrawal);
        Reinforcement reinforcement;
        // All three groups hold the same unit; only the entry hex tells them apart, which is
        // enough because just the lists are compared.
        reinforcement.counters.Append(Counter(unit));
        reinforcement.entry = HexPos(i, i);
        engine.Reinforcements().Append(reinforcement);
    }
    auto chances = [&]
    {
        std::vector<int> v;
        for (auto* n = engine.Releases().First(); n; n = n->next)
            v.push_back(n->value.chance);
        return v;
    };
    auto turns = [&]
    {
        std::vector<int> v;
        for (auto* n = engine.Withdrawals().First(); n; n = n->next)
            v.push_back(n->value.turn);
        return v;
    };
    // "w" works on the releases: 0 takes the last of {1, 2, 3}, then 1 takes the first of {1, 2},
    // leaving {2}. Position 5 names nothing and is ignored.
    EXPECT_EQ(window->Outcome("w 0"), 0);
    EXPECT_EQ(chances(), (std::vector<int>{1, 2})) << "0 is the last";
    EXPECT_EQ(window->Outcome("w 1"), 0);
    EXPECT_EQ(chances(), (std::vector<int>{2}));
    EXPECT_EQ(window->Outcome("w 5"), 0) << "a missing entry changes nothing";
    EXPECT_EQ(chances(), (std::vector<int>{2}));
    // "K" works on the withdrawals, a list of its own that is still complete: position 2 takes the
    // middle entry and leaves {1, 3}.
    EXPECT_EQ(window->Outcome("K 2"), 0);
    EXPECT_EQ(turns(), (std::vector<int>{1, 3}));
    EXPECT_EQ(window->Outcome("K -1"), -1) << "a negative position would be the first";
    EXPECT_EQ(turns(), (std::vector<int>{1, 3}));

    // Arrivals at the entry hex sent and without one; the arrived groups go
    // to the side to move, and "r" removes them from there.
    const int side = engine.Side();
    // Position 0 takes the third group, and its entry (3, 3) is replaced by the hex in the
    // message, as the check on the arrived list shows.
    EXPECT_EQ(window->Outcome("i 0 " + std::to_string(hex.x) + " " + std::to_string(hex.y)), 0);
    EXPECT_EQ(engine.Reinforcements().Count(), 2);
    // The first group goes next, so the one left is that with entry (2, 2).
    EXPECT_EQ(window->Outcome("i 1 -1 -1"), 0);
    EXPECT_EQ(engine.Reinforcements().Count(), 1);
    EXPECT_EQ(engine.Reinforcements().First()->value.entry, HexPos(2, 2));
    // This differs from "w" and "K", which pass over a missing entry. The receiver has no group to
    // bring in, so the message counts as an error.
    EXPECT_EQ(window->Outcome("i 4 -1 -1"), -1) << "a missing reinforcement is an error";
    ASSERT_EQ(engine.ArrivedList(side).Count(), 2);
    EXPECT_EQ(engine.ArrivedList(side).First()->value.entry, HexPos(hex.x, hex.y));
    // The group that arrived last, the one without an entry hex, is removed; the one at the sent
    // hex stays.
    EXPECT_EQ(window->Outcome("r 0"), 0);
    EXPECT_EQ(engine.ArrivedList(side).Count(), 1);
    EXPECT_EQ(engine.ArrivedList(side).First()->value.entry, HexPos(hex.x, hex.y));
}

TEST_F(RemoteMessageTest, SessionLettersReachTheLayer)
{
    auto window = Make();
    window->m_mode = ModemMenu::Caller;
    window->m_sameSide = true;
    // Scripted before the message is dispatched, because the box opens during the dispatch and
    // needs its answer waiting.
    prompts->expectMessageBox("Timer has been set to 3 minutes", IDOK, "Timer Message");
    EXPECT_EQ(window->Outcome("A 3"), 0);
    EXPECT_EQ(window->m_timerMinutes, 3);
    prompts->expectMessageBox("Timer has been canceled", IDOK, "Timer Message");
    EXPECT_EQ(window->Outcome("A 0"), 0);
    EXPECT_EQ(window->m_timerMinutes, 0);

    // The key is everything after the letter and one blank, so a blank inside it is kept.
    EXPECT_EQ(window->Outcome("k Amber Key"), 0);
    EXPECT_EQ(window->m_sessionKey, String("Amber Key"));
    EXPECT_EQ(window->keysReceived, 1);
    // A key no key dialog gives is refused, and so is an empty one in place
    // of a key: the next network battle would be written in the clear. The
    // layer is not told of either.
    for (const char* refused : {"k ", "k Amber\x01Key", "k Amber\nKey"})
    {
        // A refused key is not a read error: the outcome is still 0, so only the unchanged key and
        // count show that it was turned away.
        EXPECT_EQ(window->Outcome(refused), 0) << refused;
        EXPECT_EQ(window->m_sessionKey, String("Amber Key")) << refused;
        EXPECT_EQ(window->keysReceived, 1) << refused;
    }

    EXPECT_EQ(window->Outcome("p"), 0);
    // Comparing with a list of one element also checks that the phase ended exactly once.
    EXPECT_EQ(window->phases, std::vector<bool>{false}) << "a received end of phase is not forced";

    const int side = window->m_localSide;
    EXPECT_EQ(window->Outcome("q"), 0);
    EXPECT_EQ(window->m_localSide, 1 - side);

    window->localId = 7;
    EXPECT_EQ(window->Outcome("d 0 7 Me"), 0);
    EXPECT_EQ(window->m_localSide, 0) << "a player added with the local id sets the local side";

    // Chat: side-only lines only where the same-side flag matches.
    EXPECT_EQ(window->Outcome("c 0 0 Hello all"), 0);
    EXPECT_EQ(window->Outcome("c 1 0 Not for us"), 0);
    EXPECT_EQ(window->Outcome("c 1 1 For our side"), 0);
    EXPECT_EQ(window->Outcome("c 0 0 "), 0);
    EXPECT_EQ(window->chat, (std::vector<std::string>{"Hello all", "For our side"}));
    window->m_mode = ModemMenu::Normal;
    EXPECT_EQ(window->Outcome("c 0 0 Ignored"), 0);
    EXPECT_EQ(window->chat.size(), 2u);
}

TEST_F(RemoteMessageTest, ASwitchedPlayerIsToldAndTheLocalPlayerChangesSideAndFog)
{
    auto window = Make();
    Control& engine = window->Engine();
    window->m_mode = ModemMenu::Caller;
    window->localId = 4;
    window->m_localSide = 0;
    window->m_sameSide = true;
    // Fog starts on side 1, the side the player will move to, so the two checks at the end can see
    // it change places.
    engine.SetAIFog(1, true);
    prompts->expectMessageBox("Player 'Brell' has changed sides", IDOK, "Multi-Player Message");
    // Id 9 is not the local id, so this only brings the notice; the local side must stay 0.
    EXPECT_EQ(window->Outcome("u 1 9 Brell"), 0);
    EXPECT_EQ(window->m_localSide, 0);
    prompts->expectMessageBox("You have been switched to the other side", IDOK, "Multi-Player Message");
    EXPECT_EQ(window->Outcome("u 1 4 Me"), 0);
    EXPECT_EQ(window->m_localSide, 1);
    EXPECT_FALSE(window->m_sameSide);
    EXPECT_FALSE(engine.IsAIFog(1)) << "the new side's view is open";
    EXPECT_TRUE(engine.IsAIFog(0)) << "its fog moved to the side left";
    // Both boxes have to have been shown: a notice that never appeared would leave its answer
    // unused.
    EXPECT_EQ(prompts->unanswered(), 0);
}

TEST_F(RemoteMessageTest, AFullStateReplacesTheBattleAndSetsTheSide)
{
    auto source = Make();
    Control& engine = source->Engine();
    const HexPos from = UnitHex(engine, engine.Side());
    const HexPos to = EmptyNeighbour(engine, from);
    std::vector<int> positions = {1};
    // Makes the source differ from the scenario that the receiving window loads. Without a move, a
    // receiver that ignored the state would pass as well.
    engine.MoveCounters(from, to, positions, true);
    Capture(*source);
    source->m_sameSide = true; // a host plays its own side
    source->m_localSide = 0;
    source->SendFullState();
    ASSERT_EQ(source->sent.size(), 1u);

    auto window = Make();
    window->m_sameSide = false;
    window->m_localSide = 0;
    EXPECT_EQ(window->Outcome(source->sent[0].text), 0);
    EXPECT_EQ(window->m_localSide, 1) << "without the same-side flag the receiver takes the other side";
    EXPECT_EQ(window->Engine().StackAt(to.x, to.y).Count(), engine.StackAt(to.x, to.y).Count());
    EXPECT_FALSE(window->Engine().IsAIFog(1));

    // A battle that cannot be read leaves the battle and the side alone.
    const std::string before = Battle(window->Engine());
    std::string broken = source->sent[0].text;
    // A third of the text still holds the whole first line with the side, so what fails is the
    // battle. This checks that the side is not taken over before the battle has been read.
    broken.resize(broken.size() / 3);
    EXPECT_EQ(window->Outcome(broken), -1);
    EXPECT_EQ(Battle(window->Engine()), before);
    EXPECT_EQ(window->m_localSide, 1);
}

// --- Recording on one window, applying on another ----------------------------------------------

TEST_F(RemoteMessageTest, ARecordingAppliedOnAFreshWindowGivesTheSameBattle)
{
    auto actor = Make();
    Control& engine = actor->Engine();
    actor->m_mode = ModemMenu::Record;
    actor->m_actionLog.open(LogPath(), std::ios::binary);
    // The enemy's hex holds an objective to capture from the start.
    const HexPos enemy = UnitHex(engine, 1 - engine.Side());
    ASSERT_GE(enemy.x, 0);
    // Set up before the full state is sent, so the replaying window receives the objective with
    // it. The later -17 is acceptable there only as the negated value of the 17 already held.
    engine.ObjectiveAt(enemy.x, enemy.y).type = Objective::Capture;
    engine.ObjectiveAt(enemy.x, enemy.y).points = 17;
    actor->SendFullState();

    // A move of the first unit of the side to move into an empty neighbour.
    const HexPos from = UnitHex(engine, engine.Side());
    const HexPos to = EmptyNeighbour(engine, from);
    ASSERT_GE(to.x, 0);
    std::vector<int> positions = {1};
    // From here each change is made on the engine first and sent afterwards, because the hooks
    // describe the battle as it stands. Exchanging the two would record the old contents.
    engine.MoveCounters(from, to, positions, true);
    actor->SendTwoHexes(from.x, from.y, to.x, to.y);
    actor->SendMovementSound(to.x, to.y, positions.data(), 1, 0, 0);
    // A turn in place.
    engine.RotateCountersClockwise(to.x, to.y, positions);
    actor->SendHexCommand(to.x, to.y);
    // A casualty of an enemy unit and its fire result.
    engine.EliminateCounter(enemy.x, enemy.y, engine.StackAt(enemy.x, enemy.y).First());
    actor->SendFireResult(to.x, to.y, enemy.x, enemy.y, 1, "Eliminated");
    // The objective taken: its points turn negative.
    engine.ObjectiveAt(enemy.x, enemy.y).points = -17;
    actor->SendHexRecord(enemy.x, enemy.y);
    actor->m_actionLog.close();

    auto replayer = Make();
    // With the flag set the replaying window takes the side in the full state as its own and not
    // the opposite one.
    replayer->m_sameSide = true;
    const std::vector<std::string> records = Records(ReadAll(LogPath()));
    // Six hooks were called and each writes at least one record; a fire result may need several,
    // so only the lower bound is fixed.
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[0][0], 's');
    for (const std::string& record : records)
    {
        SCOPED_TRACE(record.substr(0, 20));
        // Rules out a refusal (-1) as well as a message that never let the replay go on (-2).
        EXPECT_GE(replayer->Outcome(record), 0);
    }
    EXPECT_EQ(replayer->Engine().ObjectiveAt(enemy.x, enemy.y).points, -17);
    EXPECT_EQ(replayer->Engine().Eliminated().Count(), engine.Eliminated().Count());
    // The stacks, objectives, state values and casualties agree; the spotted
    // values each machine works out for itself.
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            // ASSERT stops at the first hex that differs, whose coordinates are printed, instead
            // of reporting every hex that follows from it.
            ASSERT_EQ(StackText(replayer->Engine(), x, y), StackText(engine, x, y)) << x << "," << y;
            ASSERT_EQ(replayer->Engine().ObjectiveAt(x, y).points, engine.ObjectiveAt(x, y).points);
        }
    std::ostringstream a, b;
    engine.WriteStateValues(a);
    replayer->Engine().WriteStateValues(b);
    EXPECT_EQ(b.str(), a.str());
}

// --- Sender roles ------------------------------------------------------------------------------

struct RoleRow
{
    const char* what;
    std::string text;
    // The player id the session gives for the message, not anything the text claims about itself.
    std::uint32_t sender;
    bool allowed;
};

TEST_F(RemoteMessageTest, SenderRolesAreCheckedInNetworkPlay)
{
    auto window = Make();
    Control& engine = window->Engine();
    const int moving = engine.Side();
    const int other = 1 - moving;
    // Host 1 commands the side to move with player 2 beside it; 3 commands the other side, 4 is its second.
    window->m_mode = ModemMenu::Caller;
    window->hostId = 1;
    window->localId = 4;
    window->AddRosterPlayer(moving, 1, "Host");
    window->AddRosterPlayer(moving, 2, "Second");
    window->AddRosterPlayer(other, 3, "Other");
    window->AddRosterPlayer(other, 4, "Me");
    const HexPos hex = UnitHex(engine, moving);
    const std::string h = std::to_string(hex.x) + " " + std::to_string(hex.y);
    const std::string so = std::to_string(other);

    // The rows follow a few rules. Assignments and side changes come from the host, or for "t"
    // from the side's own Commander. "k" comes only from the Commander of the side the host does
    // not play, not from the host. "j" must name its sender. Battle messages need a player of the
    // side to move, and "p" its Commander. Chat is open to all players.
    const std::vector<RoleRow> rows = {
        {"d from the host", "d 0 9 New", 1, true},
        {"d from a caller", "d 0 9 New", 2, false},
        {"A from a caller", "A 5", 3, false},
        {"q from a caller", "q", 2, false},
        {"y from a caller", "y 1 0", 3, false},
        {"u from a caller", "u 0 3 Other", 3, false},
        {"e on a caller", "e 2 0 Second", 2, false},
        {"t from the other side's Commander", "t " + so + " 4 0", 3, true},
        {"t from a second player", "t " + so + " 3 0", 4, false},
        {"k from the host", "k key", 1, false},
        {"k from the Commander of the side the host does not play", "k key", 3, true},
        {"k from a second player of that side", "k key", 4, false},
        {"k from a player of the host's side", "k key", 2, false},
        {"j naming another", "j 2", 3, false},
        {"j naming the sender", "j 3", 3, true},
        {"p from the moving side's second player", "p", 2, false},
        {"p from the other side's Commander", "p", 3, false},
        {"p from the moving side's Commander", "p", 1, true},
        {"r from the other side", "r 0", 3, false},
        {"g from a player of the other side", "g " + h + " 0 0 0 -1 0 0 0", 3, false},
        {"D from a player of the side to move", "D " + h, 2, true},
        {"s from the other side", "s 0\nx", 3, false},
        {"c from anyone", "c 0 0 hi", 3, true},
        {"a letter from an unknown player", "D " + h, 77, false},
    };
    for (const RoleRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Only the question is asked and nothing is dispatched, so the rows cannot affect each
        // other and even the incomplete "s 0\nx" can be used.
        EXPECT_EQ(window->IsSenderAllowed(String(row.text.c_str()), row.sender), row.allowed);
    }

    // A refused message is logged and never applied; the log keeps no payload.
    prompts.reset();
    // The old prompts are destroyed before the new ones are made; a plain assignment would build
    // the new object while the old one still existed. The new script expects nothing.
    prompts = std::make_unique<platform::ScriptedPrompts>([](const std::string& m) { ADD_FAILURE() << m; });
    const std::string before = Battle(engine);
    // Two messages the rows above refuse, now sent through the whole receiving path: a hex from
    // the side not moving, and a key from the host.
    window->incoming.push_back({"g " + h + " 0 0 0 -1 0 0 0", 3});
    window->incoming.push_back({"k secret-key", 1});
    window->ReceiveSessionMessage();
    EXPECT_EQ(Battle(engine), before);
    EXPECT_EQ(window->incoming.size(), 1u) << "one message per notice";
    window->ReceiveSessionMessage();
    EXPECT_EQ(window->m_sessionKey, String(""));
    // The queue is empty by now, so this call has to return without doing anything.
    window->ReceiveSessionMessage();
    const std::string errors = ErrorLog();
    EXPECT_NE(errors.find("a 'g' message from player 3 was dropped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("a 'k' message from player 1 was dropped"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("secret-key"), std::string::npos);

    // In the log modes nothing is checked: the replay is the recorder's own.
    window->m_mode = ModemMenu::Pbem;
    EXPECT_TRUE(window->IsSenderAllowed("g 1 1", 3));
}

// --- Over a real session on loopback -------------------------------------------------------------

// The play-mode layer on a session of its own; the test takes each arrived
// text as window message 0x400 does.
class SessionWindow : public ModemMenu
{
public:
    using ModemMenu::m_localSide;
    using ModemMenu::m_mode;
    using ModemMenu::m_rosters;
    using ModemMenu::m_sameSide;

    // Opens the session in the order it needs, stopping at the first step that fails. A hostPort
    // of 0 makes this window the host; any other value makes it a caller that looks for a host at
    // that port on the local machine. The frame must exist already, because the session is given
    // its handle.
    bool Open(const char* name, unsigned hostPort)
    {
        m_session = std::make_unique<DirectPlaySession>(handle());
        if (!m_session->Initialize() || !m_session->CreateDeviceAddress() || !m_session->SetPlayerName(name))
            return false;
        if (hostPort == 0)
        {
            // Mode and same-side flag are set before the session starts hosting, so a caller who
            // joins at once meets a window already in its role.
            m_mode = Host;
            m_sameSide = true;
            return m_session->Host("Torvale");
        }
        m_mode = Caller;
        // Connect is tried only when the search for the host succeeded.
        return m_session->EnumHosts(("127.0.0.1:" + std::to_string(hostPort)).c_str()) && m_session->Connect();
    }
    // Valid between Open and Close only; outside that span there is no session to refer to.
    DirectPlaySession& Session() { return *m_session; }
    void AddRosterPlayer(int side, std::uint32_t id)
    {
        Player player;
        player.id = id;
        m_rosters[static_cast<std::size_t>(side)].Append(player);
    }
    // Takes and applies arrived texts until the condition holds (bounded).
    bool ReceiveUntil(const std::function<bool()>& condition)
    {
        // The steady clock is not moved by changes of the system time, so the limit of 15 seconds
        // holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The condition is tested before anything is received, so a state already reached returns
        // at once. Each round then handles the waiting events, takes one message and sleeps a
        // millisecond to leave time to the session.
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::processEvents();
            ReceiveSessionMessage();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Close()
    {
        if (m_session)
            m_session->Close();
        // The mode goes back to Normal together with the session, so later hooks do not try to
        // send through one that is gone.
        m_session.reset();
        m_mode = Normal;
    }
};

TEST_F(RemoteMessageTest, AMoveCrossesARealSessionAndAForgedOneIsDropped)
{
    // No fixed port is set; the caller is told the real one through ListenPort after the host has
    // opened.
    platform::Profile::writeInt("Network", "port", 0);
    auto host = std::make_unique<SessionWindow>();
    auto caller = std::make_unique<SessionWindow>();
    // Both windows start from the same scenario, so the same coordinates name the same stacks on
    // both sides of the connection.
    for (SessionWindow* w : {host.get(), caller.get()})
    {
        ASSERT_TRUE(w->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        const auto path = GameFiles::Game().Resolve("demo.scn");
        std::ifstream in(*path, std::ios::binary);
        const std::uint32_t rules = w->Engine().RuleFlags();
        ASSERT_TRUE(
            ReadIntoFreshEngine(w->Engine(), [&](Control& fresh) { return fresh.StartScenario(in, rules); }));
    }
    // The host has to be open first, as the caller needs its port.
    ASSERT_TRUE(host->Open("Host", 0));
    ASSERT_TRUE(caller->Open("Caller", host->Session().ListenPort()));
    Control& engine = host->Engine();
    const int moving = engine.Side();
    // The host commands the side to move, the caller plays the other side.
    for (SessionWindow* w : {host.get(), caller.get()})
    {
        // The ids exist only once both sessions are open. Both windows get the same rosters, since
        // each checks senders against its own.
        w->AddRosterPlayer(moving, host->Session().LocalId());
        w->AddRosterPlayer(1 - moving, caller->Session().LocalId());
    }
    // The host greets the caller with the battle and the rosters: alone on
    // its side, the caller is told it commands it, is asked for the session
    // key (and declines), and learns its assignments.
    prompts->expectMessageBox("You are the Commander for your side", IDOK, "Multi-Player Message");
    // Scripted before the first receive, because the greeting opens these prompts while the caller
    // takes its messages.
    prompts->expectDialog("KeyDialog", platform::DialogScript().cancel());
    prompts->expectMessageBox("Your org assignments have been changed", IDOK, "Multi-Player Message");
    const HexPos from = UnitHex(engine, moving);
    const HexPos to = EmptyNeighbour(engine, from);
    ASSERT_GE(to.x, 0);
    std::vector<int> positions = {1};
    engine.MoveCounters(from, to, positions, true);
    host->SendTwoHexes(from.x, from.y, to.x, to.y);
    // Waits for the result and not for a number of messages, as the greeting and the move arrive
    // among each other.
    ASSERT_TRUE(caller->ReceiveUntil([&] { return StackText(caller->Engine(), to.x, to.y) == StackText(engine, to.x, to.y); }));
    // The move may be there before the last greeting prompt, so the remaining ones are waited for
    // separately.
    ASSERT_TRUE(caller->ReceiveUntil([&] { return prompts->unanswered() == 0; }));
    EXPECT_EQ(StackText(caller->Engine(), to.x, to.y), StackText(engine, to.x, to.y));
    EXPECT_EQ(StackText(caller->Engine(), from.x, from.y), StackText(engine, from.x, from.y));

    // The caller is not of the side to move: its hex message is refused by the host.
    const std::string before = StackText(engine, from.x, from.y);
    // The caller empties its own copy of the hex, so the message it sends differs from what the
    // host holds; if it were applied, the host's stack would vanish and the comparison below would
    // fail.
    caller->Engine().StackAt(from.x, from.y).Clear();
    caller->SendHexContents(from.x, from.y);
    // That nothing happens cannot be waited for, so the line in the error log serves as the sign
    // that the message arrived and was turned away.
    ASSERT_TRUE(host->ReceiveUntil([&] { return ErrorLog().find("a 'g' message from player") != std::string::npos; }));
    EXPECT_EQ(StackText(engine, from.x, from.y), before);
    caller->Close();
    host->Close();
}

} // namespace
