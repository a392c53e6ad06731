// Honest network play of the automatic opponent on both machines: two
// program windows in one process, one hosting the demo battle and one
// calling it over loopback, each handing its own side to the automatic
// opponent as its Commander does. The battle is played to its end, both
// windows pumping their events and each one's step timer driven; the phase
// end of one machine hands the play to the other. Honest play must never be
// refused: no machine may log a peer's message as dropped or not applied,
// and the machines must hold the same battle at every phase end and at the
// end.
//
// Every test run plays three seeds of a battle cut short after its second
// turn; TORVALE_NETWORK_SEEDS=<n> adds the whole battle for seeds 1 to n
// with the host playing either side. Every message the machines took, with
// the refusal lines after the one refused, is written to messages.log
// beside the test's logs. TORVALE_NETWORK_RESYNC=1 has the host send its
// battle before each of its phase ends and as each of its phases begins, so
// that every phase starts from the host's battle on both machines: a
// refusal then follows from that phase's own messages, never from an
// earlier refusal.

#include "PlayWindowFixture.h"
#include "modes/ModemMenuNetworkFixture.h"
#include "modes/SharedBattleText.h"

#include "IPAddressDialog.h"
#include "KeyDialog.h"
#include "NewModemDialog.h"
#include "PlayerDialog.h"
#include "VictoryDialog.h"

#include "Control.h"
#include "Counter.h"
#include "GameFiles.h"
#include "Random.h"

#include "system/Profile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One message a window took from its session: who sent it, its text, and
// how long the error log was when it was taken (the refusal lines its
// receivers wrote come after that).
struct Received
{
    int window = 0;
    std::uint32_t sender = 0;
    std::string text;
    std::uintmax_t logAt = 0;
    int turn = 0;
    int side = 0;
};

// The battle one machine held as its Commander ended a phase, and the one
// the other machine held as that phase end reached it: honest play keeps
// them the same.
struct PhaseEnd
{
    int turn = 0;
    int side = 0;
    std::string sent;
    std::string received;
    std::uintmax_t logAt = 0;
    // Its place among the messages the machines took.
    std::size_t order = 0;
};

// The program's window, telling the test every message it takes from its
// session.
class NetworkPlayWindow : public PlayWindow
{
public:
    using PlayWindow::PlayWindow;

    std::function<void(std::uint32_t, const std::string&)> onReceived;
    // Called as this machine's Commander ends the phase, before the phase
    // advances and the others are told.
    std::function<void()> onPhaseEnd;

    bool NextPhase(bool forced) override
    {
        if (forced && onPhaseEnd)
            onPhaseEnd();
        return PlayWindow::NextPhase(forced);
    }
    // Called as a phase begins, before its start is worked out.
    std::function<void()> onBeginPhase;

    bool BeginPhase() override
    {
        if (onBeginPhase)
            onBeginPhase();
        return PlayWindow::BeginPhase();
    }

protected:
    bool SessionPopMessage(String& text, std::uint32_t& sender) override
    {
        if (!PlayWindow::SessionPopMessage(text, sender))
            return false;
        if (onReceived)
            onReceived(sender, text.c_str());
        return true;
    }
};

// Every box is answered as a player who only wants to play on would: OK,
// and No to a question (nothing is saved).
class PlayOnPrompts : public RecordingPrompts
{
public:
    int messageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        RecordingPrompts::messageBox(text, caption, style);
        const unsigned buttons = style & 0xf;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
    }
};

// The lines one text holds and the other does not (as many times as it
// holds them more often), at most `limit` of each.
std::string Differences(const std::string& a, const std::string& b, const char* nameA, const char* nameB,
                        int limit = 25)
{
    auto lines = [](const std::string& text)
    {
        std::map<std::string, int> counted;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            ++counted[line];
        return counted;
    };
    const std::map<std::string, int> inA = lines(a), inB = lines(b);
    auto only = [limit](const std::map<std::string, int>& x, const std::map<std::string, int>& y, const char* name)
    {
        std::string out;
        int shown = 0;
        for (const auto& [line, n] : x)
        {
            const auto other = y.find(line);
            for (int extra = n - (other == y.end() ? 0 : other->second); extra > 0; --extra)
            {
                if (++shown > limit)
                    return out + "  ...\n";
                out += std::string("  only the ") + name + ": \"" + line + "\"\n";
            }
        }
        return out;
    };
    return only(inA, inB, nameA) + only(inB, inA, nameB);
}

struct RunCase
{
    int hostSide = 0;
    std::uint32_t seed = 0;
    // The battle ends after this turn (0: at the scenario's own end).
    int lastTurn = 0;
};

void PrintTo(const RunCase& run, std::ostream* out)
{
    *out << "host plays side " << run.hostSide << ", seed " << run.seed << ", last turn " << run.lastTurn;
}

// Every run plays three seeds of battles cut short after their second turn,
// the host playing either side; TORVALE_NETWORK_SEEDS=n adds the whole
// battle for seeds 1 to n, the host playing each side in turn.
std::vector<RunCase> RunCases()
{
    std::vector<RunCase> cases = {{0, 1, 2}, {1, 2, 2}, {0, 3, 2}};
    const char* asked = std::getenv("TORVALE_NETWORK_SEEDS");
    const int seeds = asked ? std::atoi(asked) : 0;
    for (int s = 1; s <= seeds; ++s)
        for (int side = 0; side < 2; ++side)
            cases.push_back({side, static_cast<std::uint32_t>(s), 0});
    return cases;
}

constexpr std::uint32_t kSeedBase = 20261216;

} // namespace

class NetworkAutomaticPlayTest : public PlayWindowFixture, public ::testing::WithParamInterface<RunCase>
{
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        m_folder = LinkedGameFolder("network", CurrentTestName());
        GameFiles::SetGameFolder(m_folder);
        // Any free port: tests run side by side.
        platform::Profile::writeString("Network", "port", "0");
        prompts.reset();
        recorder = std::make_unique<PlayOnPrompts>();
        // The turn banner and the end's victory screen may come on either
        // machine at any time.
        recorder->AnswerWhenever("BlankDialog", platform::DialogScript().ok());
        recorder->AnswerWhenever(VictoryDialog::kTemplate, platform::DialogScript().ok());
        m_resyncEachPhase = std::getenv("TORVALE_NETWORK_RESYNC") != nullptr;
    }

    void TearDown() override
    {
        caller.reset();
        host.reset();
        recorder.reset();
        PlayWindowFixture::TearDown();
    }

    std::unique_ptr<NetworkPlayWindow> MakeWindow(int index)
    {
        auto w = std::make_unique<NetworkPlayWindow>(StartValues(), "demo.scn");
        EXPECT_TRUE(w->ReadStartBattle()) << w->StartError();
        EXPECT_TRUE(w->createFrame("Torvale", platform::Rect{0, 0, 900, 700}, true));
        WaitForStart(*w);
        NetworkPlayWindow* made = w.get();
        w->onReceived = [this, index, made](std::uint32_t sender, const std::string& text)
        {
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(ErrorLogPath(), ec);
            const Control& engine = made->Engine();
            received.push_back({index, sender, text, ec ? 0 : size, engine.TurnNumber(), engine.Side()});
            m_lastActivity = std::chrono::steady_clock::now();
            if (m_resyncEachPhase && index == 1 && !text.empty() && text[0] == 's')
                m_beforeResync = SharedBattleText(BattleText(made->Engine()));
            if (text == "p" && m_resyncEachPhase && index == 1)
            {
                // The host's battle came before its phase end: the caller's
                // own side goes back to the automatic opponent.
                Control& own = made->Engine();
                own.SetAIControl(made->LocalSide(), false);
                own.SetManual(1 - made->LocalSide());
            }
            if (text == "p")
            {
                std::vector<PhaseEnd>& ends = phaseEnds[1 - index];
                const std::size_t k = m_phaseEndsReceived[index]++;
                if (k < ends.size())
                {
                    // The host's battle sent for the diagnosis just before
                    // its phase end: the caller's own before it came.
                    ends[k].received = m_beforeResync.empty() ? SharedBattleText(BattleText(made->Engine()))
                                                              : m_beforeResync;
                    m_beforeResync.clear();
                    ends[k].logAt = ec ? 0 : size;
                    ends[k].order = received.size();
                }
            }
        };
        // The host's own phase begins from its battle on both machines.
        w->onBeginPhase = [this, index, made]
        {
            if (m_resyncEachPhase && index == 0 && made->IsHostOrCaller() && made->IsLocalCommander())
                made->SendFullState();
        };
        w->onPhaseEnd = [this, index, made]
        {
            if (m_resyncEachPhase && index == 0)
                made->SendFullState();
            const Control& engine = made->Engine();
            phaseEnds[index].push_back(
                {engine.TurnNumber(), engine.Side(), SharedBattleText(BattleText(made->Engine())), "", 0, 0});
        };
        return w;
    }

    std::filesystem::path ErrorLogPath() const { return m_logs / "error.log"; }

    // The host opens the demo battle in network play as its player does:
    // Mode > Host, then the scenario with its side chosen (the other side
    // under fog of war); the caller calls it, takes the other side, becomes
    // its Commander and declines to choose the key.
    void Connect(int hostSide, int lastTurn)
    {
        host = MakeWindow(0);
        recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript().type(PlayerDialog::kNameId, "Hal").ok());
        ASSERT_TRUE(host->command(1101));
        ASSERT_EQ(host->Mode(), ModemMenu::Host);
        ASSERT_NE(host->Session(), nullptr);
        recorder->ExpectDialog(NewModemDialog::kTemplate,
                               platform::DialogScript()
                                   .check(hostSide == 0 ? NewModemDialog::kSide0 : NewModemDialog::kSide1)
                                   .check(NewModemDialog::kFog)
                                   .ok());
        ASSERT_TRUE(host->ReadScenario("demo.scn"));
        ASSERT_EQ(host->LocalSide(), hostSide);
        // A battle cut short ends at its last turn as the scenario's own
        // end would; the caller gets it with the battle.
        if (lastTurn > 0)
        {
            Control& engine = host->Engine();
            engine.SetLastTurn(std::min(engine.LastTurn(), lastTurn));
            engine.SetActualLastTurn(std::min(engine.ActualLastTurn(), lastTurn));
        }

        caller = MakeWindow(1);
        const std::string address = "127.0.0.1:" + std::to_string(host->Session()->ListenPort());
        recorder->ExpectDialog(PlayerDialog::kTemplate, platform::DialogScript()
                                                            .type(PlayerDialog::kNameId, "Cal")
                                                            .check(PlayerDialog::kSameSideId, false)
                                                            .ok());
        recorder->ExpectDialog(IPAddressDialog::kTemplate,
                               platform::DialogScript().type(IPAddressDialog::kAddressId, address).ok());
        recorder->ExpectDialog(KeyDialog::kTemplate, platform::DialogScript().cancel());
        ASSERT_TRUE(caller->command(1102));
        ASSERT_EQ(caller->Mode(), ModemMenu::Caller);
        const int callerSide = 1 - hostSide;
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                return caller->IsCommanderFlag() && caller->LocalSide() == callerSide &&
                       host->Roster(callerSide).Count() == 1 && caller->Roster(hostSide).Count() == 1;
            }))
            << "the caller commands side " << callerSide;
        ASSERT_TRUE(host->IsLocalCommander() || host->Engine().Side() != hostSide);
        ASSERT_TRUE(recorder->unexpected.empty()) << recorder->unexpected.front();
        ASSERT_EQ(SharedBattleText(BattleText(caller->Engine())), SharedBattleText(BattleText(host->Engine())))
            << "the caller holds the host's battle";
    }

    // Each Commander hands its side to the automatic opponent (the A/I
    // menu's "automatic" item of its side), with fast playback; the side
    // not moving first is handed over first, so that the other machine is
    // ready when the first phase ends.
    void HandOverToTheOpponent(int hostSide)
    {
        host->command(1701);
        caller->command(1701);
        const int callerSide = 1 - hostSide;
        NetworkPlayWindow* first = host->Engine().Side() == hostSide ? caller.get() : host.get();
        NetworkPlayWindow* second = first == host.get() ? caller.get() : host.get();
        const int firstSide = first == host.get() ? hostSide : callerSide;
        const int secondSide = 1 - firstSide;
        ASSERT_TRUE(first->command(1000 + firstSide * 3 + 1));
        ASSERT_EQ(first->Engine().AIControl(firstSide), 1);
        ASSERT_TRUE(second->command(1000 + secondSide * 3 + 1));
        ASSERT_EQ(second->Engine().AIControl(secondSide), 1);
    }

    // Pumps both windows' events and ticks each one's step timer until both
    // battles are over; false when nothing happened for the idle bound (a
    // hang) or the tick bound was reached.
    bool PlayToTheEnd(int maxTicks = 2000000)
    {
        using Clock = std::chrono::steady_clock;
        m_lastActivity = Clock::now();
        for (int ticks = 0; ticks < maxTicks; ++ticks)
        {
            platform::processEvents();
            bool stepped = false;
            for (NetworkPlayWindow* w : {host.get(), caller.get()})
                if (w->isTimerRunning(AIMenu::kStepTimer))
                {
                    w->OnTimer(AIMenu::kStepTimer);
                    stepped = true;
                }
            if (stepped)
            {
                m_lastActivity = Clock::now();
                continue;
            }
            if (host->IsCompleted() && caller->IsCompleted())
            {
                // What was sent after the last phase end arrives too.
                const auto quiet = Clock::now() + std::chrono::milliseconds(300);
                while (Clock::now() < quiet)
                {
                    platform::processEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return true;
            }
            if (Clock::now() - m_lastActivity > std::chrono::seconds(20))
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    struct Refusal
    {
        std::string line;
        std::uintmax_t at = 0;
    };

    // The error log's lines that say a peer's message was dropped or could
    // not be applied (and the counts of those held back), with where each
    // begins; the other WARNING and ERROR lines go to `others`.
    std::vector<Refusal> Refusals(std::vector<std::string>& others) const
    {
        std::vector<Refusal> refusals;
        std::ifstream in(ErrorLogPath(), std::ios::binary);
        std::string line;
        std::uintmax_t at = 0;
        while (std::getline(in, line))
        {
            const std::uintmax_t start = at;
            at += line.size() + 1;
            const bool refusal = line.find("was dropped") != std::string::npos ||
                                 line.find("could not be applied") != std::string::npos ||
                                 line.find("refusals of messages from player") != std::string::npos;
            if (refusal)
                refusals.push_back({line, start});
            else if (line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos)
                others.push_back(line);
        }
        return refusals;
    }

    // Where the refusal came: the turn and side at the refusing machine,
    // whether the battles still agreed at the phase end before it, and the
    // messages of the refused message's sender that the refusing machine
    // took last before the refusal line, the refused one last.
    std::string Context(const Refusal& refusal, std::size_t textLimit = 200) const
    {
        const std::size_t from = refusal.line.find("from player ");
        if (from == std::string::npos)
            return "";
        const std::uint32_t sender = static_cast<std::uint32_t>(std::stoul(refusal.line.substr(from + 12)));
        std::vector<const Received*> before;
        for (const Received& r : received)
            if (r.sender == sender && r.logAt <= refusal.at)
                before.push_back(&r);
        std::string out;
        if (!before.empty())
        {
            const PhaseEnd* last = nullptr;
            bool diverged = false;
            for (const auto& ends : phaseEnds)
                for (const PhaseEnd& e : ends)
                    if (!e.received.empty() && e.logAt <= refusal.at)
                    {
                        if (!last || e.logAt >= last->logAt)
                            last = &e;
                        diverged = diverged || e.sent != e.received;
                    }
            out += "    (turn " + std::to_string(before.back()->turn) + ", side " +
                   std::to_string(before.back()->side) + " to move; the battles " +
                   (diverged ? "had differed at an earlier phase end"
                             : last ? "agreed at every phase end before" : "agreed when the play began") +
                   ")\n";
        }
        const std::size_t first = before.size() > 8 ? before.size() - 8 : 0;
        for (std::size_t i = first; i < before.size(); ++i)
        {
            std::string text = before[i]->text;
            if (text.size() > textLimit)
                text = text.substr(0, textLimit) + "...";
            std::replace(text.begin(), text.end(), '\n', '/');
            out += std::string("    ") + (before[i]->window == 0 ? "host" : "caller") + " took from " +
                   std::to_string(sender) + ": " + text + "\n";
        }
        return out;
    }

    // Every message the machines took, in the order they took them, with
    // the refusal lines written while each was applied after it.
    void WriteMessageLog(const std::vector<Refusal>& refusals) const
    {
        std::ofstream out(m_logs / "messages.log", std::ios::binary);
        std::size_t next = 0;
        for (std::size_t i = 0; i < received.size(); ++i)
        {
            const Received& r = received[i];
            std::string text = r.text;
            std::replace(text.begin(), text.end(), '\n', '/');
            out << (r.window == 0 ? "host" : "caller") << " T" << r.turn << " S" << r.side << " took from "
                << r.sender << ": " << text << '\n';
            const std::uintmax_t end = i + 1 < received.size() ? received[i + 1].logAt : UINTMAX_MAX;
            for (; next < refusals.size() && refusals[next].at < end; ++next)
                out << "  REFUSED " << refusals[next].line << '\n';
        }
        // And how the battles differed at each phase end where they did.
        for (int w = 0; w < 2; ++w)
            for (const PhaseEnd& e : phaseEnds[static_cast<std::size_t>(w)])
                if (!e.received.empty() && e.sent != e.received)
                    out << "DIFFERENT at the end of turn " << e.turn << " side " << e.side << "'s phase (ended by the "
                        << (w == 0 ? "host" : "caller") << "):\n"
                        << Differences(e.sent, e.received, w == 0 ? "host" : "caller", w == 0 ? "caller" : "host");
    }

    // The first phase end at which the machines held different battles,
    // with the differences; empty when they always agreed.
    std::string FirstPhaseEndDifference() const
    {
        const PhaseEnd* first = nullptr;
        int by = 0;
        for (int w = 0; w < 2; ++w)
            for (const PhaseEnd& e : phaseEnds[static_cast<std::size_t>(w)])
                if (!e.received.empty() && e.sent != e.received && (!first || e.order < first->order))
                {
                    first = &e;
                    by = w;
                }
        if (!first)
            return "";
        std::string all = "phase ends:";
        for (int w = 0; w < 2; ++w)
            for (const PhaseEnd& e : phaseEnds[static_cast<std::size_t>(w)])
                all += std::string(" [") + (w == 0 ? "host" : "caller") + " T" + std::to_string(e.turn) + " S" +
                       std::to_string(e.side) + (e.received.empty() ? " unreceived" : e.sent == e.received ? " same" : " DIFF") + "]";
        return all + "\n" + std::string("at the end of turn ") + std::to_string(first->turn) + " side " +
               std::to_string(first->side) + "'s phase (ended by the " + (by == 0 ? "host" : "caller") + "):\n" +
               Differences(first->sent, first->received, by == 0 ? "host" : "caller", by == 0 ? "caller" : "host");
    }

    std::filesystem::path m_folder;
    std::unique_ptr<PlayOnPrompts> recorder;
    std::unique_ptr<NetworkPlayWindow> host;
    std::unique_ptr<NetworkPlayWindow> caller;
    std::vector<Received> received;
    // The phase ends each machine's Commander made (host 0, caller 1).
    std::array<std::vector<PhaseEnd>, 2> phaseEnds;
    std::array<std::size_t, 2> m_phaseEndsReceived{};
    std::chrono::steady_clock::time_point m_lastActivity;
    // Diagnosis: the host sends its battle before each of its phase ends
    // and as each of its phases begins, so that every phase starts from the
    // same battle on both machines and its refusals are not the
    // consequences of earlier ones.
    bool m_resyncEachPhase = false;
    std::string m_beforeResync;
};

TEST_P(NetworkAutomaticPlayTest, BothOpponentsPlayTheBattleToItsEndWithNoMessageRefusedAndTheSameBattle)
{
    const RunCase run = GetParam();
    const std::uint32_t seed = kSeedBase + run.seed;
    SetSeedProvider([seed] { return seed; });
    SeedRandom(seed);
    ASSERT_NO_FATAL_FAILURE(Connect(run.hostSide, run.lastTurn));
    ASSERT_NO_FATAL_FAILURE(HandOverToTheOpponent(run.hostSide));
    const int startTurn = host->Engine().TurnNumber();

    const bool ended = PlayToTheEnd();
    EXPECT_TRUE(ended) << "the battle stopped at turn " << host->Engine().TurnNumber() << " side "
                       << host->Engine().Side() << " on the host, turn " << caller->Engine().TurnNumber() << " side "
                       << caller->Engine().Side() << " on the caller";
    EXPECT_GT(host->Engine().TurnNumber(), startTurn);
    EXPECT_TRUE(host->IsCompleted());
    EXPECT_TRUE(caller->IsCompleted());
    EXPECT_TRUE(recorder->unexpected.empty()) << recorder->unexpected.front();

    std::vector<std::string> others;
    const std::vector<Refusal> refusals = Refusals(others);
    WriteMessageLog(refusals);
    std::string told = "(every message the machines took: " + (m_logs / "messages.log").string() + ")\n";
    for (const Refusal& r : refusals)
        told += "  " + r.line + "\n" + Context(r);
    EXPECT_TRUE(refusals.empty()) << refusals.size() << " refusals of honest messages (host is player "
                                  << host->LocalPlayerId() << ", caller " << caller->LocalPlayerId() << "):\n"
                                  << told;
    std::string otherLines;
    for (const std::string& line : others)
        otherLines += "  " + line + "\n";
    if (!others.empty())
        std::cout << "other warnings and errors:\n" << otherLines;

    std::size_t phaseEndsSeen = 0;
    for (const auto& ends : phaseEnds)
        for (const PhaseEnd& e : ends)
            phaseEndsSeen += e.received.empty() ? 0 : 1;
    EXPECT_GT(phaseEndsSeen, 2u) << "the phase ends reached the other machine";
    const std::string firstDifference = FirstPhaseEndDifference();
    EXPECT_TRUE(firstDifference.empty()) << "the battles first differed " << firstDifference;

    const std::string hostBattle = SharedBattleText(BattleText(host->Engine()));
    const std::string callerBattle = SharedBattleText(BattleText(caller->Engine()));
    EXPECT_TRUE(hostBattle == callerBattle) << "the battles differ:\n"
                                            << Differences(hostBattle, callerBattle, "host", "caller");
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetworkAutomaticPlayTest, ::testing::ValuesIn(RunCases()),
                         [](const ::testing::TestParamInfo<RunCase>& info)
                         {
                             return "HostPlaysSide" + std::to_string(info.param.hostSide) + "Seed" +
                                    std::to_string(info.param.seed) +
                                    (info.param.lastTurn > 0 ? "Turns" + std::to_string(info.param.lastTurn)
                                                             : std::string("WholeBattle"));
                         });
