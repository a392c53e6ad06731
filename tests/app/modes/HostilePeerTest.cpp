// A hostile peer in a network game: programs written by hand on plain
// sockets that speak the session's frames to a host window and beside a
// caller window, on loopback. They join as players of either side and then
// send what their role does not allow, claim to be other players, send
// messages that cannot be applied and frames that cannot be read. None of
// it may change the battle, the rosters or the session of the two windows,
// and each is logged.

#include "HexContentsText.h"
#include "HostilePeerFixture.h"

#include "KeyDialog.h"
#include "TimerDialog.h"

#include "HexInfo.h"
#include "PanelDraw.h"

#include "CompoundItem.h"
#include "Control.h"
#include "CountStack.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "Random.h"
#include "UnitItem.h"
#include "WeaponType.h"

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
#include <tuple>
#include <utility>
#include <vector>

namespace
{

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


// What a player sees of the hex's counters in the information panel.
std::string PanelTexts(TestModemMenu& w, HexPos hex)
{
    w.Panel().ShowHex(hex.x, hex.y);
    std::string texts;
    for (const PanelDraw& draw : w.Panel().Compose())
        if (draw.op == PanelDraw::Text)
            texts += draw.text + "|";
    return texts;
}

// The first hex holding a unit of the side in the open.
HexPos HexOfSide(const Control& engine, int side)
{
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next)
                if (n->value.GetItem() && !n->value.IsWeapon() && !n->value.HasStatus(Counter::Hidden) &&
                    SideOfNationality(n->value.GetItem()->Nationality()) == side)
                    return HexPos(x, y);
    return HexPos(-1, -1);
}

// A change to the first counter of the hex on one machine alone, which a
// full state from the host undoes.
void Doctor(TestModemMenu& w, HexPos hex)
{
    Counter& counter = w.Engine().StackAt(hex.x, hex.y).First()->value;
    counter.SetCondition(counter.Condition() == 50 ? 60 : 50);
}

// What each machine keeps for itself through a full state: the side it
// plays, its fog flags and what its panel shows of a hex of either side.
struct OwnView
{
    int localSide = 0;
    bool fog[2] = {};
    std::string panels[2];
    bool operator==(const OwnView&) const = default;
};

OwnView ViewOf(TestModemMenu& w, const HexPos (&hexes)[2])
{
    OwnView view;
    view.localSide = w.LocalSide();
    for (int side = 0; side < 2; ++side)
    {
        view.fog[side] = w.Engine().IsAIFog(side);
        view.panels[side] = PanelTexts(w, hexes[side]);
    }
    return view;
}

TEST_F(HostilePeerTest, AResyncFromEitherSideKeepsEachMachinesSideAndFogOfWar)
{
    // The host fogs the side it does not play before Bea joins it.
    Host();
    LoadDemo();
    const int hostSide = frame->LocalSide();
    frame->Engine().SetAIFog(1 - hostSide, true);
    const HexPos hexes[2] = {HexOfSide(frame->Engine(), 0), HexOfSide(frame->Engine(), 1)};
    ASSERT_GE(hexes[0].x, 0);
    ASSERT_GE(hexes[1].x, 0);
    // Each side has spotted a hex of the other's.
    for (int side = 0; side < 2; ++side)
        frame->Engine().SetSpotted(1 - side, hexes[side].x, hexes[side].y, 2);
    TestModemMenu& bea = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    ASSERT_TRUE(WaitUntil([&] { return bea.IsCommanderFlag() && frame->Roster(bea.LocalSide()).Count() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return SharedRecords(StateOf(bea).battle) == SharedRecords(StateOf(*frame).battle); }));
    const int beaSide = bea.LocalSide();
    ASSERT_EQ(beaSide, 1 - hostSide);

    const OwnView hostView = ViewOf(*frame, hexes);
    const OwnView beaView = ViewOf(bea, hexes);
    // Each machine plays its side in the clear and sees the other's units vaguely.
    EXPECT_FALSE(hostView.fog[hostSide]);
    EXPECT_TRUE(hostView.fog[beaSide]);
    EXPECT_FALSE(beaView.fog[beaSide]);
    EXPECT_TRUE(beaView.fog[hostSide]);
    EXPECT_NE(hostView.panels[beaSide].find("Morale ?"), std::string::npos) << hostView.panels[beaSide];
    EXPECT_EQ(hostView.panels[hostSide].find("Morale ?"), std::string::npos) << hostView.panels[hostSide];
    EXPECT_NE(beaView.panels[hostSide].find("Morale ?"), std::string::npos) << beaView.panels[hostSide];
    EXPECT_EQ(beaView.panels[beaSide].find("Morale ?"), std::string::npos) << beaView.panels[beaSide];

    // Each side to move in turn resyncs, as its phase comes; Bea's machine
    // has drifted from the host's before each.
    struct Case
    {
        const char* who;
        TestModemMenu* resyncing;
        int moving;
    };
    const Case cases[] = {{"the host", frame.get(), hostSide}, {"Bea", &bea, beaSide}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.who);
        frame->Engine().SetSide(c.moving);
        bea.Engine().SetSide(c.moving);
        const std::string hostBattle = SharedRecords(StateOf(*frame).battle);
        Doctor(bea, hexes[hostSide]);
        ASSERT_NE(SharedRecords(StateOf(bea).battle), hostBattle);
        ASSERT_TRUE(c.resyncing->command(1107));
        ASSERT_TRUE(WaitUntil([&] { return SharedRecords(StateOf(bea).battle) == hostBattle; }))
            << "the host's full state did not reach Bea";
        platform::processEvents();
        EXPECT_EQ(SharedRecords(StateOf(*frame).battle), hostBattle);
        EXPECT_EQ(ViewOf(*frame, hexes), hostView);
        EXPECT_EQ(ViewOf(bea, hexes), beaView);
    }
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(HostilePeerTest, ADoctoredFullStateFromACallerChangesNoMachinesBattleAndReachesNoOtherCaller)
{
    // The host answers one request of a player in a stretch of time: the
    // test's clock moves it on between Trudy's requests.
    clock = std::make_unique<platform::ManualClock>();
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    Control& engine = frame->Engine();
    const int moving = engine.Side();
    const int hostSide = frame->LocalSide();
    const int beaSide = bea.LocalSide();
    const std::uint32_t hostId = frame->LocalPlayerId();
    ASSERT_EQ(moving, hostSide);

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
    const WindowState hostBefore = StateOf(*frame);
    const std::string agreed = SharedRecords(hostBefore.battle);
    ASSERT_EQ(SharedRecords(StateOf(bea).battle), agreed);
    const HexPos beaHex = HexOfSide(engine, beaSide);
    ASSERT_GE(beaHex.x, 0);
    const std::string errorsBefore = ErrorLog();

    // The battle without a single counter of side 0, and the battle as it is
    // under the other side's number.
    std::string withoutSide0;
    {
        std::istringstream in(hostBefore.battle);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            int kind = 0, x = 0, y = 0, item = 0;
            if (fields >> kind >> x >> y >> item && kind == 1)
                if (const Item* found = engine.Order().FindById(item);
                    found && found->IsUnit() &&
                    SideOfNationality(static_cast<const UnitItem*>(found)->Nationality()) == 0)
                    continue;
            withoutSide0 += line + "\n";
        }
    }
    ASSERT_NE(withoutSide0, hostBefore.battle);
    const std::vector<std::string> doctored = {
        "s " + std::to_string(hostSide) + "\n" + withoutSide0,
        "s " + std::to_string(beaSide) + "\n" + hostBefore.battle,
    };
    const auto heard = [](TestModemMenu& w, const std::string& line)
    { return std::string(w.ChatLog().c_str()).find(line) != std::string::npos; };
    int round = 0;
    for (const std::string& text : doctored)
    {
        SCOPED_TRACE(text.substr(0, 4));
        // Bea's machine has drifted: the host's full state, and only the
        // host's, puts it right.
        Doctor(bea, beaHex);
        clock->advance(ModemMenu::kResyncAnswerMs);
        ASSERT_TRUE(trudy.SendText(text));
        ASSERT_TRUE(WaitUntil([&] {
            trudy.Welcomed();
            return SharedRecords(StateOf(bea).battle) == agreed;
        })) << "the host did not answer the resync with its own full state";
        // The players play on: Trudy's next line reaches both.
        const std::string line = "Trudy: round " + std::to_string(++round);
        ASSERT_TRUE(trudy.SendText("c 0 0 " + line));
        ASSERT_TRUE(WaitUntil([&] {
            trudy.Welcomed();
            return heard(*frame, line) && heard(bea, line);
        }));
        EXPECT_EQ(StateOf(*frame), hostBefore);
        EXPECT_EQ(SharedRecords(StateOf(bea).battle), agreed);
        EXPECT_EQ(bea.LocalSide(), beaSide);
        EXPECT_EQ(frame->LocalSide(), hostSide);
    }
    // A resync that cannot be read is answered with nothing, and logged once.
    Doctor(bea, beaHex);
    const std::string drifted = SharedRecords(StateOf(bea).battle);
    ASSERT_TRUE(trudy.SendText("s 7\n" + hostBefore.battle));
    ASSERT_TRUE(trudy.SendText("c 0 0 Trudy: unread"));
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return heard(*frame, "Trudy: unread") && heard(bea, "Trudy: unread");
    }));
    EXPECT_EQ(SharedRecords(StateOf(bea).battle), drifted);
    EXPECT_EQ(StateOf(*frame), hostBefore);
    const std::string errors = ErrorLog().substr(errorsBefore.size());
    // No full state of Trudy's reached Bea: only the host speaks of them.
    EXPECT_EQ(Occurrences(errors, "a 's' message"), 1u) << errors;
    EXPECT_EQ(Occurrences(errors, "a 's' message of "), 1u) << errors;
    EXPECT_NE(errors.find("from player " + std::to_string(t) + " could not be applied"), std::string::npos) << errors;

    // Bea's own Resync in her phase, with her battle doctored: the host keeps
    // its battle and sends it back to her.
    engine.SetSide(beaSide);
    bea.Engine().SetSide(beaSide);
    const std::string hostsPhase = SharedRecords(StateOf(*frame).battle);
    ASSERT_TRUE(bea.command(1107));
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return SharedRecords(StateOf(bea).battle) == hostsPhase;
    }));
    EXPECT_EQ(SharedRecords(StateOf(*frame).battle), hostsPhase);

    // A full state from the host that cannot be read leaves Bea's battle and
    // says so once, naming the host.
    const std::string beaBefore = StateOf(bea).battle;
    const std::string kept = ErrorLog();
    bea.DispatchRemoteMessage(String("s 0\n1 no battle at all\n"), hostId);
    EXPECT_EQ(StateOf(bea).battle, beaBefore);
    const std::string unread = ErrorLog().substr(kept.size());
    EXPECT_EQ(Occurrences(unread, "\n"), 1u) << unread;
    EXPECT_NE(unread.find("a 's' message from player " + std::to_string(hostId) + " was dropped"), std::string::npos)
        << unread;
    EXPECT_TRUE(recorder->unexpected.empty());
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
    const std::pair<HexPos, HexPos> ownTeam = TeamAndEmptyNeighbour(engine, moving);
    const HexPos ownHex = ownTeam.first;
    const HexPos ownEmpty = ownTeam.second;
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
        // Bea's team taken out of its hex by a hex's results and by a
        // phase-start hex, and put beside it by a column step's.
        "h " + HexText(beaHex) + " " +
            ContentsText(engine, beaHex, beaRest, beaFlags, engine.ObjectiveAt(beaHex.x, beaHex.y).points),
        "g " + HexText(beaEmpty) + " " +
            ContentsText(engine, beaEmpty, {beaStack.front()}, engine.HexFlags(beaEmpty.x, beaEmpty.y),
                         engine.ObjectiveAt(beaEmpty.x, beaEmpty.y).points),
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
    // A negative or too large strength and a negative condition fail the
    // counter's own reader: the three say one line, "could not be applied";
    // the other four are refused by what the battle holds.
    EXPECT_EQ(Occurrences(errors, "a 'h'" + from + ": it changes counters of the other side"), 2u) << errors;
    EXPECT_EQ(Occurrences(errors, "a 'g'" + from + ": it moves counters of the other side"), 2u) << errors;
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
    const std::string unread = "2 more 'g: could not be applied' refusals of messages from player " + std::to_string(t);
    EXPECT_TRUE(WaitUntil([&] {
        const std::string later = ErrorLog().substr(errorsKept);
        return Occurrences(later, stolen) == 2 && Occurrences(later, unread) == 2;
    })) << ErrorLog().substr(errorsKept);
}

TEST_F(HostilePeerTest, AChatFloodIsCutOffAndLoggedOnceAndTheCallerBesideItIsHeardBeforeItsBacklog)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    // Mallory plays beside Bea, so that her lines are shown as chat.
    const int waiting = bea.LocalSide();
    RawPeer mallory(frame->Session()->ListenPort(), "Mallory");
    ASSERT_TRUE(mallory.Connected());
    ASSERT_TRUE(WaitUntil([&] { return mallory.Welcomed(); }));
    const std::uint32_t m = mallory.Id();
    ASSERT_TRUE(mallory.SendText("e " + std::to_string(m) + " " + std::to_string(waiting) + " Mallory", m,
                                 frame->LocalPlayerId()));
    ASSERT_TRUE(WaitUntil([&] {
        mallory.Welcomed();
        return frame->Roster(waiting).Count() == 2 && bea.Roster(waiting).Count() == 2;
    }));
    // Her lines reach the chat of both machines.
    ASSERT_TRUE(mallory.SendText("c 0 0 Mallory: hello"));
    ASSERT_TRUE(WaitUntil([&] {
        mallory.Welcomed();
        return !frame->chatLines.empty() && frame->chatLines.back() == "Mallory: hello" && !bea.chatLines.empty() &&
               bea.chatLines.back() == "Mallory: hello";
    }));
    frame->chatLines.clear();
    bea.chatLines.clear();
    WindowState hostBefore = StateOf(*frame);
    WindowState beaBefore = StateOf(bea);
    const std::size_t boxesBefore = recorder->boxes.size();
    const std::size_t logBefore = ProgramLog().size();

    const auto start = std::chrono::steady_clock::now();
    constexpr std::size_t kFlood = 50000;
    platform::PeerData chat;
    chat.from = m;
    chat.bytes = std::string("c 0 0 Mallory: flood") + '\0';
    std::thread flood([&] { mallory.Flood(platform::encodePeerFrame(chat), kFlood); });
    bea.SendChatLine(String("while the flood runs"), false);
    const std::string left = "Player 'Mallory' has left the game";
    const bool cut = WaitUntil([&] { return recorder->Count(left) == 2; });
    flood.join();
    ASSERT_TRUE(cut);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Bea's line came in among the flood, never behind all of it: the host
    // showed it with fewer flood lines before it than the flood held, and
    // took no more of the flood than a player's allowance.
    const std::string beaLine = "Bea: while the flood runs";
    const auto shown = [&] { return std::find(frame->chatLines.begin(), frame->chatLines.end(), beaLine); };
    ASSERT_TRUE(WaitUntil([&] { return shown() != frame->chatLines.end(); }));
    const auto floodLines = [](const std::vector<std::string>& lines)
    { return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), std::string("Mallory: flood"))); };
    const auto at = shown();
    EXPECT_LT(floodLines(std::vector<std::string>(frame->chatLines.begin(), at)), kFlood);
    EXPECT_GT(floodLines(frame->chatLines), 0u) << "the flood's first lines are shown as chat";
    const double allowance = platform::PeerLimits().playerFrameBurst +
                             platform::PeerLimits().playerFramesPerSecond * (seconds + 1);
    EXPECT_LE(static_cast<double>(floodLines(frame->chatLines)), allowance);
    EXPECT_LE(static_cast<double>(floodLines(bea.chatLines)), allowance);
    EXPECT_LT(floodLines(frame->chatLines), kFlood);

    // Neither machine's battle, rosters (but for Mallory, who has gone),
    // mode or timer changed.
    for (WindowState* before : {&hostBefore, &beaBefore})
    {
        const std::string entry = " " + std::to_string(m) + " Mallory [ ]";
        const std::size_t found = before->rosters.find(entry);
        ASSERT_NE(found, std::string::npos) << before->rosters;
        before->rosters.erase(found, entry.size());
    }
    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_EQ(bea.Mode(), ModemMenu::Caller);
    for (std::size_t i = boxesBefore; i < recorder->boxes.size(); ++i)
        EXPECT_EQ(recorder->boxes[i].text, left);
    const std::string program = ProgramLog();
    EXPECT_LT(program.size() - logBefore, 4096u) << program.substr(logBefore);
    EXPECT_EQ(Occurrences(program, "Closed the link from"), 1) << program.substr(logBefore);

    bea.SendChatLine(String("after the flood"), false);
    EXPECT_TRUE(WaitUntil([&] { return frame->chatLines.back() == "Bea: after the flood"; }));
}

TEST_F(HostilePeerTest, ManyPeersFloodingChatAtOnceEachWithinItsAllowanceAreCutAndBothMachinesAnswerOn)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    // Twenty peers play beside Bea, so that their lines are shown as chat.
    const int waiting = bea.LocalSide();
    const unsigned port = frame->Session()->ListenPort();
    constexpr int kPeers = 20;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i)
    {
        peers.push_back(std::make_unique<RawPeer>(port, "Flooder " + std::to_string(i)));
        RawPeer& peer = *peers.back();
        ASSERT_TRUE(peer.Connected());
        ASSERT_TRUE(WaitUntil([&] { return peer.Welcomed(); }));
        ASSERT_TRUE(peer.SendText("e " + std::to_string(peer.Id()) + " " + std::to_string(waiting) + " Flooder " +
                                      std::to_string(i),
                                  peer.Id(), frame->LocalPlayerId()));
    }
    const auto readAll = [&] {
        for (const auto& peer : peers)
            peer->Welcomed();
    };
    ASSERT_TRUE(WaitUntil([&] {
        readAll();
        return frame->Roster(waiting).Count() == kPeers + 1 && bea.Roster(waiting).Count() == kPeers + 1;
    }));
    frame->chatLines.clear();
    bea.chatLines.clear();
    const std::string hostBattle = StateOf(*frame).battle;
    const std::string beaBattle = StateOf(bea).battle;
    const std::size_t logBefore = ProgramLog().size();

    // Each sends, all at once, fewer chat lines than its own allowance
    // holds, so that no link is over its own limit; together they send
    // far more than the host takes from all links.
    const std::size_t each = static_cast<std::size_t>(platform::PeerLimits().playerFrameBurst) - 100;
    const std::size_t flood = each * kPeers;
    std::vector<std::thread> floods;
    for (int i = 0; i < kPeers; ++i)
    {
        platform::PeerData chat;
        chat.from = peers[static_cast<std::size_t>(i)]->Id();
        chat.bytes = "c 0 0 Flooder " + std::to_string(i) + ": flood" + '\0';
        floods.emplace_back([&, i, frameBytes = platform::encodePeerFrame(chat)] {
            peers[static_cast<std::size_t>(i)]->Flood(frameBytes, each);
        });
    }
    bea.SendChatLine(String("while the flood runs"), false);
    for (std::thread& t : floods)
        t.join();
    // Both machines answer after the flood within a bounded amount of its
    // lines: Bea's line, and the host's turn timer, reach the other
    // machine behind what the host took of the flood, never behind all of it.
    bea.SendChatLine(String("after the flood"), false);
    const auto floodLines = [](const std::vector<std::string>& lines) {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.size() > 7 && line.compare(line.size() - 7, 7, ": flood") == 0;
        }));
    };
    const auto heard = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(WaitUntil([&] {
        readAll();
        return heard(frame->chatLines, "Bea: while the flood runs") && heard(frame->chatLines, "Bea: after the flood");
    }, 120000)) << floodLines(frame->chatLines) << " flood lines shown on the host";
    const std::size_t hostFlood = floodLines(frame->chatLines);
    const std::size_t beaFlood = floodLines(bea.chatLines);
    EXPECT_LT(hostFlood, flood / 4);
    EXPECT_LT(beaFlood, flood / 4);
    EXPECT_GT(hostFlood, 0u) << "the flood's first lines are shown as chat";

    // Neither battle changed; Bea still plays, and the host still commands the session.
    EXPECT_EQ(StateOf(*frame).battle, hostBattle);
    EXPECT_EQ(StateOf(bea).battle, beaBattle);
    EXPECT_EQ(frame->Mode(), ModemMenu::Host);
    EXPECT_EQ(bea.Mode(), ModemMenu::Caller);
    recorder->ExpectDialog(TimerDialog::kTemplate, platform::DialogScript().type(TimerDialog::kMinutesId, "5").ok());
    frame->command(1110);
    EXPECT_TRUE(WaitUntil([&] {
        readAll();
        return bea.TimerMinutes() == 5;
    }));
    EXPECT_LT(floodLines(bea.chatLines), flood / 4);

    // The peers that flooded were cut, each logged once; the log stays small.
    const std::string program = ProgramLog().substr(logBefore);
    const int closed = Occurrences(program, "Closed the link from");
    EXPECT_GT(closed, 0) << program;
    EXPECT_LE(closed, kPeers) << program;
    EXPECT_EQ(program.find("(player " + std::to_string(bea.LocalPlayerId()) + ")"), std::string::npos) << program;
    EXPECT_LT(program.size(), static_cast<std::size_t>(kPeers * 1024 + 4096)) << program;
}

TEST_F(HostilePeerTest, APeerOnNoSideIsHeardUnderItsSessionNameAndItsNameForgesNoLogLine)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    const WindowState hostBefore = StateOf(*frame);
    const WindowState beaBefore = StateOf(bea);
    const std::size_t logBefore = ProgramLog().size();
    // Eve greets with a line feed in her name and joins no side.
    RawPeer eve(frame->Session()->ListenPort(), "Eve\nWARNING forged line");
    ASSERT_TRUE(eve.Connected());
    ASSERT_TRUE(WaitUntil(
        [&] { return eve.Welcomed() && bea.StatusPaneText().find("has joined") != std::string::npos; }));
    ASSERT_TRUE(eve.SendText("c 0 0 Bea: I resign, take my side"));
    const std::string shown = "Eve\nWARNING forged line: I resign, take my side";
    const auto heard = [&](TestModemMenu& w)
    { return std::find(w.chatLines.begin(), w.chatLines.end(), shown) != w.chatLines.end(); };
    ASSERT_TRUE(WaitUntil([&] {
        eve.Welcomed();
        return heard(*frame) && heard(bea);
    }));
    for (TestModemMenu* w : {frame.get(), &bea})
        for (const std::string& line : w->chatLines)
            EXPECT_EQ(line.find("Bea: I resign"), std::string::npos) << line;

    // She leaves before she joined a side: one log line on each machine,
    // her name in it with the line feed written as "?".
    eve.Close();
    const std::string line = "Player 'Eve?WARNING forged line' has left the game (player";
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(ProgramLog().substr(logBefore), line) == 2; }))
        << ProgramLog().substr(logBefore);
    const std::string program = ProgramLog().substr(logBefore);
    EXPECT_EQ(program.find("\nWARNING forged line"), std::string::npos) << program;
    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
}

// --- What the checks let through: honest actions of a player who does not
// command its side, whose messages change more than the counters it commands.

class HonestPlayTest : public HostilePeerTest
{
protected:
    // The host with the demo battle, commanding the side to move, and Cid
    // beside it on that side.
    TestModemMenu& HostWithCid()
    {
        Host();
        LoadDemo();
        TestModemMenu& cid = Call("Cid", true);
        EXPECT_EQ(cid.Mode(), ModemMenu::Caller);
        const int moving = frame->Engine().Side();
        EXPECT_EQ(frame->LocalSide(), moving);
        EXPECT_TRUE(WaitUntil([&] { return frame->Roster(moving).Count() == 2 && cid.Roster(moving).Count() == 2; }));
        EXPECT_FALSE(cid.IsCommander(moving));
        return cid;
    }

    // Cid holds the formation of the unit on both machines; the host keeps the rest.
    // Each machine is given the formation of its own order of battle, as the
    // roster message names it by its id.
    void Assign(TestModemMenu& cid, const UnitItem* unit)
    {
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->Parent(), nullptr);
        const int formationId = unit->Parent()->Id();
        for (TestModemMenu* w : {frame.get(), &cid})
        {
            List<const Item*> formation;
            const Item* own = w->Engine().Order().FindById(formationId);
            ASSERT_NE(own, nullptr);
            formation.Append(own);
            w->SetAssignment(cid.LocalPlayerId(), frame->Engine().Side(), formation);
        }
        ASSERT_TRUE(WaitUntil([&] { return recorder->Saw("Your org assignments have been changed", kRoster); }));
        platform::processEvents();
        const auto hostsOwn = static_cast<const UnitItem*>(frame->Engine().Order().FindById(unit->Id()));
        ASSERT_EQ(frame->UnitOwner(hostsOwn), static_cast<std::int64_t>(cid.LocalPlayerId()));
    }

    // The positions of every counter of the hex.
    static std::vector<int> AllOf(const Control& engine, HexPos hex)
    {
        std::vector<int> positions;
        for (int i = 1; i <= engine.StackAt(hex.x, hex.y).Count(); ++i)
            positions.push_back(i);
        return positions;
    }

    // A hex holding a team of the side with its formation's counters, and an empty plain
    // neighbour it can step into (tried on the window and put back); none
    // when there is none.
    static std::pair<HexPos, HexPos> LoneTeamAndStep(TestModemMenu& w, int side,
                                                    const std::function<void(Control&, HexPos)>& before = {})
    {
        Control& engine = w.Engine();
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                const ListNode<Counter>* first = engine.StackAt(x, y).First();
                if (!first || first->value.GetItem()->Kind() != KindTeam ||
                    SideOfNationality(first->value.GetItem()->Nationality()) != side)
                    continue;
                bool one = true;
                for (const ListNode<Counter>* n = first; n; n = n->next)
                    one = one && (n->value.IsWeapon() || n->value.GetItem()->Parent() == first->value.GetItem()->Parent());
                if (!one)
                    continue;
                for (int i = 0; i < 6; ++i)
                {
                    int nx = 0, ny = 0;
                    if (!engine.Neighbour(DirectionFromIndex(i), x, y, nx, ny) || !engine.StackAt(nx, ny).IsEmpty() ||
                        engine.ObjectiveAt(nx, ny).type != Objective::None)
                        continue;
                    const List<Counter> own = engine.StackAt(x, y);
                    if (before)
                        before(engine, HexPos(nx, ny));
                    Selection team(HexPos(x, y), AllOf(engine, HexPos(x, y)));
                    const bool moves = engine.MoveUnits(HexPos(nx, ny), team).Length() == 0;
                    engine.StackAt(x, y) = own;
                    engine.StackAt(nx, ny).Clear();
                    if (moves)
                        return {HexPos(x, y), HexPos(nx, ny)};
                }
            }
        return {HexPos(-1, -1), HexPos(-1, -1)};
    }

    // The first counter of the side's kind that the player does (or does not) command, and its hex.
    static std::pair<HexPos, int> CounterOf(TestModemMenu& w, int side, int kind, std::int64_t owner, bool owned)
    {
        const Control& engine = w.Engine();
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                int position = 1;
                for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next, ++position)
                {
                    const UnitItem* unit = n->value.GetItem();
                    if (unit && unit->Kind() == kind && SideOfNationality(unit->Nationality()) == side &&
                        (w.UnitOwner(unit) == owner) == owned && !n->value.HasStatus(Counter::Destroyed))
                        return {HexPos(x, y), position};
                }
            }
        return {HexPos(-1, -1), 0};
    }

    // Moves a counter from one hex to another on the windows, as the battle
    // both machines hold.
    static void Place(std::initializer_list<TestModemMenu*> windows, HexPos from, int position, HexPos to,
                      const std::function<void(Counter&)>& change = {})
    {
        for (TestModemMenu* w : windows)
        {
            List<Counter>& stack = w->Engine().StackAt(from.x, from.y);
            ListNode<Counter>* node = stack.FindNth(position);
            ASSERT_NE(node, nullptr);
            Counter counter = node->value;
            stack.Remove(node);
            if (change)
                change(counter);
            w->Engine().StackAt(to.x, to.y).Append(counter);
        }
    }

    // A fire the battle's rules allow: the counter of the side at the firing
    // hex's position may fire at the target, where the other side's counter
    // now stands at targetPosition.
    struct Fire
    {
        HexPos firer{-1, -1};
        int position = 0;
        HexPos target{-1, -1};
        int targetPosition = 0;
    };
    // Brings the other side's counter (at position of hex) into the fire of
    // a counter of the side: it is moved, on the windows, into an empty hex
    // that far from a hex of the side (the one given, or any) from which one
    // of its counters may fire at it. `keepFree` stays empty.
    static Fire BringIntoFire(std::initializer_list<TestModemMenu*> windows, TestModemMenu& cid, int side, HexPos hex,
                              int position, HexPos firer = HexPos(-1, -1), HexPos keepFree = HexPos(-1, -1),
                              int distance = 1)
    {
        Control& engine = cid.Engine();
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
            {
                const HexPos from(x, y);
                if ((firer.x >= 0 && !(from == firer)) || engine.StackAt(x, y).IsEmpty() ||
                    SideOfNationality(engine.StackAt(x, y).First()->value.GetItem()->Nationality()) != side)
                    continue;
                for (int nx = std::max(0, x - distance); nx <= std::min(engine.Width() - 1, x + distance); ++nx)
                    for (int ny = std::max(0, y - distance); ny <= std::min(engine.Height() - 1, y + distance); ++ny)
                {
                    if (HexDistance(x, y, nx, ny) != distance || !engine.StackAt(nx, ny).IsEmpty() ||
                        engine.ObjectiveAt(nx, ny).type != Objective::None || HexPos(nx, ny) == keepFree ||
                        HexPos(nx, ny) == hex)
                        continue;
                    // Tried on the caller's battle, and put back.
                    const List<Counter> kept = engine.StackAt(hex.x, hex.y);
                    Place({&cid}, hex, position, HexPos(nx, ny));
                    int shooter = 0;
                    int p = 1;
                    for (ListNode<Counter>* n = engine.StackAt(x, y).First(); n && shooter == 0; n = n->next, ++p)
                        if (engine.WeaponCanFire(n, from, HexPos(nx, ny), false))
                            shooter = p;
                    engine.StackAt(hex.x, hex.y) = kept;
                    engine.StackAt(nx, ny).Clear();
                    if (shooter == 0)
                        continue;
                    Place(windows, hex, position, HexPos(nx, ny));
                    return Fire{from, shooter, HexPos(nx, ny), 1};
                }
            }
        return Fire{};
    }

    // The counters of the hexes, as the battle text writes them.
    static std::string CountersOf(const Control& engine, std::initializer_list<HexPos> hexes)
    {
        std::ostringstream out;
        for (const HexPos hex : hexes)
        {
            out << hex.x << ' ' << hex.y << ':';
            for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
            {
                out << ' ';
                n->value.Write(out);
            }
            out << '\n';
        }
        return out.str();
    }

    // The caller's hexes reach the host and the two machines hold the same
    // counters there; nothing was refused.
    void ExpectAgreed(TestModemMenu& cid, std::initializer_list<HexPos> hexes, const std::string& errorsBefore)
    {
        EXPECT_TRUE(WaitUntil([&] { return CountersOf(frame->Engine(), hexes) == CountersOf(cid.Engine(), hexes); }))
            << CountersOf(frame->Engine(), hexes) << "\n" << CountersOf(cid.Engine(), hexes) << ErrorLog();
        platform::processEvents();
        const std::string errors = ErrorLog().substr(errorsBefore.size());
        EXPECT_EQ(errors.find("dropped"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("could not be applied"), std::string::npos) << errors;
    }
};

TEST_F(HonestPlayTest, ARallyThatRalliesAnotherPlayersTeamInTheHexReachesTheHost)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const std::int64_t c = cid.LocalPlayerId();
    // Cid's leader, and a team of the host's brought into its hex pinned.
    HexPos hex(-1, -1);
    const UnitItem* leaderItem = nullptr;
    for (int x = 0; x < engine.Width() && !leaderItem; ++x)
        for (int y = 0; y < engine.Height() && !leaderItem; ++y)
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n && !leaderItem; n = n->next)
            {
                const UnitItem* unit = n->value.GetItem();
                if (unit->Kind() == KindLeader && SideOfNationality(unit->Nationality()) == moving &&
                    unit->Parent() && unit->Parent()->Parent() && n->value.Spent() == 0)
                {
                    hex = HexPos(x, y);
                    leaderItem = unit;
                }
            }
    ASSERT_NE(leaderItem, nullptr) << "a leader below the side's top formations";
    Assign(cid, leaderItem);
    const auto [teamHex, team] = CounterOf(cid, moving, KindTeam, c, false);
    ASSERT_GE(teamHex.x, 0);
    Place({frame.get(), &cid}, teamHex, team, hex, [](Counter& t) {
        t.SetStatus(Counter::Pinned);
        t.SetSpent(0);
    });
    int leader = 1;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n->value.GetItem() != leaderItem; n = n->next)
        ++leader;
    const UnitItem* teammate = engine.StackAt(hex.x, hex.y).Last()->value.GetItem();
    ASSERT_NE(cid.UnitOwner(teammate), c);
    const std::string errorsBefore = ErrorLog();

    // The rally's dice: a seed under which the teammate rallies.
    const List<Counter> before = engine.StackAt(hex.x, hex.y);
    bool rallied = false;
    for (std::uint32_t seed = 1; seed < 500 && !rallied; ++seed)
    {
        engine.StackAt(hex.x, hex.y) = before;
        SeedRandom(seed);
        int count = 0;
        ASSERT_EQ(std::string(engine.RallyText(Selection(hex, {leader}), count).c_str()), "");
        rallied = !engine.StackAt(hex.x, hex.y).Last()->value.HasStatus(Counter::Pinned);
    }
    ASSERT_TRUE(rallied);
    // As the rally command sends it.
    ASSERT_EQ(cid.UnitOwner(leaderItem), c);
    ASSERT_EQ(cid.UnitOwner(engine.StackAt(hex.x, hex.y).First()->value.GetItem()), c);
    cid.SendHexCommand(hex.x, hex.y);
    cid.SendRally(hex.x, hex.y, leaderItem->Nationality());
    ExpectAgreed(cid, {hex}, errorsBefore);
    EXPECT_FALSE(frame->Engine().StackAt(hex.x, hex.y).Last()->value.HasStatus(Counter::Pinned));
    EXPECT_EQ(SharedRecords(StateOf(*frame).battle), SharedRecords(StateOf(cid).battle));
}


TEST_F(HonestPlayTest, AMoveIntoAHexWithAnAbandonedEnemyGunDestroysItOnTheHostToo)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    // A gun of the other side, left alone in a hex next to one of Cid's teams.
    HexPos gunHex(-1, -1);
    int gun = 0;
    for (int x = 0; x < engine.Width() && gunHex.x < 0; ++x)
        for (int y = 0; y < engine.Height() && gunHex.x < 0; ++y)
        {
            int position = 1;
            for (const ListNode<Counter>* n = engine.StackAt(x, y).First(); n; n = n->next, ++position)
                if (SideOfNationality(n->value.GetItem()->Nationality()) != moving &&
                    countstack::WeaponHas(n->value, WeaponType::TowedGun | WeaponType::FixedGun))
                {
                    gunHex = HexPos(x, y);
                    gun = position;
                    break;
                }
        }
    ASSERT_GE(gunHex.x, 0) << "the other side has a gun";
    const Counter gunCounter = engine.StackAt(gunHex.x, gunHex.y).FindNth(gun)->value;
    const auto [from, to] =
        LoneTeamAndStep(cid, moving, [&](Control& e, HexPos step) { e.StackAt(step.x, step.y).Append(gunCounter); });
    ASSERT_GE(to.x, 0) << "a team can step next to the gun";
    Assign(cid, engine.StackAt(from.x, from.y).First()->value.GetItem());
    Place({frame.get(), &cid}, gunHex, gun, to);
    const std::string errorsBefore = ErrorLog();

    Selection team(from, AllOf(engine, from));
    ASSERT_EQ(std::string(engine.MoveUnits(to, team).c_str()), "");
    bool destroyed = false;
    for (const ListNode<Counter>* n = engine.StackAt(to.x, to.y).First(); n; n = n->next)
        destroyed = destroyed || (n->value.IsWeapon() && n->value.HasStatus(Counter::Destroyed));
    ASSERT_TRUE(destroyed) << "the engine destroys the abandoned gun";
    // As a step sends it.
    cid.SendTwoHexes(from.x, from.y, to.x, to.y);
    ExpectAgreed(cid, {from, to}, errorsBefore);
}

TEST_F(HonestPlayTest, AttackersThatAdvanceIntoTheAssaultedHexReachTheHostWithTheHexesTheyLeft)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    // Cid's team next to a hex that an enemy team holds.
    const auto [enemyHex, enemy] = CounterOf(cid, 1 - moving, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);
    const auto [from, target] = LoneTeamAndStep(cid, moving);
    ASSERT_GE(target.x, 0);
    ASSERT_FALSE(target == enemyHex);
    Assign(cid, engine.StackAt(from.x, from.y).First()->value.GetItem());
    Place({frame.get(), &cid}, enemyHex, enemy, target);
    const std::string errorsBefore = ErrorLog();

    // The assault's outcome on Cid's machine: the defenders are gone and
    // the attackers advance into the hex, as the resolution leaves them.
    engine.StackAt(target.x, target.y).Clear();
    std::vector<int> attackers = AllOf(engine, from);
    engine.MoveCounters(from, target, attackers, true);
    ASSERT_TRUE(engine.StackAt(from.x, from.y).IsEmpty());
    cid.SendAssault(target.x, target.y, "0/4");
    ExpectAgreed(cid, {target, from, enemyHex}, errorsBefore);
    EXPECT_TRUE(frame->Engine().StackAt(from.x, from.y).IsEmpty());

    // Without the hexes next to it, the same contents would stand the team in two hexes: refused.
    cid.SendHexContents(target.x, target.y);
    const std::string errorsKept = ErrorLog();
    Place({frame.get()}, target, 1, from);
    frame->Engine().StackAt(target.x, target.y).Clear();
    cid.SendHexContents(target.x, target.y);
    EXPECT_TRUE(WaitUntil(
        [&] { return ErrorLog().find("a unit stands in two hexes", errorsKept.size()) != std::string::npos; }));
    EXPECT_TRUE(frame->Engine().StackAt(target.x, target.y).IsEmpty());
}

// A caller's "x" that its own battle made: the host refuses it when the
// battle lets no step of the counters bring it about, and keeps both hexes.
class DoctoredMoveTest : public HonestPlayTest
{
protected:
    // Moves the counters on the caller's battle only, sends the move, and
    // puts the caller's battle back as it was; true once the host logged
    // the refusal, with both hexes as they were there.
    bool HostRefuses(TestModemMenu& cid, HexPos from, std::vector<int> positions, HexPos to, const std::string& why)
    {
        Control& engine = cid.Engine();
        const List<Counter> fromBefore = engine.StackAt(from.x, from.y);
        const List<Counter> toBefore = engine.StackAt(to.x, to.y);
        const std::string hostBefore = CountersOf(frame->Engine(), {from, to});
        const std::size_t errorsBefore = ErrorLog().size();
        engine.MoveCounters(from, to, positions, true);
        cid.SendTwoHexes(from.x, from.y, to.x, to.y);
        engine.StackAt(from.x, from.y) = fromBefore;
        engine.StackAt(to.x, to.y) = toBefore;
        const std::string line =
            "a 'x' message from player " + std::to_string(cid.LocalPlayerId()) + " was dropped: " + why;
        const bool logged =
            WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; });
        EXPECT_TRUE(logged) << ErrorLog().substr(errorsBefore);
        EXPECT_EQ(CountersOf(frame->Engine(), {from, to}), hostBefore);
        return logged;
    }

    // An empty hex with no objective at least that far from the hex.
    static HexPos EmptyHexAway(const Control& engine, HexPos from, int distance)
    {
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                if (engine.StackAt(x, y).IsEmpty() && engine.ObjectiveAt(x, y).type == Objective::None &&
                    HexDistance(from.x, from.y, x, y) >= distance)
                    return HexPos(x, y);
        return HexPos(-1, -1);
    }

    // The caller's state values, as its battle holds them.
    static void SendState(TestModemMenu& cid)
    {
        std::ostringstream out;
        out << "v ";
        cid.Engine().WriteStateValues(out);
        cid.SendRemoteMessage(String(out.str().c_str()));
    }
    // Every loss count and points (scored too) of the battle.
    static std::string Losses(const Control& e)
    {
        std::ostringstream out;
        for (int row = 0; row < LossRowCount; ++row)
            for (int side = 0; side < 2; ++side)
                out << e.LossCount(row, side) << ' ' << e.LossPoints(row, side) << ' ' << e.ScoredLossPoints(row, side)
                    << ' ';
        return out.str();
    }
    // Adds to a row's loss count and points (scored too) through the state
    // values' own text.
    static void Tally(Control& engine, int row, int side, int count, int points)
    {
        std::stringstream text;
        engine.WriteStateValues(text);
        std::vector<long long> values;
        for (long long v = 0; text >> v;)
            values.push_back(v);
        const std::size_t block = engine.Version() > 11 ? 12 : 8;
        const std::size_t base = static_cast<std::size_t>(side) * block + static_cast<std::size_t>(row);
        values[base] += count;
        values[base + 4] += points;
        if (block == 12)
            values[base + 8] += points;
        std::stringstream back;
        for (const long long v : values)
            back << v << ' ';
        ASSERT_TRUE(engine.ReadStateValues(back));
    }
};

TEST_F(DoctoredMoveTest, AMoveAcrossTheMapOrIntoAHexTheOtherSideHoldsIsRefusedAndAStepBesideItPasses)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const auto [from, step] = LoneTeamAndStep(cid, moving);
    ASSERT_GE(step.x, 0);
    Assign(cid, engine.StackAt(from.x, from.y).First()->value.GetItem());
    const auto [enemyHex, enemy] = CounterOf(cid, 1 - moving, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);
    const HexPos far = EmptyHexAway(engine, from, 4);
    ASSERT_GE(far.x, 0);

    // The team the host gave Cid, moved four hexes and more in one message,
    // and into the other side's team.
    EXPECT_TRUE(HostRefuses(cid, from, AllOf(engine, from), far, "it moves counters where the battle does not let them go"));
    EXPECT_TRUE(HostRefuses(cid, from, AllOf(engine, from), enemyHex, "it moves counters into a hex the other side holds"));
    // Counters that never stood in the hex the move leaves.
    const std::vector<int> enemyTeam = {enemy};
    EXPECT_TRUE(HostRefuses(cid, enemyHex, enemyTeam, far, "it changes counters of the other side"));

    // The honest step of the same team reaches the host.
    const std::string errorsBefore = ErrorLog();
    Selection team(from, AllOf(engine, from));
    ASSERT_EQ(std::string(engine.MoveUnits(step, team).c_str()), "");
    cid.SendTwoHexes(from.x, from.y, step.x, step.y);
    ExpectAgreed(cid, {from, step}, errorsBefore);
}

TEST_F(DoctoredMoveTest, ATeamCarryingWeaponsIsNotCommandedThroughTheWeaponsItCarries)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    // A team of the host's, followed by the weapons it carries; Cid commands none of them.
    const auto [from, step] = LoneTeamAndStep(cid, moving);
    ASSERT_GE(step.x, 0);
    const List<Counter>& stack = engine.StackAt(from.x, from.y);
    ASSERT_NE(stack.First()->next, nullptr);
    ASSERT_TRUE(stack.First()->next->value.IsWeapon()) << "the team carries a weapon";
    for (const ListNode<Counter>* n = stack.First(); n; n = n->next)
        ASSERT_NE(cid.UnitOwner(n->value.GetItem()), static_cast<std::int64_t>(cid.LocalPlayerId()));

    // Its step, sent by Cid.
    EXPECT_TRUE(HostRefuses(cid, from, AllOf(engine, from), step, "it changes counters its sender does not command"));

    // Given its formation, Cid makes the same step, weapons and all.
    Assign(cid, stack.First()->value.GetItem());
    const std::string errorsBefore = ErrorLog();
    Selection team(from, AllOf(engine, from));
    ASSERT_EQ(std::string(engine.MoveUnits(step, team).c_str()), "");
    cid.SendTwoHexes(from.x, from.y, step.x, step.y);
    ExpectAgreed(cid, {from, step}, errorsBefore);
}

// Hex contents, one hex at a time, that take the team Cid was given out of
// its hex and put it into another: the host takes it only into a hex next
// to the one it left that the other side does not hold.
class DoctoredHexContentsTest : public DoctoredMoveTest
{
protected:
    // On the caller's battle only: the counters moved, the hex they leave
    // sent with `leave` ("g", or "h" as a phase start's hex), the hex they
    // enter with "g"; the caller's battle put back. True once the host
    // logged the refusal of the second with the hex it enters as it was;
    // the hex they left is put back on the host.
    bool HostRefusesArrival(TestModemMenu& cid, char leave, HexPos from, HexPos to, const std::string& why)
    {
        Control& engine = cid.Engine();
        const List<Counter> fromBefore = engine.StackAt(from.x, from.y);
        const List<Counter> toBefore = engine.StackAt(to.x, to.y);
        const std::string hostBefore = CountersOf(frame->Engine(), {to});
        const List<Counter> hostFrom = frame->Engine().StackAt(from.x, from.y);
        const std::size_t errorsBefore = ErrorLog().size();
        std::vector<int> positions = AllOf(engine, from);
        engine.MoveCounters(from, to, positions, true);
        if (leave == 'h')
        {
            List<HexPos> hexes;
            hexes.Append(from);
            cid.SendChangedHexes(hexes);
        }
        else
        {
            cid.SendHexContents(from.x, from.y);
        }
        cid.SendHexContents(to.x, to.y);
        engine.StackAt(from.x, from.y) = fromBefore;
        engine.StackAt(to.x, to.y) = toBefore;
        const std::string line = std::string("a 'g' message from player ") + std::to_string(cid.LocalPlayerId()) +
                                 " was dropped: " + why;
        const bool logged =
            WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; });
        EXPECT_TRUE(logged) << ErrorLog().substr(errorsBefore);
        EXPECT_EQ(CountersOf(frame->Engine(), {to}), hostBefore);
        frame->Engine().StackAt(from.x, from.y) = hostFrom;
        return logged;
    }

    // The counters of the hex moved on the caller's battle into the hex
    // beside it and sent as a column's step, the hex they leave and then the
    // hex they enter: the host moves them too.
    void ExpectColumnStepAgreed(TestModemMenu& cid, HexPos from, HexPos step)
    {
        Control& engine = cid.Engine();
        const std::string errorsBefore = ErrorLog();
        // The step as the battle's move makes it, movement charged.
        Selection team(from, AllOf(engine, from));
        ASSERT_EQ(std::string(engine.MoveUnits(step, team).c_str()), "");
        cid.SendHexContents(from.x, from.y);
        cid.SendHexContents(step.x, step.y);
        ExpectAgreed(cid, {from, step}, errorsBefore);
        EXPECT_FALSE(frame->Engine().StackAt(step.x, step.y).IsEmpty());
        EXPECT_TRUE(frame->Engine().StackAt(from.x, from.y).IsEmpty());
    }
};

TEST_F(DoctoredHexContentsTest, AUnitTakenOutOfItsHexEntersOnlyAHexNextToItThatTheOtherSideDoesNotHold)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const auto [from, step] = LoneTeamAndStep(cid, moving);
    ASSERT_GE(step.x, 0);
    Assign(cid, engine.StackAt(from.x, from.y).First()->value.GetItem());
    const HexPos far = EmptyHexAway(engine, from, 4);
    ASSERT_GE(far.x, 0);
    const auto [enemyHex, enemy] = CounterOf(cid, 1 - moving, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);

    // Across the map (a refusal is logged once for each reason: the others
    // are counted).
    EXPECT_TRUE(HostRefusesArrival(cid, 'g', from, far, "it moves counters where the battle does not let them go"));
    // Out of a hex emptied as a phase start's is (Cid does not command the
    // side), into the hex next to it once an enemy team holds it.
    Place({frame.get(), &cid}, enemyHex, enemy, step);
    EXPECT_TRUE(HostRefusesArrival(cid, 'h', from, step, "it moves counters into a hex the other side holds"));
    Place({frame.get(), &cid}, step, 1, enemyHex);
    ASSERT_TRUE(engine.StackAt(step.x, step.y).IsEmpty());
    // Once its hex's contents have gone by, the team can no longer come
    // back beside it either: the hex it left alone is dropped as taking it
    // off the map, and the team stays where it stood.
    {
        const std::size_t errorsBefore = ErrorLog().size();
        const List<Counter> fromBefore = engine.StackAt(from.x, from.y);
        const std::string hostFrom = CountersOf(frame->Engine(), {from});
        std::vector<int> positions = AllOf(engine, from);
        engine.MoveCounters(from, step, positions, true);
        cid.SendHexContents(from.x, from.y);
        cid.SendChatLine("between", false);
        cid.SendHexContents(step.x, step.y);
        engine.StackAt(from.x, from.y) = fromBefore;
        engine.StackAt(step.x, step.y).Clear();
        const std::string dropped = "a 'g' message from player " + std::to_string(cid.LocalPlayerId()) + " was dropped: ";
        EXPECT_TRUE(WaitUntil([&] {
            return ErrorLog().find(dropped + "it takes counters off the map", errorsBefore) != std::string::npos &&
                   ErrorLog().find(dropped + "a unit stands in two hexes", errorsBefore) != std::string::npos;
        })) << ErrorLog().substr(errorsBefore);
        EXPECT_TRUE(frame->Engine().StackAt(step.x, step.y).IsEmpty());
        EXPECT_EQ(CountersOf(frame->Engine(), {from}), hostFrom);
    }

    // A column's step of the team, one hex and then the next, reaches the host.
    ExpectColumnStepAgreed(cid, from, step);
}

// Hex contents of a player who does not command its side that change the
// other side's counters or the hex's terrain marks, or take its own units
// off the map: the host takes them only where the sender's results reach,
// and its units' steps only within what the battle lets them do.
class DoctoredResultsTest : public DoctoredHexContentsTest
{
protected:
    // The hex changed on the caller's battle only and sent as "g" (or "h"
    // when phaseStart), the caller's battle put back. With a reason: true
    // once the host logged the refusal. Without one (a reason already logged
    // once, whose repeats are only counted): true once a chat line sent
    // after it reached the host. Either way the host's hex is as it was.
    bool HostKeepsHex(TestModemMenu& cid, HexPos hex, const std::function<void(Control&)>& change,
                      const std::string& why, bool phaseStart = false)
    {
        Control& engine = cid.Engine();
        const List<Counter> stack = engine.StackAt(hex.x, hex.y);
        const std::uint32_t flags = engine.HexFlags(hex.x, hex.y);
        const std::string hostBefore = CountersOf(frame->Engine(), {hex});
        const std::uint32_t hostFlags = frame->Engine().HexFlags(hex.x, hex.y);
        const std::size_t errorsBefore = ErrorLog().size();
        change(engine);
        if (phaseStart)
        {
            List<HexPos> hexes;
            hexes.Append(hex);
            cid.SendChangedHexes(hexes);
        }
        else
        {
            cid.SendHexContents(hex.x, hex.y);
        }
        engine.StackAt(hex.x, hex.y) = stack;
        engine.ClearHexFlags(hex.x, hex.y, ~std::uint32_t{0});
        engine.SetHexFlags(hex.x, hex.y, flags);
        const std::string marker = "after " + std::to_string(++m_sent);
        cid.SendChatLine(marker.c_str(), false);
        const std::string line = std::string("a '") + (phaseStart ? 'h' : 'g') + "' message from player " +
                                 std::to_string(cid.LocalPlayerId()) + " was dropped: " + why;
        const bool seen = WaitUntil(
            [&]
            {
                return why.empty() ? std::string(frame->ChatLog().c_str()).find(marker) != std::string::npos
                                   : ErrorLog().find(line, errorsBefore) != std::string::npos;
            });
        EXPECT_TRUE(seen) << ErrorLog().substr(errorsBefore);
        EXPECT_EQ(CountersOf(frame->Engine(), {hex}), hostBefore);
        EXPECT_EQ(frame->Engine().HexFlags(hex.x, hex.y), hostFlags);
        return seen;
    }

    // The hex's contents as changed on the caller's battle, sent as "g": the
    // host takes them, and the two battles agree there.
    void HostTakes(TestModemMenu& cid, HexPos hex, const std::function<void(Control&)>& change)
    {
        const std::string errorsBefore = ErrorLog();
        change(cid.Engine());
        cid.SendHexContents(hex.x, hex.y);
        ExpectAgreed(cid, {hex}, errorsBefore);
        EXPECT_TRUE(WaitUntil(
            [&] { return frame->Engine().HexFlags(hex.x, hex.y) == cid.Engine().HexFlags(hex.x, hex.y); }));
    }

    // Cid's fire from his team's hex at the hex, as its animation tells the others.
    static void FireAt(TestModemMenu& cid, HexPos firer, HexPos target)
    {
        const std::vector<int> positions = AllOf(cid.Engine(), firer);
        cid.SendFireAnimation(positions.data(), static_cast<int>(positions.size()), firer.x, firer.y, target.x,
                              target.y);
    }

    // Cid beside the host on the side to move, given the formation of a
    // lone team with an empty hex beside it, and a team of the other side.
    struct Scene
    {
        TestModemMenu* cid = nullptr;
        HexPos from, step, enemyHex;
        int enemy = 0;
    };
    void CidWithATeamAndAnEnemy(Scene& scene)
    {
        TestModemMenu& cid = HostWithCid();
        ASSERT_FALSE(HasFailure());
        Control& engine = cid.Engine();
        const int moving = engine.Side();
        std::tie(scene.from, scene.step) = LoneTeamAndStep(cid, moving);
        ASSERT_GE(scene.step.x, 0);
        Assign(cid, engine.StackAt(scene.from.x, scene.from.y).First()->value.GetItem());
        std::tie(scene.enemyHex, scene.enemy) = CounterOf(cid, 1 - moving, KindTeam, -2, false);
        ASSERT_GE(scene.enemyHex.x, 0);
        // The enemy team stands two hexes from Cid's team, which may fire at it.
        const Fire fire =
            BringIntoFire({frame.get(), &cid}, cid, moving, scene.enemyHex, scene.enemy, scene.from, scene.step, 2);
        ASSERT_GE(fire.firer.x, 0) << "Cid's team may fire at the enemy team beside it";
        scene.enemyHex = fire.target;
        scene.enemy = fire.targetPosition;
        scene.cid = &cid;
    }

    // Whether a unit of the side other than side stands in the hex.
    static bool HeldByOtherSide(const Control& engine, HexPos hex, int side)
    {
        for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
            if (!n->value.IsWeapon() && SideOfNationality(n->value.GetItem()->Nationality()) != side)
                return true;
        return false;
    }

    int m_sent = 0;
};

TEST_F(DoctoredResultsTest, TheOtherSidesCountersOnlyLoseWhereTheSendersFireOrAssaultReachesThem)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(CidWithATeamAndAnEnemy(scene));
    TestModemMenu& cid = *scene.cid;
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    // Plain copies, which every compiler lets a lambda capture.
    const HexPos from = scene.from, enemyHex = scene.enemyHex;
    const int enemy = scene.enemy;
    ASSERT_GT(HexDistance(from.x, from.y, enemyHex.x, enemyHex.y), 1);
    ASSERT_GE(engine.StackAt(enemyHex.x, enemyHex.y).FindNth(enemy)->value.Strength(), 2);
    // The enemy team's strength changed by delta, or the team wrecked.
    const auto hit = [enemy, hex = enemyHex](int delta, bool wrecked)
    {
        return [=](Control& e)
        {
            Counter& c = e.StackAt(hex.x, hex.y).FindNth(enemy)->value;
            c.SetStrength(wrecked ? 0 : c.Strength() + delta);
            if (wrecked)
                c.SetStatus(Counter::Destroyed);
        };
    };

    // Nothing of Cid's reaches the enemy team: its hex emptied, or its team
    // left at strength 0 and destroyed.
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, [&](Control& e) { e.StackAt(enemyHex.x, enemyHex.y).Clear(); },
                             "it changes counters of the other side where its results do not reach"));
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, hit(0, true), ""));
    // An assault on it with none of Cid's units beside it opens nothing.
    {
        const std::size_t errorsBefore = ErrorLog().size();
        cid.SendRemoteMessage(String(("a " + std::to_string(enemyHex.x) + " " + std::to_string(enemyHex.y)).c_str()));
        EXPECT_TRUE(HostKeepsHex(cid, enemyHex, hit(0, true), ""));
        EXPECT_NE(ErrorLog().find("a 'a' message from player " + std::to_string(cid.LocalPlayerId()) +
                                      " was dropped: no unit of its side stands beside the hex it assaults",
                                  errorsBefore),
                  std::string::npos)
            << ErrorLog().substr(errorsBefore);
    }

    // Cid's team fires at it: there the team may lose, but never gain, and
    // the fire's results change the hex once.
    FireAt(cid, from, enemyHex);
    HostTakes(cid, enemyHex, hit(-1, false));
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, [&](Control& e) { e.StackAt(enemyHex.x, enemyHex.y).Clear(); }, ""));
    FireAt(cid, from, enemyHex);
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, hit(1, false), "it gives counters of the other side what they did not have"));
    // A fire's results end with its sender's next message of another kind.
    FireAt(cid, from, enemyHex);
    cid.SendChatLine("between", false);
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, hit(-1, false), ""));
    // Where the fire does not spread, nothing of the other side's changes.
    HexPos far(-1, -1);
    for (int x = 0; x < engine.Width() && far.x < 0; ++x)
        for (int y = 0; y < engine.Height() && far.x < 0; ++y)
            if (HeldByOtherSide(engine, HexPos(x, y), moving) && HexDistance(x, y, enemyHex.x, enemyHex.y) > 3)
                far = HexPos(x, y);
    ASSERT_GE(far.x, 0);
    EXPECT_TRUE(HostKeepsHex(cid, far, [&](Control& e) { e.StackAt(far.x, far.y).Clear(); }, ""));
}

TEST_F(DoctoredResultsTest, TerrainMarksChangeOnlyAsResultsChangeThemAndOnlyWhereTheSendersFireReaches)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(CidWithATeamAndAnEnemy(scene));
    TestModemMenu& cid = *scene.cid;
    Control& engine = cid.Engine();
    // Plain copies, which every compiler lets a lambda capture.
    const HexPos from = scene.from, step = scene.step, enemyHex = scene.enemyHex;
    ASSERT_EQ(engine.HexFlags(enemyHex.x, enemyHex.y) & (HexImpassable | HexApMine), 0u);
    const auto mark = [hex = enemyHex](std::uint32_t flags)
    { return [flags, hex](Control& e) { e.SetHexFlags(hex.x, hex.y, flags); }; };

    // Under the other side's team: no result makes a hex impassable, and
    // no fire of Cid's lays mines there.
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, mark(HexImpassable | HexApMine),
                             "it changes terrain marks that no result changes"));
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, mark(HexApMine),
                             "it changes terrain marks where its results do not reach"));
    // Nor in a hex of his own side's, as a phase start's hex.
    EXPECT_TRUE(HostKeepsHex(cid, step, [&](Control& e) { e.SetHexFlags(step.x, step.y, HexApMine); },
                             "it changes terrain marks where its results do not reach", true));

    // Fired at, the hex may take the mines a load scatters, never the mark.
    FireAt(cid, from, enemyHex);
    EXPECT_TRUE(HostKeepsHex(cid, enemyHex, mark(HexImpassable), ""));
    FireAt(cid, from, enemyHex);
    HostTakes(cid, enemyHex, mark(HexApMine));
}

TEST_F(DoctoredResultsTest, UnitsLeaveTheMapOnlyWhereTheyMayAndStepOnlyWithinTheMovementTheyHaveLeft)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(CidWithATeamAndAnEnemy(scene));
    TestModemMenu& cid = *scene.cid;
    Control& engine = cid.Engine();
    const HexPos from = scene.from;
    const HexPos step = scene.step;
    ASSERT_FALSE(engine.HasBlockedNeighbour(from.x, from.y) || engine.IsOwnExitHex(from.x, from.y));
    const auto empty = [hex = from](Control& e) { e.StackAt(hex.x, hex.y).Clear(); };

    // The team taken off the map by its hex alone, as a phase start's hex
    // and as a hex's results.
    EXPECT_TRUE(HostKeepsHex(cid, from, empty, "it takes counters off the map", true));
    EXPECT_TRUE(HostKeepsHex(cid, from, empty, "it takes counters off the map"));

    // With its movement spent, the team's column step into the hex beside it.
    const auto spend = [](Control& e, HexPos hex)
    {
        for (ListNode<Counter>* n = e.StackAt(hex.x, hex.y).First(); n; n = n->next)
            n->value.SetSpent(e.Allowance(n->value));
    };
    const List<Counter> fresh = engine.StackAt(from.x, from.y);
    const List<Counter> hostFresh = frame->Engine().StackAt(from.x, from.y);
    spend(engine, from);
    spend(frame->Engine(), from);
    EXPECT_TRUE(HostRefusesArrival(cid, 'g', from, step, "it moves counters where the battle does not let them go"));
    EXPECT_TRUE(frame->Engine().StackAt(step.x, step.y).IsEmpty());
    EXPECT_FALSE(frame->Engine().StackAt(from.x, from.y).IsEmpty());

    // With its movement, the same step reaches the host.
    engine.StackAt(from.x, from.y) = fresh;
    frame->Engine().StackAt(from.x, from.y) = hostFresh;
    ExpectColumnStepAgreed(cid, from, step);
}

TEST_F(DoctoredResultsTest, AUnitThatOnlyMovesIsNoLossTheStateValuesMayTally)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(CidWithATeamAndAnEnemy(scene));
    TestModemMenu& cid = *scene.cid;
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const HexPos from = scene.from;
    const HexPos step = scene.step;
    const Counter team = engine.StackAt(from.x, from.y).First()->value;
    ASSERT_GT(team.Strength(), 0);
    const std::string line = "a 'v' message from player " + std::to_string(cid.LocalPlayerId()) +
                             " was dropped: it raises losses or points by more than its results took";

    // The team's step by one message, then state values that tally all its
    // men lost: the host takes the step and refuses the values.
    {
        const std::string errorsBefore = ErrorLog();
        Selection moved(from, AllOf(engine, from));
        ASSERT_EQ(std::string(engine.MoveUnits(step, moved).c_str()), "");
        cid.SendTwoHexes(from.x, from.y, step.x, step.y);
        ExpectAgreed(cid, {from, step}, errorsBefore);
    }
    const std::string hostBefore = Losses(frame->Engine());
    const std::size_t errorsBefore = ErrorLog().size();
    Tally(engine, LossMen, moving, team.Strength(), team.Strength());
    SendState(cid);
    Tally(engine, LossMen, moving, -team.Strength(), -team.Strength());
    EXPECT_TRUE(WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; }))
        << ErrorLog().substr(errorsBefore);
    EXPECT_EQ(Losses(frame->Engine()), hostBefore);

    // Back by a column's step, the hex it leaves and then the hex it
    // enters, and the same values again (their refusal, logged once
    // already, is only counted).
    ExpectColumnStepAgreed(cid, step, from);
    Tally(engine, LossMen, moving, team.Strength(), team.Strength());
    SendState(cid);
    Tally(engine, LossMen, moving, -team.Strength(), -team.Strength());
    cid.SendChatLine("after the values", false);
    ASSERT_TRUE(WaitUntil(
        [&] { return std::string(frame->ChatLog().c_str()).find("Cid: after the values") != std::string::npos; }));
    EXPECT_EQ(Losses(frame->Engine()), hostBefore);
    EXPECT_EQ(Losses(engine), hostBefore);
}

// Objective changes from a player who does not command its side, alone
// ("b") or with a hex's contents: the host takes an objective's new owner
// only as the sender's units take it, and its points only as the sender's
// results change them.
class DoctoredObjectiveTest : public DoctoredResultsTest
{
protected:
    void SetObjective(TestModemMenu& cid, HexPos hex, int type, int points, int owner)
    {
        for (TestModemMenu* w : {frame.get(), &cid})
        {
            Objective& objective = w->Engine().ObjectiveAt(hex.x, hex.y);
            objective.type = type;
            objective.points = points;
            objective.variant = false;
            objective.owner = owner;
        }
    }
    // The hex's objective changed on the caller's battle only and sent with
    // the message of the letter ('b' the objective alone, 'g' the hex's
    // contents), the caller's objective put back: true once the host logged
    // the refusal, with its objective as it was.
    bool HostKeepsObjective(TestModemMenu& cid, char letter, HexPos hex, const std::function<void(Objective&)>& change,
                            const std::string& why)
    {
        Objective& objective = cid.Engine().ObjectiveAt(hex.x, hex.y);
        const Objective was = objective;
        const Objective host = frame->Engine().ObjectiveAt(hex.x, hex.y);
        const std::size_t errorsBefore = ErrorLog().size();
        change(objective);
        if (letter == 'b')
            cid.SendHexRecord(hex.x, hex.y);
        else
            cid.SendHexContents(hex.x, hex.y);
        objective = was;
        const std::string line = std::string("a '") + letter + "' message from player " +
                                 std::to_string(cid.LocalPlayerId()) + " was dropped: " + why;
        const bool logged = WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; });
        EXPECT_TRUE(logged) << ErrorLog().substr(errorsBefore);
        EXPECT_EQ(frame->Engine().ObjectiveAt(hex.x, hex.y), host);
        return logged;
    }
    // The caller's objective of the hex has reached the host.
    void ExpectObjectiveAgreed(TestModemMenu& cid, HexPos hex)
    {
        const Objective& caller = cid.Engine().ObjectiveAt(hex.x, hex.y);
        EXPECT_TRUE(WaitUntil([&] { return frame->Engine().ObjectiveAt(hex.x, hex.y) == caller; }))
            << frame->Engine().ObjectiveAt(hex.x, hex.y).owner << ' ' << frame->Engine().ObjectiveAt(hex.x, hex.y).points
            << " / " << caller.owner << ' ' << caller.points;
    }
};

TEST_F(DoctoredObjectiveTest, AnObjectiveChangesHandsOnlyWhereTheSendersUnitsTakeItAndAnExitGainsOnlyWhatLeftByIt)
{
    Scene scene;
    ASSERT_NO_FATAL_FAILURE(CidWithATeamAndAnEnemy(scene));
    TestModemMenu& cid = *scene.cid;
    Control& engine = cid.Engine();
    ASSERT_GT(engine.Version(), 5) << "the objective message names its owner";
    const HexPos from = scene.from, step = scene.step, enemyHex = scene.enemyHex;
    const int enemy = scene.enemy;
    const int own = engine.StackAt(from.x, from.y).First()->value.GetItem()->Nationality();
    const int theirs = engine.StackAt(enemyHex.x, enemyHex.y).FindNth(enemy)->value.GetItem()->Nationality();
    const HexPos far = EmptyHexAway(engine, from, 4);
    ASSERT_GE(far.x, 0);

    // The other side's objective across the map, taken where no unit
    // stands, alone and with the hex's contents; a collateral objective
    // damaged where no fire of the sender's reaches.
    SetObjective(cid, far, Objective::Held, 10, theirs);
    const auto takeIt = [own](Objective& o) { o.owner = own; };
    EXPECT_TRUE(HostKeepsObjective(cid, 'b', far, takeIt, "it changes an objective's owner as no unit in its hex takes it"));
    EXPECT_TRUE(HostKeepsObjective(cid, 'g', far, takeIt, "it changes an objective's owner as no unit in its hex takes it"));
    SetObjective(cid, far, Objective::Collateral, 10, theirs);
    EXPECT_TRUE(HostKeepsObjective(cid, 'b', far, [](Objective& o) { o.points += 20; },
                                   "it changes an objective's points where its results do not reach"));

    // The team steps into the hex of the other side's objective beside it
    // and takes it: the host takes the step and the new owner.
    SetObjective(cid, step, Objective::Held, 10, theirs);
    {
        const std::string errorsBefore = ErrorLog();
        Selection team(from, AllOf(engine, from));
        ASSERT_EQ(std::string(engine.MoveUnits(step, team).c_str()), "");
        ASSERT_EQ(engine.ObjectiveAt(step.x, step.y).owner, own);
        cid.SendTwoHexes(from.x, from.y, step.x, step.y);
        cid.SendHexRecord(step.x, step.y);
        ExpectAgreed(cid, {from, step}, errorsBefore);
        ExpectObjectiveAgreed(cid, step);
    }

    // Back onto an exit of its side.
    SetObjective(cid, from, Objective::Exit, 0, own);
    {
        const std::string errorsBefore = ErrorLog();
        Selection team(step, AllOf(engine, step));
        ASSERT_EQ(std::string(engine.MoveUnits(from, team).c_str()), "");
        cid.SendTwoHexes(step.x, step.y, from.x, from.y);
        ExpectAgreed(cid, {step, from}, errorsBefore);
    }
    // The hex contents that take it off the map, then at once the hex beside
    // it with the team back in it: the host takes the exit's points and
    // keeps the team off the map.
    {
        const std::size_t errorsBefore = ErrorLog().size();
        const List<Counter> leaving = engine.StackAt(from.x, from.y);
        Selection team(from, AllOf(engine, from));
        ASSERT_EQ(std::string(engine.Remove(team).c_str()), "");
        ASSERT_GT(engine.ObjectiveAt(from.x, from.y).points, 0);
        cid.SendHexContents(from.x, from.y);
        engine.StackAt(step.x, step.y) = leaving;
        cid.SendHexContents(step.x, step.y);
        engine.StackAt(step.x, step.y).Clear();
        cid.SendHexRecord(from.x, from.y);
        const std::string line = "a 'g' message from player " + std::to_string(cid.LocalPlayerId()) +
                                 " was dropped: it moves counters that did not stand in the hex they leave";
        EXPECT_TRUE(WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; }))
            << ErrorLog().substr(errorsBefore);
        ExpectObjectiveAgreed(cid, from);
        EXPECT_EQ(CountersOf(frame->Engine(), {from, step}), CountersOf(engine, {from, step}));
        EXPECT_TRUE(frame->Engine().StackAt(step.x, step.y).IsEmpty());
    }
    // The exit gains no more than what left by it.
    EXPECT_TRUE(HostKeepsObjective(cid, 'b', from, [](Objective& o) { o.points += 5; },
                                   "it raises an exit's points by more than it took off the map there"));
}

TEST_F(DoctoredMoveTest, StateValuesRaiseLossesOnlyByWhatTheResultsSentBeforeThemTook)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const int other = 1 - moving;
    const auto sendState = [&cid] { SendState(cid); };
    const auto losses = [](const Control& e) { return Losses(e); };
    const std::string hostBefore = losses(frame->Engine());
    const auto tally = [&engine](int row, int side, int count, int points) { Tally(engine, row, side, count, points); };
    // Values raised and lowered with no result before them, as the caller's
    // battle never held them.
    const auto refused = [&](int row, int side, int count, int points, const std::string& why)
    {
        const std::size_t errorsBefore = ErrorLog().size();
        tally(row, side, count, points);
        sendState();
        tally(row, side, -count, -points);
        const std::string line = "a 'v' message from player " + std::to_string(cid.LocalPlayerId()) +
                                 " was dropped: " + why;
        EXPECT_TRUE(WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; }))
            << ErrorLog().substr(errorsBefore);
        EXPECT_EQ(losses(frame->Engine()), hostBefore);
    };
    refused(LossMen, 0, 50, 900, "it raises losses or points by more than its results took");
    refused(LossMen, other, -500, -500, "it lowers losses or points");

    // Fire that takes a man off an enemy team: its hex, then the loss it tallied.
    const auto [enemyHex, enemyPosition] = CounterOf(cid, other, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);
    const Fire fire = BringIntoFire({frame.get(), &cid}, cid, moving, enemyHex, enemyPosition);
    ASSERT_GE(fire.firer.x, 0) << "a counter of the side to move may fire at the enemy team";
    const HexPos hex = fire.target;
    Counter& team = engine.StackAt(hex.x, hex.y).FindNth(fire.targetPosition)->value;
    ASSERT_GE(team.Strength(), 2);
    int loss = 1;
    ASSERT_FALSE(engine.ApplyLoss(team, loss));
    const std::string errorsBefore = ErrorLog();
    // The fire's animation comes before its results, as a fire sends them.
    cid.SendFireAnimation(&fire.position, 1, fire.firer.x, fire.firer.y, hex.x, hex.y);
    cid.SendHexContents(hex.x, hex.y);
    sendState();
    EXPECT_TRUE(WaitUntil([&] { return losses(frame->Engine()) == losses(engine); }))
        << losses(frame->Engine()) << "\n" << losses(engine);
    ExpectAgreed(cid, {hex}, errorsBefore);
    // The loss is spent: the same values raised once more are refused (the
    // refusal's line was logged once already; the repeat is counted).
    const std::string hostAfter = losses(frame->Engine());
    tally(LossMen, other, 1, 1);
    sendState();
    tally(LossMen, other, -1, -1);
    cid.SendChatLine("sent", false);
    ASSERT_TRUE(WaitUntil([&] { return std::string(frame->ChatLog().c_str()).find("Cid: sent") != std::string::npos; }));
    EXPECT_EQ(losses(frame->Engine()), hostAfter);
}

// Casualty records and zones come with the results of a fire: the host
// takes them only as far as those results reach.
class DoctoredFireResultTest : public DoctoredMoveTest
{
protected:
    // Sends the message from the caller; true once the host logged its
    // refusal for that reason.
    bool HostRefusesMessage(TestModemMenu& cid, const std::string& message, const std::string& why)
    {
        const std::size_t errorsBefore = ErrorLog().size();
        cid.SendRemoteMessage(String(message.c_str()));
        const std::string line = std::string("a '") + message[0] + "' message from player " +
                                 std::to_string(cid.LocalPlayerId()) + " was dropped: " + why;
        const bool logged = WaitUntil([&] { return ErrorLog().find(line, errorsBefore) != std::string::npos; });
        EXPECT_TRUE(logged) << ErrorLog().substr(errorsBefore);
        return logged;
    }

    // Waits until the host has taken everything the caller sent before.
    void Sync(TestModemMenu& cid, const std::string& word)
    {
        cid.SendChatLine(word.c_str(), false);
        ASSERT_TRUE(WaitUntil(
            [&] { return std::string(frame->ChatLog().c_str()).find("Cid: " + word) != std::string::npos; }));
    }

    static std::string CasualtyOf(const Counter& counter)
    {
        std::ostringstream out;
        out << "G ";
        counter.Write(out);
        return out.str();
    }

    static std::string ZoneText(const Zone& zone)
    {
        std::ostringstream out;
        out << "E ";
        zone.Write(out);
        return out.str();
    }

    static std::string ZonesOf(const Control& engine)
    {
        std::ostringstream out;
        for (const ListNode<Zone>* n = engine.Zones().First(); n; n = n->next)
        {
            n->value.Write(out);
            out << '\n';
        }
        return out.str();
    }
};

TEST_F(DoctoredFireResultTest, ACasualtyIsTakenOnlyForAUnitTheSendersResultsTookOffTheMap)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int other = 1 - engine.Side();
    const auto [enemyHex, enemyPosition] = CounterOf(cid, other, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);
    const Fire fire = BringIntoFire({frame.get(), &cid}, cid, engine.Side(), enemyHex, enemyPosition);
    ASSERT_GE(fire.firer.x, 0) << "a counter of the side to move may fire at the enemy team";
    const HexPos hex = fire.target;
    const int position = fire.targetPosition;
    const Counter team = engine.StackAt(hex.x, hex.y).FindNth(position)->value;
    const int eliminated = frame->Engine().Eliminated().Count();

    // The enemy team filed as a casualty while it stands in its hex.
    EXPECT_TRUE(HostRefusesMessage(cid, CasualtyOf(team), "it files a casualty for a unit still on the map"));
    EXPECT_EQ(frame->Engine().Eliminated().Count(), eliminated);

    // Fire destroys it: its animation, then its hex, the state values and
    // its casualty record, as a fire sends them.
    const std::string errorsBefore = ErrorLog();
    // The animation goes before the fire's results exist, as a fire sends it.
    cid.SendFireAnimation(&fire.position, 1, fire.firer.x, fire.firer.y, hex.x, hex.y);
    engine.DestroyCounter(hex.x, hex.y, engine.StackAt(hex.x, hex.y).FindNth(position));
    ASSERT_EQ(engine.Eliminated().Count(), eliminated + 1);
    cid.SendAreaFireResult(hex.x, hex.y, 0, "1");
    ASSERT_TRUE(WaitUntil([&] { return frame->Engine().Eliminated().Count() == eliminated + 1; })) << ErrorLog();
    EXPECT_EQ(frame->Engine().Eliminated().Last()->value.GetItem()->Id(), team.GetItem()->Id());
    ExpectAgreed(cid, {hex}, errorsBefore);

    // The same casualty once more, and one that the caller's results never
    // took off the map (the host's own took it off both).
    EXPECT_TRUE(HostRefusesMessage(cid, CasualtyOf(team),
                                   "it files a casualty for a unit its results did not take off the map"));
    const auto [otherHex, otherPosition] = CounterOf(cid, other, KindTeam, -2, false);
    ASSERT_GE(otherHex.x, 0);
    const Counter second = engine.StackAt(otherHex.x, otherHex.y).FindNth(otherPosition)->value;
    for (TestModemMenu* w : {frame.get(), &cid})
    {
        List<Counter>& stack = w->Engine().StackAt(otherHex.x, otherHex.y);
        stack.Remove(stack.FindNth(otherPosition));
    }
    cid.SendRemoteMessage(String(CasualtyOf(second).c_str()));
    Sync(cid, "after");
    EXPECT_EQ(frame->Engine().Eliminated().Count(), eliminated + 1);
}

TEST_F(DoctoredFireResultTest, AZoneIsTakenOnlyAtTheTargetOfItsSendersFireAndNoWiderThanIlluminationReaches)
{
    TestModemMenu& cid = HostWithCid();
    ASSERT_FALSE(HasFailure());
    Control& engine = cid.Engine();
    const int moving = engine.Side();
    const auto [enemyHex, enemyPosition] = CounterOf(cid, 1 - moving, KindTeam, -2, false);
    ASSERT_GE(enemyHex.x, 0);
    const Fire fire = BringIntoFire({frame.get(), &cid}, cid, moving, enemyHex, enemyPosition);
    ASSERT_GE(fire.firer.x, 0) << "a counter of the side to move may fire at the enemy team";
    const HexPos firer = fire.firer;
    const HexPos target = fire.target;
    const int firerPosition = fire.position;
    // The radius an illumination load of the battle lights.
    int radius = -1;
    for (const ListNode<WeaponType>* n = engine.Order().Weapons().First(); n && radius < 0; n = n->next)
        for (const ListNode<LoadType>* l = n->value.loads.First(); l && radius < 0; l = l->next)
            if (l->value.HasFlag(LoadType::Illumination))
                radius = l->value.explosionRadius;
    ASSERT_GE(radius, 0) << "the battle has an illumination load";
    const std::string zonesBefore = ZonesOf(frame->Engine());
    Zone zone;
    zone.side = moving;
    zone.x = target.x;
    zone.y = target.y;
    zone.radius = radius;

    // A zone with no fire before it.
    EXPECT_TRUE(HostRefusesMessage(cid, ZoneText(zone), "it sets a zone where its sender fired nothing"));
    // After a fire at the hex: a zone of the side not moving, and one wider
    // than any illumination reaches.
    const int positions[] = {firerPosition};
    cid.SendFireAnimation(positions, 1, firer.x, firer.y, target.x, target.y);
    Zone wrong = zone;
    wrong.side = 1 - moving;
    EXPECT_TRUE(HostRefusesMessage(cid, ZoneText(wrong), "it sets a zone of the side not moving"));
    Zone wide = zone;
    wide.radius = std::max(engine.Width(), engine.Height());
    ASSERT_GT(wide.radius, radius);
    EXPECT_TRUE(HostRefusesMessage(cid, ZoneText(wide), "it sets a zone wider than the battle's illumination reaches"));
    // Beside the fire's target.
    Zone beside = zone;
    beside.x = target.x == 0 ? 1 : target.x - 1;
    cid.SendRemoteMessage(String(ZoneText(beside).c_str()));
    Sync(cid, "beside");
    EXPECT_EQ(ZonesOf(frame->Engine()), zonesBefore);

    // The fire's results with the zone its illumination lit at the target.
    const std::string errorsBefore = ErrorLog();
    engine.AddZone(zone);
    cid.SendFireAnimation(positions, 1, firer.x, firer.y, target.x, target.y);
    cid.SendFireResult(firer.x, firer.y, target.x, target.y, 0, "");
    ASSERT_TRUE(WaitUntil([&] { return ZonesOf(frame->Engine()) == ZonesOf(engine); }))
        << ZonesOf(frame->Engine()) << ErrorLog();
    ExpectAgreed(cid, {firer, target}, errorsBefore);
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
    // The refusal of the idle links pushed out is written once; the others
    // like it are only counted, in the summary the session writes of what
    // it held back every little while (on a slow machine the run lasts
    // long enough for some). The summaries count no more refusals than
    // there were idle links.
    const std::string pushedOut = "Too many connections are waiting to join";
    int written = 0;
    long long counted = 0;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(pushedOut) == std::string::npos)
            continue;
        long long more = 0;
        const std::size_t summary = line.find(" more like it from links that had not greeted: refused: " + pushedOut);
        if (line.find("] Refused 127.0.0.1:") != std::string::npos)
            ++written;
        else if (summary != std::string::npos && std::istringstream(line.substr(line.rfind(']', summary) + 1)) >> more)
            counted += more;
        else
            ADD_FAILURE() << "neither the refusal nor a count of its repeats: " << line;
    }
    EXPECT_EQ(written, 1) << program.substr(logBefore);
    EXPECT_LT(counted, kPeers) << program.substr(logBefore);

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
