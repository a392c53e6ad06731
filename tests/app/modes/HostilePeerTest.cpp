// A hostile peer in a network game: programs written by hand on plain
// sockets that speak the session's frames to a host window and beside a
// caller window, on loopback. They join as players of either side and then
// send what their role does not allow, claim to be other players, send
// messages that cannot be applied and frames that cannot be read. None of
// it may change the battle, the rosters or the session of the two windows,
// and each is logged.

#include "HexContentsText.h"
#include "LoopbackConnect.h"
#include "ModemMenuNetworkFixture.h"

#include "KeyDialog.h"

#include "Control.h"
#include "UnitItem.h"

#include "net/PeerFrame.h"
#include "net/PeerLimits.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// A player written by hand: it greets the host, learns its id from the
// welcome, and then sends whatever frames the test gives it. It reads what
// the host sends it only so that the host's writes never back up.
class RawPeer
{
public:
    RawPeer(unsigned port, const std::string& name)
    {
        m_fd = ConnectToLoopback(port);
        if (m_fd < 0)
            return;
        platform::PeerHello hello;
        hello.application = DirectPlaySession::ApplicationGuid();
        hello.name = name;
        m_connected = Send(platform::encodePeerFrame(hello));
    }
    ~RawPeer() { Close(); }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Send(const std::vector<std::uint8_t>& bytes)
    {
        return m_fd >= 0 &&
               ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Sends the frame that many times in one go, as a flood does; false once the host closed the link.
    bool Flood(const std::vector<std::uint8_t>& frame, std::size_t times)
    {
        std::vector<std::uint8_t> all;
        all.reserve(frame.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            all.insert(all.end(), frame.begin(), frame.end());
        return Send(all);
    }
    // A text as a data frame that says it comes from `from` (the host knows better).
    bool SendText(const std::string& text, std::uint32_t from, std::uint32_t to = 0)
    {
        platform::PeerData data;
        data.from = from;
        data.to = to;
        data.bytes = text;
        return Send(platform::encodePeerFrame(data));
    }
    bool SendText(const std::string& text) { return SendText(text, m_id); }

    // Reads what has arrived; true once the welcome gave the id.
    bool Welcomed()
    {
        std::uint8_t buffer[65536];
        for (;;)
        {
            const ssize_t n = m_fd >= 0 ? ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
            if (n <= 0)
                break;
            m_reader.append(buffer, static_cast<std::size_t>(n));
        }
        platform::PeerRawFrame frame;
        while (m_reader.next(frame) == platform::PeerFrameReader::Status::Frame)
            if (frame.type == static_cast<std::uint8_t>(platform::PeerFrameType::Welcome))
                if (const auto welcome = platform::parsePeerWelcome(frame.payload))
                    m_id = welcome->yourId;
        return m_id != 0;
    }

    bool Connected() const { return m_connected; }
    std::uint32_t Id() const { return m_id; }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::uint32_t m_id = 0;
    platform::PeerFrameReader m_reader;
};

// What a hostile message must leave as it was on one window.
struct WindowState
{
    std::string battle;
    std::string rosters;
    int localSide = 0;
    int mode = 0;
    int timer = 0;
    bool operator==(const WindowState&) const = default;
};

std::string RosterText(const TestModemMenu& w)
{
    std::ostringstream out;
    for (int side = 0; side < 2; ++side)
    {
        out << "side " << side << ':';
        for (const ListNode<Player>* p = w.Roster(side).First(); p; p = p->next)
        {
            out << ' ' << p->value.id << ' ' << p->value.name.c_str() << " [";
            for (const ListNode<const Item*>* o = p->value.organisations.First(); o; o = o->next)
                out << ' ' << (o->value ? o->value->Id() : -1);
            out << " ]";
        }
        out << '\n';
    }
    return out.str();
}

WindowState StateOf(TestModemMenu& w)
{
    std::ostringstream battle;
    w.Engine().WriteBattleFile(battle);
    return WindowState{battle.str(), RosterText(w), w.LocalSide(), w.Mode(), w.TimerMinutes()};
}

// A plain connection that never says a word.
class IdleLink
{
public:
    explicit IdleLink(unsigned port)
    {
        m_fd = ConnectToLoopback(port);
        m_connected = m_fd >= 0;
    }
    ~IdleLink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    IdleLink(const IdleLink&) = delete;
    IdleLink& operator=(const IdleLink&) = delete;
    bool Connected() const { return m_connected; }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// A battle's text up to the "0" that ends its records: what follows is the
// automatic opponent's, which each machine keeps for itself.
std::string SharedRecords(const std::string& battle)
{
    std::istringstream in(battle);
    std::string out, line;
    while (std::getline(in, line) && line != "0")
        out += line + '\n';
    return out;
}

class HostilePeerTest : public ModemMenuNetworkTest
{
protected:
    // The host with the demo battle open before anyone joins (the callers
    // get it), and Bea, who commands the other side than the host's (she
    // declines to choose a key).
    TestModemMenu& HostWithBea()
    {
        Host();
        LoadDemo();
        TestModemMenu& bea = Call("Bea", false);
        recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
        EXPECT_EQ(bea.Mode(), ModemMenu::Caller);
        EXPECT_TRUE(
            WaitUntil([&] { return bea.IsCommanderFlag() && frame->Roster(bea.LocalSide()).Count() == 1; }));
        return bea;
    }

    // The text of a hex's contents as the "g" message carries it.
    static std::string HexContents(const Control& engine, int x, int y)
    {
        std::ostringstream out;
        engine.WriteHexContents(out, x, y);
        return out.str();
    }
};

TEST_F(HostilePeerTest, ForbiddenForgedAndMalformedMessagesChangeNothingAndAreLogged)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    Control& engine = frame->Engine();
    const int moving = engine.Side();
    const int waiting = 1 - moving;
    const std::uint32_t hostId = frame->LocalPlayerId();
    const std::uint32_t beaId = bea.LocalPlayerId();
    const int beaSide = bea.LocalSide();

    // Mallory joins the side that waits, Trudy the side to move, each behind
    // its Commander, as a caller announces itself.
    const unsigned port = frame->Session()->ListenPort();
    RawPeer mallory(port, "Mallory");
    RawPeer trudy(port, "Trudy");
    ASSERT_TRUE(mallory.Connected());
    ASSERT_TRUE(trudy.Connected());
    ASSERT_TRUE(WaitUntil([&] { return mallory.Welcomed() && trudy.Welcomed(); }));
    const std::uint32_t m = mallory.Id();
    const std::uint32_t t = trudy.Id();
    ASSERT_TRUE(mallory.SendText("e " + std::to_string(m) + " " + std::to_string(waiting) + " Mallory", m, hostId));
    ASSERT_TRUE(trudy.SendText("e " + std::to_string(t) + " " + std::to_string(moving) + " Trudy", t, hostId));
    const auto joined = [&](TestModemMenu& w)
    { return w.Roster(waiting).Count() >= 2 && w.Roster(moving).Count() >= 2; };
    ASSERT_TRUE(WaitUntil([&] { return joined(*frame) && joined(bea); }));
    ASSERT_EQ(frame->Roster(waiting).Last()->value.id, m);
    ASSERT_EQ(frame->Roster(moving).Last()->value.id, t);
    ASSERT_EQ(beaSide, waiting);

    WindowState hostBefore = StateOf(*frame);
    WindowState beaBefore = StateOf(bea);
    const std::size_t boxesBefore = recorder->boxes.size();

    // A hex of the side to move.
    HexPos hex(-1, -1);
    for (int x = 0; x < engine.Width() && hex.x < 0; ++x)
        for (int y = 0; y < engine.Height() && hex.x < 0; ++y)
            if (engine.HexNationality(x, y) >= 0 && SideOfNationality(engine.HexNationality(x, y)) == moving)
                hex = HexPos(x, y);
    ASSERT_GE(hex.x, 0);
    const std::string h = std::to_string(hex.x) + " " + std::to_string(hex.y);
    // The contents of an empty hex: applied to the unit's hex they would empty it.
    std::string emptied;
    for (int x = 0; x < engine.Width() && emptied.empty(); ++x)
        for (int y = 0; y < engine.Height() && emptied.empty(); ++y)
            if (engine.StackAt(x, y).IsEmpty())
                emptied = HexContents(engine, x, y);
    ASSERT_FALSE(emptied.empty());
    std::ostringstream battle;
    engine.WriteBattleFile(battle);
    const std::string w = std::to_string(waiting);
    const std::string bId = std::to_string(beaId);

    // Mallory, of the side that waits: the moving side's letters, the host's
    // letters, and texts that claim to be the host's and Bea's.
    const std::vector<std::string> fromMallory = {
        "g " + h + " " + emptied,
        "o " + h + " " + emptied,
        "s " + std::to_string(moving) + "\n" + battle.str(),
        "d " + std::to_string(moving) + " " + bId + " Bea",
        "u " + std::to_string(moving) + " " + bId + " Bea",
        "y 2 " + w,
        "A 1",
        "q",
        "p",
        "j " + bId,
    };
    for (const std::string& text : fromMallory)
        ASSERT_TRUE(mallory.SendText(text));
    ASSERT_TRUE(mallory.SendText("A 2", hostId));
    ASSERT_TRUE(mallory.SendText("t " + w + " " + bId + " 0", beaId));
    ASSERT_TRUE(mallory.SendText("c 0 0 Mallory: done"));

    // Trudy, a player of the side to move who does not command it: the
    // Commander's letters, and messages of her side that cannot be applied.
    const std::vector<std::string> fromTrudy = {
        "p",
        "r 0",
        "i 1 -1 -1",
        "z",
        "g 9999 9999 " + emptied,
        "x " + h + " 3",
        "f 500 1 " + h + " " + h,
        "v not state values",
        "G",
        "b " + h,
    };
    for (const std::string& text : fromTrudy)
        ASSERT_TRUE(trudy.SendText(text));
    // Frames that cannot be read: a type nobody knows, a data frame cut
    // short, a frame with no body, a second greeting, a text for nobody.
    ASSERT_TRUE(trudy.Send(platform::encodePeerFrame(static_cast<platform::PeerFrameType>(99), {1, 2, 3})));
    ASSERT_TRUE(trudy.Send(platform::encodePeerFrame(platform::PeerFrameType::Data, {1, 2})));
    ASSERT_TRUE(trudy.Send({0, 0, 0, 0}));
    platform::PeerHello again;
    again.application = DirectPlaySession::ApplicationGuid();
    again.name = "Trudy again";
    ASSERT_TRUE(trudy.Send(platform::encodePeerFrame(again)));
    ASSERT_TRUE(trudy.SendText("A 3", t, 999));
    ASSERT_TRUE(trudy.SendText("c 0 0 Trudy: done"));

    // Each peer's texts arrive in order: its last chat line says the others are in.
    const auto heard = [](TestModemMenu& w, const char* line)
    { return std::string(w.ChatLog().c_str()).find(line) != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] {
        mallory.Welcomed();
        trudy.Welcomed();
        return heard(*frame, "Mallory: done") && heard(*frame, "Trudy: done") && heard(bea, "Mallory: done") &&
               heard(bea, "Trudy: done");
    }));

    // Last, a frame over the limit: the host closes Mallory's link.
    ASSERT_TRUE(mallory.Send({0x00, 0x00, 0x20, 0x00, 6}));
    ASSERT_TRUE(WaitUntil([&] { return recorder->Count("Player 'Mallory' has left the game") == 2; }));

    EXPECT_EQ(StateOf(*frame).battle, hostBefore.battle);
    EXPECT_EQ(StateOf(bea).battle, beaBefore.battle);
    const WindowState hostAfter = StateOf(*frame);
    const WindowState beaAfter = StateOf(bea);
    // Mallory has gone from the rosters; nothing else changed.
    for (WindowState* before : {&hostBefore, &beaBefore})
    {
        const std::string entry = " " + std::to_string(m) + " Mallory [ ]";
        const std::size_t at = before->rosters.find(entry);
        ASSERT_NE(at, std::string::npos) << before->rosters;
        before->rosters.erase(at, entry.size());
    }
    EXPECT_EQ(hostAfter.rosters, hostBefore.rosters);
    EXPECT_EQ(beaAfter.rosters, beaBefore.rosters);
    EXPECT_EQ(hostAfter, hostBefore);
    EXPECT_EQ(beaAfter, beaBefore);
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_EQ(bea.Mode(), ModemMenu::Caller);
    EXPECT_TRUE(bea.IsCommanderFlag());
    // No box came from what was refused: only the leaving.
    for (std::size_t i = boxesBefore; i < recorder->boxes.size(); ++i)
        EXPECT_EQ(recorder->boxes[i].text, "Player 'Mallory' has left the game");
    EXPECT_TRUE(recorder->unexpected.empty());

    // Every refusal is logged with its letter and its true sender, never its payload.
    const std::string errors = ErrorLog();
    const std::string ms = std::to_string(m);
    const std::string ts = std::to_string(t);
    for (const char letter : {'g', 'o', 's', 'd', 'u', 'y', 'A', 'q', 'p', 'j', 't'})
        EXPECT_NE(errors.find(std::string("a '") + letter + "' message from player " + ms + " was dropped"),
                  std::string::npos)
            << letter << "\n"
            << errors;
    for (const char letter : {'p', 'r', 'i', 'z'})
        EXPECT_NE(errors.find(std::string("a '") + letter + "' message from player " + ts + " was dropped"),
                  std::string::npos)
            << letter;
    for (const char letter : {'g', 'x', 'f', 'v', 'G', 'b'})
        EXPECT_NE(errors.find(std::string("a '") + letter + "' message of "), std::string::npos) << letter;
    EXPECT_EQ(errors.find("not state values"), std::string::npos);
    const std::string program = ProgramLog();
    EXPECT_NE(program.find("unexpected frame from a player (type 99)"), std::string::npos) << program;
    EXPECT_NE(program.find("unreadable data (type 6)"), std::string::npos);
    EXPECT_NE(program.find("empty frame"), std::string::npos);
    EXPECT_NE(program.find("unexpected frame from a player (type 3)"), std::string::npos);
    EXPECT_NE(program.find("data for no other player"), std::string::npos);
    EXPECT_NE(program.find("a frame over"), std::string::npos);
}


// A hex whose top counter is a team of the side, and an empty neighbour of it.
std::pair<HexPos, HexPos> TeamAndEmptyNeighbour(const Control& engine, int side)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            const ListNode<Counter>* n = engine.StackAt(x, y).First();
            if (!n || !n->value.GetItem() || n->value.GetItem()->Kind() != KindTeam ||
                SideOfNationality(n->value.GetItem()->Nationality()) != side)
                continue;
            for (int i = 0; i < 6; ++i)
            {
                int nx = 0, ny = 0;
                if (engine.Neighbour(DirectionFromIndex(i), x, y, nx, ny) && engine.StackAt(nx, ny).IsEmpty() &&
                    engine.ObjectiveAt(nx, ny).type == Objective::None)
                    return {HexPos(x, y), HexPos(nx, ny)};
            }
        }
    return {HexPos(-1, -1), HexPos(-1, -1)};
}

std::string HexText(HexPos hex)
{
    return std::to_string(hex.x) + " " + std::to_string(hex.y);
}

TEST_F(HostilePeerTest, APlayerOfTheSideToMoveChangesOnlyItsOwnSideWithinWhatTheBattleHolds)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    Control& engine = frame->Engine();
    const int moving = engine.Side();
    const int waiting = 1 - moving;
    const std::uint32_t hostId = frame->LocalPlayerId();
    ASSERT_EQ(bea.LocalSide(), waiting);

    // Trudy plays beside the host on the side to move.
    RawPeer trudy(frame->Session()->ListenPort(), "Trudy");
    ASSERT_TRUE(trudy.Connected());
    ASSERT_TRUE(WaitUntil([&] { return trudy.Welcomed(); }));
    const std::uint32_t t = trudy.Id();
    ASSERT_TRUE(trudy.SendText("e " + std::to_string(t) + " " + std::to_string(moving) + " Trudy", t, hostId));
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return frame->Roster(moving).Count() == 2 && bea.Roster(moving).Count() == 2;
    }));

    const auto [beaHex, beaEmpty] = TeamAndEmptyNeighbour(engine, waiting);
    const auto [ownHex, ownEmpty] = TeamAndEmptyNeighbour(engine, moving);
    ASSERT_GE(beaHex.x, 0);
    ASSERT_GE(ownHex.x, 0);
    const WindowState hostBefore = StateOf(*frame);
    const WindowState beaBefore = StateOf(bea);
    const std::size_t boxesBefore = recorder->boxes.size();
    const std::string errorsBefore = ErrorLog();

    // Bea's team moved in Trudy's own phase.
    const std::vector<Counter> beaStack = StackOf(engine, beaHex);
    const std::vector<Counter> beaRest(beaStack.begin() + 1, beaStack.end());
    const std::uint32_t beaFlags = engine.HexFlags(beaHex.x, beaHex.y);
    const std::string steal =
        "x " + HexText(beaHex) + " " +
        ContentsText(engine, beaHex, beaRest, beaFlags, engine.ObjectiveAt(beaHex.x, beaHex.y).points) + "\n" +
        HexText(beaEmpty) + " " +
        ContentsText(engine, beaEmpty, {beaStack.front()}, engine.HexFlags(beaEmpty.x, beaEmpty.y),
                     engine.ObjectiveAt(beaEmpty.x, beaEmpty.y).points);
    // Values no counter or hex holds, in results of her own side's hex.
    const std::vector<Counter> own = StackOf(engine, ownHex);
    const std::uint32_t ownFlags = engine.HexFlags(ownHex.x, ownHex.y);
    const int ownPoints = engine.ObjectiveAt(ownHex.x, ownHex.y).points;
    const auto changedOwn = [&](const std::function<void(Counter&)>& change)
    {
        std::vector<Counter> stack = own;
        change(stack.front());
        return "g " + HexText(ownHex) + " " + ContentsText(engine, ownHex, stack, ownFlags, ownPoints);
    };
    const std::vector<std::string> attacks = {
        steal,
        changedOwn([](Counter& c) { c.SetStrength(-5); }),
        changedOwn([](Counter& c) { c.SetStrength(2000000000); }),
        changedOwn([](Counter& c) { c.SetCondition(-100); }),
        "g " + HexText(ownEmpty) + " " +
            ContentsText(engine, ownEmpty, {own.front()}, engine.HexFlags(ownEmpty.x, ownEmpty.y), 0),
        "g " + HexText(ownHex) + " " + ContentsText(engine, ownHex, own, 0xFFFFFFFFu, ownPoints),
        "g " + HexText(ownEmpty) + " " +
            ContentsText(engine, ownEmpty, {}, engine.HexFlags(ownEmpty.x, ownEmpty.y), 99999),
    };
    for (const std::string& text : attacks)
        ASSERT_TRUE(trudy.SendText(text));
    // The same forbidden move again and again: one line, and a count.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(trudy.SendText(steal));
    // A chat line in Bea's name, then one in her own that says all is in.
    ASSERT_TRUE(trudy.SendText("c 0 0 Bea: I resign, take my side"));
    ASSERT_TRUE(trudy.SendText("c 0 0 Trudy: done"));
    const auto heard = [](TestModemMenu& w, const char* line)
    { return std::string(w.ChatLog().c_str()).find(line) != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return heard(*frame, "Trudy: done") && heard(bea, "Trudy: done");
    }));

    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
    for (TestModemMenu* w : {frame.get(), &bea})
    {
        EXPECT_TRUE(heard(*w, "Trudy: I resign, take my side"));
        EXPECT_FALSE(heard(*w, "Bea: I resign"));
    }
    EXPECT_EQ(recorder->boxes.size(), boxesBefore);
    EXPECT_TRUE(recorder->unexpected.empty());
    // Each attack is logged once on each of the two windows, with its true
    // sender and without its payload.
    const std::string errors = ErrorLog().substr(errorsBefore.size());
    const std::string from = " message from player " + std::to_string(t) + " was dropped";
    EXPECT_EQ(Occurrences(errors, "a 'x'" + from + ": it changes counters of the other side"), 2u) << errors;
    // A negative strength or condition fails the counter's own reader: the
    // two say one line, "could not be applied"; the other four are refused by
    // what the battle holds.
    EXPECT_EQ(Occurrences(errors, "a 'g'" + from), 2u * 4u) << errors;
    EXPECT_EQ(Occurrences(errors, "a 'g' message of "), 2u) << errors;
    EXPECT_EQ(Occurrences(errors, "could not be applied"), 2u) << errors;
    EXPECT_LT(errors.size(), 4096u) << errors;
    EXPECT_EQ(Occurrences(errors, "2000000000"), 0u);

    // The host and Bea play on: a result of the host's reaches Bea, and her chat the host.
    Counter& counter = engine.StackAt(ownHex.x, ownHex.y).First()->value;
    counter.SetCondition(counter.Condition() == 50 ? 60 : 50);
    const int condition = counter.Condition();
    frame->SendHexContents(ownHex.x, ownHex.y);
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return bea.Engine().StackAt(ownHex.x, ownHex.y).First()->value.Condition() == condition;
    }));
    bea.SendChatLine("still here", false);
    EXPECT_TRUE(WaitUntil([&] { return heard(*frame, "Bea: still here"); }));

    // Once Trudy leaves, each window says in one line how many of each
    // refusal it held back.
    const std::size_t errorsKept = ErrorLog().size();
    trudy.Close();
    const std::string stolen = "300 more 'x: it changes counters of the other side' refusals of messages from player " +
                               std::to_string(t);
    const std::string unread = "1 more 'g: could not be applied' refusals of messages from player " + std::to_string(t);
    EXPECT_TRUE(WaitUntil([&] {
        const std::string later = ErrorLog().substr(errorsKept);
        return Occurrences(later, stolen) == 2 && Occurrences(later, unread) == 2;
    })) << ErrorLog().substr(errorsKept);
}

TEST_F(HostilePeerTest, AChatFloodIsCutOffAndLoggedOnceAndTheCallerBesideItIsHeardBeforeItsBacklog)
{
    TestModemMenu& bea = HostWithBea();
    RawPeer mallory(frame->Session()->ListenPort(), "Mallory");
    ASSERT_TRUE(mallory.Connected());
    ASSERT_TRUE(WaitUntil([&] { return mallory.Welcomed(); }));
    const WindowState hostBefore = StateOf(*frame);
    const WindowState beaBefore = StateOf(bea);
    const std::size_t boxesBefore = recorder->boxes.size();
    const std::size_t logBefore = ProgramLog().size();

    const auto start = std::chrono::steady_clock::now();
    platform::PeerData chat;
    chat.from = mallory.Id();
    chat.bytes = std::string("c 0 0 Mallory: flood") + '\0';
    std::thread flood([&] { mallory.Flood(platform::encodePeerFrame(chat), 50000); });
    bea.SendChatLine(String("while the flood runs"), false);
    const std::string left = "Player 'Mallory' has left the game";
    const bool cut = WaitUntil([&] { return Occurrences(ProgramLog(), left) == 2; });
    flood.join();
    ASSERT_TRUE(cut);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The host took no more of the flood than a player's allowance, and
    // Bea's line came in among it, never behind a backlog of more.
    const std::string beaLine = "Bea: while the flood runs";
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::find(frame->chatLines.begin(), frame->chatLines.end(), beaLine) !=
                   frame->chatLines.end();
        }));
    const double allowance = platform::PeerLimits().playerFrameBurst +
                             platform::PeerLimits().playerFramesPerSecond * (seconds + 1);
    EXPECT_LE(static_cast<double>(frame->chatLines.size()), allowance + 1);
    EXPECT_LE(static_cast<double>(bea.chatLines.size()), allowance);

    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
    EXPECT_EQ(recorder->boxes.size(), boxesBefore);
    const std::string program = ProgramLog();
    EXPECT_LT(program.size() - logBefore, 4096u) << program.substr(logBefore);
    EXPECT_EQ(Occurrences(program, "Closed the link from"), 1) << program.substr(logBefore);

    bea.SendChatLine(String("after the flood"), false);
    EXPECT_TRUE(WaitUntil([&] { return frame->chatLines.back() == "Bea: after the flood"; }));
}

TEST_F(HostilePeerTest, LinksThatNeverGreetAndPeersThatGreetAndLeaveTakeNoPlaceAndPutUpNoBox)
{
    TestModemMenu& bea = HostWithBea();
    const unsigned port = frame->Session()->ListenPort();
    const WindowState hostBefore = StateOf(*frame);
    const WindowState beaBefore = StateOf(bea);
    const std::size_t boxesBefore = recorder->boxes.size();
    const std::size_t logBefore = ProgramLog().size();

    constexpr int kPeers = 63;
    std::vector<std::unique_ptr<IdleLink>> idle;
    for (int i = 0; i < kPeers; ++i)
    {
        idle.push_back(std::make_unique<IdleLink>(port));
        ASSERT_TRUE(idle.back()->Connected());
    }
    // Peers that greet and go again before they join a side.
    for (int i = 0; i < kPeers; ++i)
    {
        RawPeer passing(port, "Passer " + std::to_string(i));
        ASSERT_TRUE(passing.Connected());
        ASSERT_TRUE(WaitUntil([&] { return passing.Welcomed(); }));
    }
    const std::string left = "has left the game (player";
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(ProgramLog(), left) == 2 * kPeers; }));
    EXPECT_EQ(recorder->boxes.size(), boxesBefore);
    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
    // One line for each peer that went on each machine, and the refused idle links once.
    const std::string program = ProgramLog();
    EXPECT_LT(program.size() - logBefore, static_cast<std::size_t>(2 * kPeers * 200 + 2048))
        << program.substr(logBefore);
    EXPECT_EQ(Occurrences(program, "Too many connections are waiting to join"), 1)
        << program.substr(logBefore);

    // A newcomer still gets the battle, and the players still talk.
    TestModemMenu& cy = Call("Cy", true);
    ASSERT_EQ(cy.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(
        WaitUntil([&] { return SharedRecords(StateOf(cy).battle) == SharedRecords(hostBefore.battle); }));
    bea.SendChatLine(String("hello Cy"), false);
    EXPECT_TRUE(WaitUntil([&] { return !cy.chatLines.empty() && cy.chatLines.back() == "Bea: hello Cy"; }));
    EXPECT_EQ(recorder->boxes.size(), boxesBefore);
}

} // namespace
