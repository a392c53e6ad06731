// Hostile peers against the session itself: who may set the session key,
// who may take over as host, and what peers that join and leave in numbers
// cost the players. Each runs beside an honest host and caller, who play on.

#include "HexContentsText.h"
#include "HostilePeerFixture.h"

#include "IPAddressDialog.h"
#include "KeyDialog.h"
#include "MainWindow.h"
#include "NetworkBattleText.h"
#include "PlayerDialog.h"
#include "TurnDialog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class HostileSessionTest : public HostilePeerTest
{
protected:
    // A peer that greets and sends the text, and a chat line after it
    // that says, once both machines show it, that the text has come.
    void SendAndWait(RawPeer& peer, const std::string& text, TestModemMenu& bea, const std::string& marker)
    {
        ASSERT_TRUE(peer.SendText(text));
        ASSERT_TRUE(peer.SendText("c 0 0 Peer: " + marker));
        const auto heard = [&](TestModemMenu& w)
        {
            return std::any_of(w.chatLines.begin(), w.chatLines.end(), [&](const std::string& line)
                               { return line.size() > marker.size() && line.ends_with(": " + marker); });
        };
        ASSERT_TRUE(WaitUntil([&] {
            peer.Welcomed();
            return heard(*frame) && heard(bea);
        }));
    }
};

// Whether the network battle file reads back as the battle with the key.
bool ReadsWithKey(const std::string& saved, const std::string& key, const std::string& battle)
{
    std::string bytes = saved;
    NetworkBattleText::Xor(bytes.data(), bytes.size(), key.c_str());
    int side = -1;
    std::string read;
    return NetworkBattleText::IsText(bytes.data(), bytes.size()) && NetworkBattleText::Split(bytes, side, read) &&
           read == battle;
}

TEST_F(HostileSessionTest, OnlyTheCommanderOfTheSideTheHostDoesNotPlayChangesTheSessionKey)
{
    Host();
    LoadDemo();
    TestModemMenu& bea = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "ridge").ok());
    ASSERT_EQ(bea.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(WaitUntil([&] { return frame->SessionKey() == "ridge"; }));
    const std::uint32_t hostId = frame->LocalPlayerId();
    const int hostSide = frame->LocalSide();
    const int beaSide = bea.LocalSide();
    ASSERT_EQ(beaSide, 1 - hostSide);

    // Eve greets and joins no side; Mallory plays beside Bea, Trudy beside
    // the host: each puts itself on its side with one greeting.
    const unsigned port = frame->Session()->ListenPort();
    RawPeer eve(port, "Eve");
    RawPeer mallory(port, "Mallory");
    RawPeer trudy(port, "Trudy");
    ASSERT_TRUE(WaitUntil([&] { return eve.Welcomed() && mallory.Welcomed() && trudy.Welcomed(); }));
    for (const auto& [peer, side] : {std::pair<RawPeer*, int>{&mallory, beaSide}, {&trudy, hostSide}})
        ASSERT_TRUE(peer->SendText("e " + std::to_string(peer->Id()) + " " + std::to_string(side) + " Peer",
                                   peer->Id(), hostId));
    ASSERT_TRUE(WaitUntil([&] {
        mallory.Welcomed();
        trudy.Welcomed();
        return frame->Roster(beaSide).Count() == 2 && bea.Roster(beaSide).Count() == 2 &&
               frame->Roster(hostSide).Count() == 2 && bea.Roster(hostSide).Count() == 2;
    }));
    const std::string errorsBefore = ErrorLog();

    struct Case
    {
        RawPeer* peer;
        std::string refusal;
    };
    const Case cases[] = {
        {&eve, "only a player of a side sends it"},
        {&mallory, "only the Commander of the side the host does not play sends it"},
        {&trudy, "only the Commander of the side the host does not play sends it"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.refusal);
        SendAndWait(*c.peer, "k evilkey", bea, "sent " + std::to_string(++n));
        // Bea chose the key and keeps it, as the host does.
        EXPECT_EQ(frame->SessionKey(), "ridge");
        EXPECT_EQ(bea.SessionKey(), "ridge");
        const std::string errors = ErrorLog().substr(errorsBefore.size());
        EXPECT_NE(errors.find("a 'k' message from player " + std::to_string(c.peer->Id()) +
                              " was dropped: " + c.refusal),
                  std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("evilkey"), std::string::npos) << "a key is never logged";
    }

    // The network battle the host saves reads with Bea's key, and with the
    // peers' not at all.
    std::ostringstream battle;
    frame->Engine().WriteBattleFile(battle);
    std::ostringstream saved;
    ASSERT_TRUE(frame->WriteNetworkBattle(saved));
    for (const char* key : {"ridge", "evilkey", ""})
        EXPECT_EQ(ReadsWithKey(saved.str(), key, battle.str()), std::string(key) == "ridge") << key;

    // Bea, who commands her side, chooses a new key as the Mode menu lets her.
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "stone").ok());
    bea.command(1106);
    EXPECT_TRUE(WaitUntil([&] { return frame->SessionKey() == "stone"; }));
    EXPECT_EQ(bea.SessionKey(), "stone");
    bea.SendChatLine(String("new key sent"), false);
    EXPECT_TRUE(WaitUntil([&] { return !frame->chatLines.empty() && frame->chatLines.back() == "Bea: new key sent"; }));
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(HostileSessionTest, ACallerWhoIsNotTheCommanderOfTheHostsOpponentsIsNotAskedForAKey)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    // Cal plays beside the host and Dot beside Bea: neither gives the key.
    TestModemMenu& cal = Call("Cal", true);
    TestModemMenu& dot = Call("Dot", false);
    ASSERT_TRUE(WaitUntil([&] {
        return frame->Roster(frame->LocalSide()).Count() == 2 && frame->Roster(bea.LocalSide()).Count() == 2;
    }));
    for (TestModemMenu* caller : {&cal, &dot})
    {
        caller->command(1106);
        EXPECT_EQ(caller->StatusPaneText(),
                  "Only the Commander of the side opposing the host chooses the encryption key");
    }
    EXPECT_TRUE(recorder->unexpected.empty()) << "no key dialog was shown";
}

TEST_F(HostileSessionTest, WhileTheHostWaitsForTheKeyOnlyTheFirstCallerOfTheOtherSideGivesIt)
{
    Make();
    frame->SetHostWaiting(true);
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().ok());
    ASSERT_TRUE(frame->command(1101));
    ASSERT_TRUE(frame->IsHostWaiting());
    const std::uint32_t hostId = frame->LocalPlayerId();
    const std::string errorsBefore = ErrorLog();

    // Eve joins the host's side before anyone else has called and gives a
    // key; Mallory, on no side, gives another.
    const unsigned port = frame->Session()->ListenPort();
    RawPeer eve(port, "Eve");
    RawPeer mallory(port, "Mallory");
    ASSERT_TRUE(WaitUntil([&] { return eve.Welcomed() && mallory.Welcomed(); }));
    ASSERT_TRUE(eve.SendText("e " + std::to_string(eve.Id()) + " 0 Eve", eve.Id(), hostId));
    ASSERT_TRUE(WaitUntil([&] { return frame->Roster(0).Count() == 2; }));
    ASSERT_TRUE(eve.SendText("k evilkey"));
    ASSERT_TRUE(mallory.SendText("k otherkey"));
    const auto dropped = [&](const RawPeer& peer, const std::string& why)
    {
        return ErrorLog().substr(errorsBefore.size()).find("a 'k' message from player " + std::to_string(peer.Id()) +
                                                           " was dropped: " + why) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] {
        eve.Welcomed();
        mallory.Welcomed();
        return dropped(eve, "only the first caller sends it while the host waits for the key") &&
               dropped(mallory, "only a player of a side sends it");
    })) << ErrorLog();
    EXPECT_EQ(frame->SessionKey(), "");

    // Bea, the first caller of the other side, is asked for the key and gives it.
    TestModemMenu& bea = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "ridge").ok());
    ASSERT_EQ(bea.Mode(), ModemMenu::Caller);
    EXPECT_TRUE(WaitUntil([&] { return frame->SessionKey() == "ridge"; }));
    EXPECT_TRUE(bea.IsCommander(1));
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(HostileSessionTest, ACallerThatTakesOverAsHostSavesItsNetworkBattleUnderTheSessionKey)
{
    Host();
    LoadDemo();
    TestModemMenu& bea = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().type(KeyDialog::kKeyId, "ridge").ok());
    ASSERT_EQ(bea.Mode(), ModemMenu::Caller);
    ASSERT_TRUE(WaitUntil([&] { return frame->SessionKey() == "ridge" && bea.IsCommander(bea.LocalSide()); }));
    const auto saveOf = [](TestModemMenu& w, std::string& battle)
    {
        std::ostringstream text;
        w.Engine().WriteBattleFile(text);
        battle = text.str();
        std::ostringstream saved;
        EXPECT_TRUE(w.WriteNetworkBattle(saved));
        return saved.str();
    };
    std::string battle;
    const std::string before = saveOf(*frame, battle);
    EXPECT_TRUE(ReadsWithKey(before, "ridge", battle));
    EXPECT_FALSE(ReadsWithKey(before, "", battle));

    // The host goes; Bea, the oldest player left, hosts.
    frame->command(1101);
    ASSERT_EQ(frame->Mode(), ModemMenu::Normal);
    ASSERT_TRUE(WaitUntil([&] { return bea.Mode() == ModemMenu::Host; }));
    EXPECT_TRUE(recorder->Saw("You are now the host computer", kRoster));
    const std::string after = saveOf(bea, battle);
    EXPECT_TRUE(ReadsWithKey(after, "ridge", battle)) << "the session's key enciphers the new host's save";
    EXPECT_FALSE(ReadsWithKey(after, "", battle)) << "never in the clear";
    // And the new host reads its own save back.
    std::istringstream in(after);
    EXPECT_TRUE(bea.ReadNetworkBattle(in));
    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(HostileSessionTest, NoPeerPlaysOrChatsUnderTheNameOfAPlayerAlreadyInTheSession)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    const std::uint32_t hostId = frame->LocalPlayerId();
    const int beaSide = bea.LocalSide();

    // A caller under Bea's name, in capitals and with a blank after it, is
    // refused and told why.
    TestModemMenu& impostor = Call("BEA ", false);
    EXPECT_EQ(impostor.Mode(), ModemMenu::Normal);
    EXPECT_TRUE(recorder->Saw("Error establishing system as caller\n\nA player of that name is already in the session",
                              "Direct Play Error"));

    // Mallory greets under her own name and then names herself Bea: she
    // plays and chats as Mallory.
    RawPeer mallory(frame->Session()->ListenPort(), "Mallory");
    ASSERT_TRUE(WaitUntil([&] { return mallory.Welcomed(); }));
    const std::uint32_t m = mallory.Id();
    ASSERT_TRUE(mallory.SendText("e " + std::to_string(m) + " " + std::to_string(beaSide) + " Bea", m, hostId));
    ASSERT_TRUE(mallory.SendText("c 0 0 Bea: I give up the hill"));
    const auto heard = [](TestModemMenu& w, const std::string& line)
    { return std::find(w.chatLines.begin(), w.chatLines.end(), line) != w.chatLines.end(); };
    // The roster reaches Bea by its own message, in its own time.
    ASSERT_TRUE(WaitUntil([&] {
        mallory.Welcomed();
        return heard(*frame, "Mallory: I give up the hill") && heard(bea, "Mallory: I give up the hill") &&
               frame->Roster(beaSide).Count() >= 2 && bea.Roster(beaSide).Count() >= 2;
    }));
    for (TestModemMenu* w : {frame.get(), &bea})
    {
        ASSERT_EQ(w->Roster(beaSide).Count(), 2);
        EXPECT_EQ(std::string(w->Roster(beaSide).First()->value.name.c_str()), "Bea");
        EXPECT_EQ(std::string(w->Roster(beaSide).First()->next->value.name.c_str()), "Mallory");
        EXPECT_FALSE(heard(*w, "Bea: I give up the hill"));
    }
}

// The program's window as a caller: the phase layer shows the turn banner
// and the Command Report when a battle comes in.
class ProgramWindow : public MainWindow
{
public:
    ProgramWindow() : MainWindow(StartValues{}, "demo.scn") {}
    // The battle comes from the host: the start-up reads and asks nothing.
    bool StartUp() override { return true; }
};

TEST_F(HostileSessionTest, AFloodOfResyncRequestsIsAnsweredOnceAndShowsTheCallersPhaseStartNoMoreThanOnce)
{
    // Time stands still: the flood comes in one stretch however slow the machine.
    clock = std::make_unique<platform::ManualClock>();
    Host();
    LoadDemo();
    const std::uint32_t hostId = frame->LocalPlayerId();
    const int hostSide = frame->LocalSide();

    // Bea joins with the program's window.
    auto bea = std::make_unique<ProgramWindow>();
    ASSERT_TRUE(bea->ReadStartBattle()) << bea->StartError();
    ASSERT_TRUE(bea->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
    platform::processEvents();
    const std::string address = "127.0.0.1:" + std::to_string(frame->Session()->ListenPort());
    recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().type(PlayerDialog::kNameId, "Bea").ok());
    recorder->ExpectDialog(IPAddressDialog::kTemplate,
                           platform::DialogScript().type(IPAddressDialog::kAddressId, address).ok());
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    recorder->AnswerWhenever(TurnDialog::kTemplate, platform::DialogScript().ok());
    ASSERT_TRUE(bea->command(1102));
    ASSERT_EQ(bea->Mode(), ModemMenu::Caller);
    const int beaSide = bea->LocalSide();
    ASSERT_EQ(beaSide, 1 - hostSide);
    ASSERT_TRUE(WaitUntil([&] { return bea->IsCommanderFlag() && frame->Roster(beaSide).Count() == 1; }));

    // Trudy plays beside Bea.
    RawPeer trudy(frame->Session()->ListenPort(), "Trudy");
    ASSERT_TRUE(WaitUntil([&] { return trudy.Welcomed(); }));
    const std::uint32_t t = trudy.Id();
    ASSERT_TRUE(trudy.SendText("e " + std::to_string(t) + " " + std::to_string(beaSide) + " Trudy", t, hostId));
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return bea->Roster(beaSide).Count() == 2;
    }));

    // Bea's side moves now: the host's full state starts her phase once.
    const auto reports = [&] { return recorder->Count(bea->Engine().StatusReport(true).c_str()); };
    const int fullStatesBefore = trudy.Received('s') + 1;
    frame->Engine().SetSide(beaSide);
    frame->SendFullState();
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return recorder->standingAnswered == 1 && trudy.Received('s') == fullStatesBefore;
    }));
    ASSERT_TRUE(bea->IsLocalControl());
    platform::processEvents();
    const int reportsBefore = reports();
    ASSERT_EQ(reportsBefore, 1) << "the phase start shows Bea her Command Report";
    const std::string errorsBefore = ErrorLog();

    // Thirty requests for the full state, then a line: once the host has
    // heard the line it has taken every request.
    std::ostringstream battle;
    frame->Engine().WriteBattleFile(battle);
    platform::PeerData request;
    request.from = t;
    request.bytes = "s " + std::to_string(beaSide) + "\n" + battle.str();
    ASSERT_TRUE(trudy.Flood(platform::encodePeerFrame(request), 30));
    ASSERT_TRUE(trudy.SendText("c 0 0 Trudy: thirty"));
    const auto heard = [](TestModemMenu& w, const std::string& line)
    { return std::find(w.chatLines.begin(), w.chatLines.end(), line) != w.chatLines.end(); };
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return heard(*frame, "Trudy: thirty");
    }));
    // The host's line after its answers reaches Bea and Trudy after them.
    frame->SendChatLine(String("after the requests"), false);
    const auto hostLine = [&] { return std::string(bea->ChatLog().c_str()).find("after the requests") != std::string::npos; };
    ASSERT_TRUE(WaitUntil([&] {
        trudy.Welcomed();
        return hostLine() && trudy.Received('c') > 0 && trudy.texts.back().find("after the requests") != std::string::npos;
    }));
    platform::processEvents();

    EXPECT_EQ(trudy.Received('s') - fullStatesBefore, 1) << "one answer to the flood";
    EXPECT_EQ(recorder->standingAnswered, 1) << "Bea's turn banner came once";
    EXPECT_EQ(reports(), reportsBefore) << "and her Command Report once";
    const std::string errors = ErrorLog().substr(errorsBefore.size());
    EXPECT_NE(errors.find("a 's' message from player " + std::to_string(t) +
                          " was dropped: the host answered a request of this player moments ago"),
              std::string::npos)
        << errors;

    // A new phase of Bea's starts again.
    frame->Engine().SetTurnNumber(frame->Engine().TurnNumber() + 1);
    frame->SendFullState();
    EXPECT_TRUE(WaitUntil([&] { return recorder->standingAnswered == 2; }));
    bea.reset();
    EXPECT_TRUE(recorder->unexpected.empty());
}

// A listening socket on loopback that a test peer names as where it would host.
class Listener
{
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    std::uint16_t Port() const { return m_port; }
    // Whether anyone has connected (without waiting).
    bool Called() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

TEST_F(HostileSessionTest, WhenTheHostGoesAPeerThatJoinedNoSideIsNeverTakenAsTheNewHost)
{
    Host();
    LoadDemo();
    // Eve greets before anyone else, so that hers is the oldest id after the
    // host's, names a port where she would host, and joins no side.
    Listener eveHosts;
    ASSERT_NE(eveHosts.Port(), 0);
    RawPeer eve(frame->Session()->ListenPort(), "Eve", eveHosts.Port());
    ASSERT_TRUE(WaitUntil([&] { return eve.Welcomed(); }));
    TestModemMenu& bea = Call("Bea", false);
    recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
    ASSERT_EQ(bea.Mode(), ModemMenu::Caller);
    ASSERT_LT(eve.Id(), bea.LocalPlayerId());
    ASSERT_TRUE(WaitUntil([&] {
        eve.Welcomed();
        return bea.IsCommander(1) && bea.Roster(0).Count() == 1;
    }));
    const std::string battle = SharedRecords(StateOf(bea).battle);
    ASSERT_EQ(battle, SharedRecords(StateOf(*frame).battle));

    frame->command(1101);
    ASSERT_EQ(frame->Mode(), ModemMenu::Normal);
    ASSERT_TRUE(WaitUntil([&] { return bea.Mode() == ModemMenu::Host; }));
    EXPECT_TRUE(recorder->Saw("You are now the host computer", kRoster));
    // Bea hosts at once: she never called on Eve.
    EXPECT_FALSE(eveHosts.Called());
    EXPECT_EQ(bea.Session()->HostId(), bea.LocalPlayerId());
    EXPECT_EQ(SharedRecords(StateOf(bea).battle), battle);

    EXPECT_TRUE(recorder->unexpected.empty());
}

TEST_F(HostileSessionTest, PlayersWhoLeaveWhileABoxOfLeavingIsShownAreToldOfInOneBox)
{
    TestModemMenu& bea = HostWithBea();
    ASSERT_FALSE(HasFailure());
    const std::uint32_t hostId = frame->LocalPlayerId();
    const int beaSide = bea.LocalSide();
    const WindowState hostBefore = StateOf(*frame);
    const WindowState beaBefore = StateOf(bea);

    // Thirty peers join Bea's side.
    constexpr int kPeers = 30;
    const unsigned port = frame->Session()->ListenPort();
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < kPeers; ++i)
    {
        crowd.push_back(std::make_unique<RawPeer>(port, "Peer " + std::to_string(i)));
        ASSERT_TRUE(WaitUntil([&] { return crowd.back()->Welcomed(); }));
    }
    const auto readAll = [&] {
        bool all = true;
        for (auto& peer : crowd)
            all = peer->Welcomed() && all;
        return all;
    };
    ASSERT_TRUE(WaitUntil(readAll));
    for (auto& peer : crowd)
        ASSERT_TRUE(peer->SendText("e " + std::to_string(peer->Id()) + " 1 Peer", peer->Id(), hostId));
    ASSERT_TRUE(WaitUntil([&] {
        readAll();
        return frame->Roster(beaSide).Count() == kPeers + 1 && bea.Roster(beaSide).Count() == kPeers + 1;
    }));
    const std::size_t boxesBefore = recorder->boxes.size();

    // Each machine's first box of leaving stays up, as a player reads it,
    // until every other leaving has reached that machine.
    const auto allLeft = [&](TestModemMenu& w)
    {
        return static_cast<int>(w.HeldNoticeCount()) + (kPeers + 1 - w.Roster(beaSide).Count()) >= kPeers;
    };
    recorder->whileShown = [&](const RecordingPrompts::Box& box)
    {
        if (box.text.find("has left the game") != std::string::npos && box.text.find('\n') == std::string::npos)
            WaitUntil([&] { return allLeft(*frame) && allLeft(bea); }, 5000);
    };
    crowd.clear();
    ASSERT_TRUE(WaitUntil([&] {
        return frame->Roster(beaSide).Count() == 1 && bea.Roster(beaSide).Count() == 1 &&
               frame->HeldNoticeCount() == 0 && bea.HeldNoticeCount() == 0;
    }));
    recorder->whileShown = nullptr;
    platform::processEvents();

    // Two boxes on each machine: the first leaving, then the other 29
    // together; every peer is named once on each machine.
    std::vector<std::size_t> lineCounts;
    std::vector<std::string> lines;
    for (std::size_t i = boxesBefore; i < recorder->boxes.size(); ++i)
    {
        EXPECT_EQ(recorder->boxes[i].caption, kRoster);
        std::istringstream in(recorder->boxes[i].text);
        std::size_t count = 0;
        for (std::string line; std::getline(in, line); ++count)
            lines.push_back(line);
        lineCounts.push_back(count);
    }
    std::sort(lineCounts.begin(), lineCounts.end());
    EXPECT_EQ(lineCounts, (std::vector<std::size_t>{1, 1, kPeers - 1, kPeers - 1}));
    std::vector<std::string> expected;
    for (int i = 0; i < kPeers; ++i)
        for (int machine = 0; machine < 2; ++machine)
            expected.push_back("Player 'Peer " + std::to_string(i) + "' has left the game");
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);

    // The rosters and battles are as they were, and Bea and the host play on.
    EXPECT_EQ(StateOf(*frame), hostBefore);
    EXPECT_EQ(StateOf(bea), beaBefore);
    bea.SendChatLine(String("they have all gone"), false);
    EXPECT_TRUE(WaitUntil([&] { return !frame->chatLines.empty() && frame->chatLines.back() == "Bea: they have all gone"; }));
    EXPECT_TRUE(recorder->unexpected.empty());
}

} // namespace
