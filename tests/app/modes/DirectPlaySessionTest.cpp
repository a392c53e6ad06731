// The network session of the host and caller modes, on loopback: a host and
// callers in this process, each session on its own network thread over real
// sockets, each notifying a window that takes the queued items as the main
// window does. Every wait runs the event loop until a condition holds, bounded.
#include "DirectPlaySession.h"
#include "LoopbackConnect.h"

#include "GameFiles.h"
#include "Logging.h"
#include "Units.h"

#include "net/PeerFrame.h"
#include "system/Profile.h"
#include "window/Application.h"
#include "window/Window.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Pending events are processed before each check of the condition, so notices already queued for
// the windows are handled first. The condition is checked before the deadline, so it is tried at
// least once, even with a bound of 0, and a success on the last pass still counts. False means the
// bound, 15000 ms by default, ran out; callers wrap it in ASSERT_TRUE because what follows relies
// on the awaited events.
bool WaitUntil(const std::function<bool()>& condition, int boundMs = 15000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    for (;;)
    {
        platform::processEvents();
        if (condition())
            return true;
        if (Clock::now() > end)
            return false;
        // The short sleep keeps the loop from spinning and leaves processor time to the sessions'
        // network threads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One handled notice in a flat form, so a test can compare a whole history with a literal list.
// Equality takes in all three fields: a text with the right words but the wrong sender does not
// match.
struct Event
{
    std::string kind;     // "joined", "left", "host", "text"
    std::string name;     // the player's name, or the text
    std::uint32_t id = 0; // the player, the sender or the new host
    bool operator==(const Event& o) const { return kind == o.kind && name == o.name && id == o.id; }
};

// Google Test finds this by argument lookup and prints readable events when a comparison fails. It
// has to stay in the namespace of Event for that.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.kind << "(" << e.name << ", " << e.id << ")";
}

// The main window's part: on each notice of its own session it takes one
// item, as the play-mode layer does; stale notices are counted and dropped.
class SessionWindow : public platform::Window
{
public:
    // Null until the Player constructor sets it, because the window must exist before the session
    // that is given its handle. A message handled before then is counted as stale.
    DirectPlaySession* session = nullptr;
    std::vector<Event> events;
    int stale = 0;
    int missing = 0;

    // Turns each notice into one Event. The notice itself carries only the generation of its
    // session, in w; the content waits in the session's queues and is popped here, so one notice
    // must take exactly one item or later notices would be paired with the wrong content.
    void OnMessage(unsigned id, platform::WParam w, platform::LParam) override
    {
        if (!session || !session->IsCurrentNotice(w))
        {
            ++stale;
            return;
        }
        switch (id)
        {
        // A notice that finds the queue empty raises the missing count instead of adding an event,
        // so a test can tell a surplus notice from a text that never came.
        case DirectPlaySession::kMessageNotice:
            if (std::optional<SessionMessage> m = session->PopMessage())
                events.push_back({"text", m->text.c_str(), m->sender});
            else
                ++missing;
            break;
        case DirectPlaySession::kJoinedNotice:
        case DirectPlaySession::kLeftNotice:
        {
            // Name and id come from separate pops, and both are taken before either is checked.
            // Returning after a failed first pop would leave the other value behind and shift
            // every later pair by one. An id of 0 means there was none.
            const std::optional<String> name = session->PopPlayerName();
            const std::uint32_t player = session->PopPlayerId();
            if (!name || player == 0)
            {
                ++missing;
                break;
            }
            events.push_back(
                {id == DirectPlaySession::kJoinedNotice ? "joined" : "left", name->c_str(), player});
            break;
        }
        case DirectPlaySession::kHostChangedNotice:
            // A host change has no queued item. The id is read from the session when the notice is
            // handled, so it is the host known at that moment.
            events.push_back({"host", "", session->HostId()});
            break;
        default:
            break;
        }
    }

    // Returns a copy in order of arrival, so index 0 is the first event of that kind and the copy
    // does not change while later waits add events.
    std::vector<Event> Of(const std::string& kind) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    // Counts instead of stopping at the first match, which lets tests tell one delivery from a
    // doubled one. The comparison adds 1 or 0 for each event, and only texts count, not a player
    // whose name happens to equal the text.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == "text" && e.name == text;
        return n;
    }
    bool Has(const std::string& text) const { return Count(text) > 0; }
    // The position of the first event, or -1.
    int IndexOf(const Event& e) const
    {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == e)
                return static_cast<int>(i);
        return -1;
    }
};

// One participant: a window and the session that notifies it, living in the test's own process.
// The session is declared after the window and so is destroyed first, while the window handle it
// was given still exists.
struct Player
{
    explicit Player(const std::string& playerName) : name(playerName)
    {
        // The window is created first because the session's constructor takes its handle.
        window.create(nullptr, {0, 0, 16, 16}, 0);
        session = std::make_unique<DirectPlaySession>(window.handle());
        window.session = session.get();
    }
    // The order matters: CreateDeviceAddress fails without an earlier Initialize. The chain stops
    // at the first step that fails, so later steps do not run on a half-prepared session.
    bool Prepare()
    {
        return session->Initialize() && session->CreateDeviceAddress() &&
               session->SetPlayerName(name.c_str());
    }
    bool Host() { return Prepare() && session->Host("Torvale"); }
    // The host must already be hosting, since its real port is asked for here; the profile's port
    // 0 lets each host take any free one. EnumHosts must come before Connect, which fails when no
    // host has been found.
    bool Join(const Player& host)
    {
        return Prepare() &&
               session->EnumHosts(("127.0.0.1:" + std::to_string(host.session->ListenPort())).c_str()) &&
               session->Connect();
    }
    std::uint32_t Id() const { return session->LocalId(); }

    std::string name;
    SessionWindow window;
    std::unique_ptr<DirectPlaySession> session;
};

// A caller written by hand on a plain socket: it says what the test tells it.
class RawCaller
{
public:
    explicit RawCaller(unsigned port)
    {
        m_fd = ConnectToLoopback(port);
        // Kept apart from the descriptor because Reset sets that to -1; this goes on telling
        // whether the connection was made at all.
        m_connected = m_fd >= 0;
    }
    ~RawCaller()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor, and a copy would close the same one a second time.
    RawCaller(const RawCaller&) = delete;
    RawCaller& operator=(const RawCaller&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const std::vector<std::uint8_t>& bytes)
    {
        // MSG_NOSIGNAL makes a send on a broken link return an error instead of raising SIGPIPE,
        // which would end the whole test program. A partial send counts as a failure too, because
        // the host would hold only part of a frame.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The greeting carries the same application GUID as a real session, so the host takes this
    // socket for a player of its own game and gives it the next id.
    bool Hello(const std::string& name)
    {
        platform::PeerHello hello;
        hello.application = DirectPlaySession::ApplicationGuid();
        hello.name = name;
        return Send(platform::encodePeerFrame(hello));
    }
    // The link breaks without a goodbye (a reset), as when the program is killed.
    void Reset()
    {
        // Linger switched on with a time of 0 makes close drop unsent data and send a reset in
        // place of the normal end of stream.
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(m_fd);
        // The destructor skips a negative descriptor. Without this it would close the old number
        // again, which by then may belong to another socket in the process.
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so a
// search in it simply finds nothing.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DirectPlaySessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's own name goes into the profile name, so tests running at the same time do not
        // share settings. It is set before clear, which must wipe this test's profile and no
        // other.
        platform::Profile::setApplicationName("torvale-session-test-" + test);
        platform::Profile::clear();
        // Any free port: tests run side by side.
        platform::Profile::writeInt("Network", "port", 0);
        m_log = std::filesystem::path(TORVALE_BINARY_DIR) / "test-app" / "session" / (test + ".log");
        std::filesystem::create_directories(m_log.parent_path());
        // A log left from an earlier run could satisfy a search for an error this run never
        // logged.
        std::filesystem::remove(m_log);
        SetLogPaths(m_log.string(), "", "");
    }
    void TearDown() override
    {
        SetLogPaths("", "", "");
        // Cleared while the test's application name is still in force; after the name is reset,
        // the call would act on a different profile.
        platform::Profile::clear();
        platform::Profile::setApplicationName("");
    }
    std::string Log() const { return ReadAll(m_log); }

    std::filesystem::path m_log;
};

} // namespace

// Ids follow the order of joining: host 1, Anna 2, Bo 3. With three players each must hear of two
// others, and the exact lists that follow would show a doubled notice, a player told of itself or
// a wrong order. Those already present come first, so Bo hears of Host and then Anna.
TEST_F(DirectPlaySessionTest, EveryPlayerHearsOfEveryOtherJoiningOnceAndNeverOfItself)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    EXPECT_TRUE(host.session->IsHost());
    EXPECT_TRUE(host.session->IsOpen());
    EXPECT_EQ(host.Id(), 1u) << "known when Host returns";
    EXPECT_EQ(host.session->PlayerName(), "Host");
    ASSERT_TRUE(a.Join(host));
    EXPECT_EQ(a.Id(), 2u) << "known when Connect returns";
    EXPECT_EQ(a.session->HostId(), 1u);
    EXPECT_FALSE(a.session->IsHost());
    ASSERT_TRUE(b.Join(host));
    EXPECT_EQ(b.Id(), 3u);

    ASSERT_TRUE(WaitUntil(
        [&]
        {
            return host.window.Of("joined").size() == 2 && a.window.Of("joined").size() == 2 &&
                   b.window.Of("joined").size() == 2;
        }));
    EXPECT_EQ(host.window.Of("joined"), (std::vector<Event>{{"joined", "Anna", 2}, {"joined", "Bo", 3}}));
    EXPECT_EQ(a.window.Of("joined"), (std::vector<Event>{{"joined", "Host", 1}, {"joined", "Bo", 3}}));
    EXPECT_EQ(b.window.Of("joined"), (std::vector<Event>{{"joined", "Host", 1}, {"joined", "Anna", 2}}));
    for (Player* p : {&host, &a, &b})
    {
        EXPECT_EQ(p->window.missing, 0) << p->name << ": every notice has its item";
        EXPECT_EQ(p->window.stale, 0) << p->name;
        // Both queues must be empty once the notices are handled, which together with a missing
        // count of 0 shows that notices and items match one to one.
        EXPECT_FALSE(p->session->PopPlayerName()) << p->name << ": nothing left over";
        EXPECT_EQ(p->session->PopPlayerId(), 0u) << p->name;
    }
}

TEST_F(DirectPlaySessionTest, APlayersJoinedNoticeComesBeforeItsFirstText)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    // Bo speaks the moment it is in.
    ASSERT_TRUE(b.Join(host));
    // Sent with no wait after Connect returns, so the text follows as closely as possible on the
    // news of Bo's joining.
    ASSERT_TRUE(b.session->SendText(0, "e 1 Bo"));
    ASSERT_TRUE(WaitUntil([&] { return host.window.Has("e 1 Bo") && a.window.Has("e 1 Bo"); }));
    for (Player* p : {&host, &a})
    {
        const int joined = p->window.IndexOf({"joined", "Bo", 3});
        const int text = p->window.IndexOf({"text", "e 1 Bo", 3});
        // Rules out -1 for the join, which would otherwise pass the comparison below. A missing
        // text gives -1 and fails that comparison by itself.
        ASSERT_GE(joined, 0) << p->name;
        EXPECT_LT(joined, text) << p->name;
    }
}

TEST_F(DirectPlaySessionTest, ATextToAllIsRelayedToEveryOtherPlayerOnceWithItsTrueSender)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(b.Join(host));
    ASSERT_TRUE(
        WaitUntil([&] { return a.window.Of("joined").size() == 2 && b.window.Of("joined").size() == 2; }));

    // One text from a caller and one from the host, because they take different ways: Anna's
    // reaches Bo by the host's relay, while the host's own goes straight out.
    ASSERT_TRUE(a.session->SendText(0, "c 0 0 Anna: hello"));
    ASSERT_TRUE(host.session->SendText(0, "A 3"));
    ASSERT_TRUE(WaitUntil([&] { return b.window.Has("c 0 0 Anna: hello") && b.window.Has("A 3"); }));
    // Fences from the third player: once they are in, anything echoed would be too.
    ASSERT_TRUE(b.session->SendText(0, "fence"));
    ASSERT_TRUE(WaitUntil([&] { return a.window.Has("fence") && host.window.Has("fence"); }));

    EXPECT_EQ(host.window.Count("c 0 0 Anna: hello"), 1);
    EXPECT_EQ(b.window.Count("c 0 0 Anna: hello"), 1);
    EXPECT_EQ(a.window.Count("c 0 0 Anna: hello"), 0) << "never back to the sender";
    EXPECT_EQ(host.window.Count("A 3"), 0) << "never back to the sender";
    EXPECT_EQ(a.window.Count("A 3"), 1);
    EXPECT_EQ(b.window.Count("fence"), 0);
    // The host stamps every relayed text with the player who sent it.
    EXPECT_EQ(host.window.IndexOf({"text", "c 0 0 Anna: hello", 2}) >= 0, true);
    EXPECT_EQ(b.window.IndexOf({"text", "c 0 0 Anna: hello", 2}) >= 0, true);
    EXPECT_EQ(a.window.IndexOf({"text", "A 3", 1}) >= 0, true);
    EXPECT_EQ(a.window.IndexOf({"text", "fence", 3}) >= 0, true);
}

TEST_F(DirectPlaySessionTest, ATextToOnePlayerReachesOnlyThatPlayer)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(b.Join(host));
    ASSERT_TRUE(
        WaitUntil([&] { return a.window.Of("joined").size() == 2 && host.window.Of("joined").size() == 2; }));

    ASSERT_TRUE(host.session->SendText(3, "s 0 for bo"));
    // A text between two callers passes through the host, which must forward it without showing it
    // to its own window.
    ASSERT_TRUE(a.session->SendText(3, "anna to bo"));
    ASSERT_TRUE(WaitUntil([&] { return b.window.Has("s 0 for bo") && b.window.Has("anna to bo"); }));
    EXPECT_GE(b.window.IndexOf({"text", "anna to bo", 2}), 0);
    // Bo answers only after both texts have arrived, so these two serve as fences: a copy gone
    // astray to Anna or the host would have been sent ahead of them.
    ASSERT_TRUE(b.session->SendText(2, "fence to anna"));
    ASSERT_TRUE(b.session->SendText(1, "fence to host"));
    ASSERT_TRUE(WaitUntil([&] { return a.window.Has("fence to anna") && host.window.Has("fence to host"); }));
    EXPECT_FALSE(a.window.Has("s 0 for bo"));
    EXPECT_FALSE(host.window.Has("anna to bo"));
    EXPECT_FALSE(host.window.Has("fence to anna"));
    EXPECT_FALSE(a.window.Has("fence to host"));
}

TEST_F(DirectPlaySessionTest, TextsOfOneSenderArriveInOrderAndEndAtTheirFirstNul)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(b.Join(host));
    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i)
    {
        // The number makes each text unique, so a swap or a loss shows in the comparison. The
        // filler length runs from 0 up to below 3000 and jumps about: i = 56 gives 2968 and i = 57
        // gives 3021 % 3000 = 21, so long and short texts follow each other.
        sent.push_back("h " + std::to_string(i) + " " +
                       std::string(static_cast<std::size_t>(i * 53 % 3000), 'x'));
        ASSERT_TRUE(a.session->SendText(0, sent.back().c_str()));
    }
    ASSERT_TRUE(
        WaitUntil([&] { return host.window.Of("text").size() == 200 && b.window.Of("text").size() == 200; }));
    for (Player* p : {&host, &b})
    {
        std::vector<std::string> got;
        for (const Event& e : p->window.Of("text"))
            got.push_back(e.name);
        EXPECT_EQ(got, sent) << p->name;
    }
    // A String ends at its NUL: what follows it is never sent.
    const char withNul[] = "cut\0hidden";
    ASSERT_TRUE(a.session->SendText(0, String(withNul)));
    ASSERT_TRUE(WaitUntil([&] { return b.window.Has("cut"); }));
}

TEST_F(DirectPlaySessionTest, AKilledCallerLeavesEveryOtherPlayerAndTheSessionGoesOn)
{
    Player host("Host"), a("Anna");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    // A caller whose program dies: it greets the host on a plain socket,
    // then its link breaks without a goodbye.
    RawCaller doomed(host.session->ListenPort());
    ASSERT_TRUE(doomed.Connected());
    ASSERT_TRUE(doomed.Hello("Doomed"));
    // Waiting for the join first matters, since a reset sent right after the greeting could
    // discard it before the host had read it, and then there would be no player to leave.
    ASSERT_TRUE(WaitUntil([&] { return a.window.IndexOf({"joined", "Doomed", 3}) >= 0; }));
    doomed.Reset();

    ASSERT_TRUE(
        WaitUntil([&] { return host.window.Of("left").size() == 1 && a.window.Of("left").size() == 1; }));
    EXPECT_EQ(host.window.Of("left")[0], (Event{"left", "Doomed", 3}));
    EXPECT_EQ(a.window.Of("left")[0], (Event{"left", "Doomed", 3}));
    EXPECT_TRUE(host.window.Of("host").empty()) << "a caller going changes no host";
    ASSERT_TRUE(a.session->SendText(0, "still here"));
    ASSERT_TRUE(WaitUntil([&] { return host.window.Has("still here"); }));
    testing::internal::CaptureStdout();
    // Id 3 is no longer in the session, so the send is refused at once on the host's side. Only
    // the start of the printed line is checked, not the code.
    EXPECT_FALSE(host.session->SendText(3, "to the dead"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed sending data: 0x"), std::string::npos);
}

TEST_F(DirectPlaySessionTest, WhenTheHostClosesTheOldestCallerHostsAndEveryoneHearsOfItBeforeTheLeaving)
{
    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(b.Join(host));
    ASSERT_TRUE(
        WaitUntil([&] { return a.window.Of("joined").size() == 2 && b.window.Of("joined").size() == 2; }));
    // Taken before the close and compared at the end, to show that the traffic after the move adds
    // nothing to the old host's window.
    const std::size_t hostEvents = host.window.events.size();

    host.session->Close();
    EXPECT_FALSE(host.session->IsOpen());
    EXPECT_FALSE(host.session->IsHost());
    ASSERT_TRUE(
        WaitUntil([&] { return a.window.Of("left").size() == 1 && b.window.Of("left").size() == 1; }));
    EXPECT_TRUE(a.session->IsHost()) << "the lowest remaining id hosts";
    EXPECT_FALSE(b.session->IsHost());
    for (Player* p : {&a, &b})
    {
        // The size is unsigned, so n - 2 would wrap around with fewer than two events.
        ASSERT_GE(p->window.events.size(), 2u);
        const std::size_t n = p->window.events.size();
        EXPECT_EQ(p->window.events[n - 2], (Event{"host", "", 2})) << p->name << ": the new host first";
        EXPECT_EQ(p->window.events[n - 1], (Event{"left", "Host", 1}))
            << p->name << ": then the old host left";
        EXPECT_EQ(p->session->HostId(), 2u) << p->name;
    }

    // The session goes on through the new host, which stamps senders as the old one did.
    ASSERT_TRUE(b.session->SendText(0, "bo after the move"));
    ASSERT_TRUE(a.session->SendText(3, "anna to bo"));
    ASSERT_TRUE(WaitUntil([&] { return a.window.Has("bo after the move") && b.window.Has("anna to bo"); }));
    EXPECT_GE(a.window.IndexOf({"text", "bo after the move", 3}), 0);
    EXPECT_GE(b.window.IndexOf({"text", "anna to bo", 2}), 0);
    EXPECT_EQ(host.window.events.size(), hostEvents) << "nothing reaches a closed session";
    EXPECT_EQ(host.window.stale, 0);
    EXPECT_FALSE(host.session->PopMessage());
}

TEST_F(DirectPlaySessionTest, ANoticeOfAClosedSessionIsStaleAndFindsNothing)
{
    Player host("Host"), a("Anna");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(WaitUntil([&] { return host.window.Of("joined").size() == 1; }));
    // The generation is the number a notice carries in its first parameter. Close makes the old
    // number invalid, and a new session has another one, so a late notice cannot be taken for one
    // of a later session.
    const unsigned generation = host.session->Generation();
    EXPECT_TRUE(host.session->IsCurrentNotice(generation));
    EXPECT_FALSE(host.session->IsCurrentNotice(generation + 1));
    host.session->Close();
    EXPECT_FALSE(host.session->IsCurrentNotice(generation))
        << "a notice still queued when the session closed";
    EXPECT_FALSE(host.session->PopMessage());
    EXPECT_FALSE(host.session->PopPlayerName());
    EXPECT_EQ(host.session->PopPlayerId(), 0u);
    host.session->Close(); // a second close does nothing
    Player next("Next");
    EXPECT_NE(next.session->Generation(), generation);
}

TEST_F(DirectPlaySessionTest, AFullBattleStateFitsAndAnOversizeTextIsRefusedWithALoggedError)
{
    // The demo battle's full state as the play-mode layer sends it: "s", the
    // side, a line feed and the engine's battle text.
    const std::filesystem::path previous = GameFiles::Game().Root();
    // The game folder is shared by the whole process. It is put back before the first ASSERT,
    // because a failing ASSERT leaves the test at once and would leave the demo folder set for the
    // tests after it.
    GameFiles::SetGameFolder(std::string(TORVALE_SOURCE_DIR) + "/data/demo");
    Units units;
    std::ifstream scenario(std::string(TORVALE_SOURCE_DIR) + "/data/demo/demo.scn");
    const bool read = units.ReadScenarioFile(scenario, true);
    std::ostringstream battle;
    const bool written = read && units.WriteBattleFile(battle);
    GameFiles::SetGameFolder(previous);
    ASSERT_TRUE(read) << units.ReadError().c_str();
    ASSERT_TRUE(written);
    const std::string state = "s 0\n" + battle.str();
    ASSERT_GT(state.size(), 1000u);
    ASSERT_LE(state.size(), DirectPlaySession::kMaxText);

    Player host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    ASSERT_TRUE(b.Join(host));
    ASSERT_TRUE(host.session->SendText(0, state.c_str()));
    // The largest text there is, too, relayed from a caller.
    std::string largest(DirectPlaySession::kMaxText, 'x');
    ASSERT_TRUE(a.session->SendText(0, largest.c_str()));
    // A caller's full state is for the host alone, to all or to one.
    ASSERT_TRUE(a.session->SendText(0, state.c_str()));
    ASSERT_TRUE(a.session->SendText(b.session->LocalId(), state.c_str()));
    // Bo gets two texts: the host's state and Anna's largest text. The host gets three: the
    // largest text and both of Anna's states, the second of them although it was addressed to Bo.
    ASSERT_TRUE(
        WaitUntil([&] { return b.window.Of("text").size() == 2 && host.window.Of("text").size() == 3; }));
    EXPECT_TRUE(b.window.Has(state)) << "the state arrives whole";
    EXPECT_TRUE(a.window.Has(state));
    EXPECT_TRUE(b.window.Has(largest));
    EXPECT_TRUE(host.window.Has(largest));
    EXPECT_TRUE(host.window.Has(state));

    testing::internal::CaptureStdout();
    // One byte over the limit: the largest text has exactly kMaxText bytes and the added letter
    // makes it kMaxText + 1.
    EXPECT_FALSE(a.session->SendText(0, (largest + "y").c_str()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed sending data: 0x8a5e0007\n"), std::string::npos) << out;
    EXPECT_NE(Log().find("[ERROR ID 1000]"), std::string::npos) << Log();
    EXPECT_NE(Log().find("over the limit"), std::string::npos) << Log();
    // Nothing of it went out: the next text is the next to arrive.
    ASSERT_TRUE(a.session->SendText(0, "after"));
    ASSERT_TRUE(WaitUntil([&] { return b.window.Has("after"); }));
    // The two texts from before plus "after" make three. A relayed state of Anna's or any part of
    // the oversize text would have raised the count.
    EXPECT_EQ(b.window.Of("text").size(), 3u);
}

TEST_F(DirectPlaySessionTest, EachFailureSaysWhatFailedWithItsCode)
{
    // Each call is a chain in which every step but the last must succeed. If an earlier step
    // failed, its own message would be printed and the comparison with the expected text would
    // fail.
    struct Case
    {
        const char* what;
        std::function<bool(DirectPlaySession&)> call;
        const char* text;
    };
    // The texts are compared byte for byte, including the two spaces after "Hosts:" and the case
    // of the hex digits, which differs from message to message.
    const std::vector<Case> cases = {
        {"initialised twice", [](DirectPlaySession& s) { return s.Initialize() && s.Initialize(); },
         "Failed Initializing DirectPlay: 0x8A5E0001\n"},
        {"an address before the peer", [](DirectPlaySession& s) { return s.CreateDeviceAddress(); },
         "Failed Creating the IDirectPlay8Address Object: 0x8A5E0001\n"},
        {"an address twice",
         [](DirectPlaySession& s)
         { return s.Initialize() && s.CreateDeviceAddress() && s.CreateDeviceAddress(); },
         "Failed Setting the Service Provider: 0x8A5E0001\n"},
        {"hosting without an address", [](DirectPlaySession& s) { return s.Initialize() && s.Host("T"); },
         "Failed Hosting: 0x8A5E0001\n"},
        {"looking before the address",
         [](DirectPlaySession& s) { return s.Initialize() && s.EnumHosts("x"); },
         "Failed Creating Host Address: 0x8A5E0001\n"},
        {"not a host address",
         [](DirectPlaySession& s)
         { return s.Initialize() && s.CreateDeviceAddress() && s.EnumHosts("a b:c:"); },
         "Failed Adding Hostname to Host Address: 0x8A5E0002\n"},
        {"looking while hosting",
         [](DirectPlaySession& s)
         { return s.Initialize() && s.CreateDeviceAddress() && s.Host("T") && s.EnumHosts("127.0.0.1"); },
         "Failed Enumerating the Hosts:  0x8A5E0001\n"},
        {"no host found",
         [](DirectPlaySession& s) { return s.Initialize() && s.CreateDeviceAddress() && s.Connect(); },
         "Failed Duplicating Host Address: 0x80004005\n"},
        {"connecting before the address", [](DirectPlaySession& s) { return s.Initialize() && s.Connect(); },
         "Failed Connecting to Host: 0x8a5e0001\n"},
        {"sending outside a session",
         [](DirectPlaySession& s) { return s.Initialize() && s.CreateDeviceAddress() && s.SendText(0, "x"); },
         "Failed sending data: 0x8a5e0009\n"},
    };
    for (const Case& c : cases)
    {
        // Each case has its own window and session, so no state from one chain reaches the next.
        SessionWindow window;
        window.create(nullptr, {0, 0, 16, 16}, 0);
        DirectPlaySession session(window.handle());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.call(session)) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.text) << c.what;
        EXPECT_NE(session.LastError(), 0u) << c.what;
        EXPECT_FALSE(String::Compare(session.LastErrorText(), "") == 0) << c.what << ": the reason is kept";
        // Only this case has hosted successfully before its failing step, and a refused search
        // must not close the running session.
        EXPECT_EQ(session.IsOpen(), std::string(c.what) == "looking while hosting") << c.what;
    }
}

TEST_F(DirectPlaySessionTest, LookingWhereNoSessionAnswersFailsAndConnectFindsNoHost)
{
    unsigned port = 0;
    {
        // The inner scope ends this host before the search begins, leaving a port number that was
        // in use a moment ago but has no session of the game behind it.
        Player gone("Gone");
        ASSERT_TRUE(gone.Host());
        port = gone.session->ListenPort();
    }
    // A host of another program stays silent too.
    SessionWindow window;
    window.create(nullptr, {0, 0, 16, 16}, 0);
    // The second argument replaces the application identity that the callers use by default. The
    // host is running and reachable, yet it does not count as found.
    DirectPlaySession foreign(window.handle(), platform::PeerGuid{});
    ASSERT_TRUE(foreign.Initialize() && foreign.CreateDeviceAddress() && foreign.SetPlayerName("F") &&
                foreign.Host("Other"));

    for (unsigned at : {port, foreign.ListenPort()})
    {
        Player caller("Caller");
        ASSERT_TRUE(caller.Prepare());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(caller.session->EnumHosts(("127.0.0.1:" + std::to_string(at)).c_str()));
        EXPECT_FALSE(caller.session->Connect());
        const std::string out = testing::internal::GetCapturedStdout();
        // One line for each of the two calls: the search that got no answer, then the connect that
        // has no found host to go to. Both ports must give the same result.
        EXPECT_EQ(out,
                  "Failed Enumerating the Hosts:  0x80004005\nFailed Duplicating Host Address: 0x80004005\n");
        EXPECT_EQ(caller.session->FoundHostCount(), 0);
        EXPECT_EQ(caller.session->LastError(), DirectPlaySession::kNoHostFound);
        EXPECT_EQ(caller.Id(), 0u);
    }
}

TEST_F(DirectPlaySessionTest, AHostAnsweringEveryTryIsFoundOnceAndTheNameIsCut)
{
    Player host("Host");
    ASSERT_TRUE(host.Host());
    // The 120 letters are cut to 79 when the name is set, and the check at the end shows that the
    // host is told the same shortened name.
    Player caller(std::string(120, 'n'));
    ASSERT_TRUE(caller.Prepare());
    EXPECT_EQ(caller.session->PlayerName().Length(), 79) << "a name of at most 79 bytes";
    const String address = ("127.0.0.1:" + std::to_string(host.session->ListenPort())).c_str();
    ASSERT_TRUE(caller.session->EnumHosts(address));
    // A second search of the same address succeeds again but must not list the host twice, so the
    // count stays 1.
    ASSERT_TRUE(caller.session->EnumHosts(address));
    EXPECT_EQ(caller.session->FoundHostCount(), 1);
    ASSERT_TRUE(caller.session->Connect());
    ASSERT_TRUE(WaitUntil([&] { return host.window.Of("joined").size() == 1; }));
    EXPECT_EQ(host.window.Of("joined")[0].name, std::string(79, 'n'));
}

TEST_F(DirectPlaySessionTest, APlayerCannotPoseAsAnotherTheHostStampsTheTrueSender)
{
    Player host("Host"), a("Anna");
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(a.Join(host));
    RawCaller mallory(host.session->ListenPort());
    ASSERT_TRUE(mallory.Connected());
    ASSERT_TRUE(mallory.Hello("Mallory"));
    ASSERT_TRUE(WaitUntil([&] { return a.window.IndexOf({"joined", "Mallory", 3}) >= 0; }));
    // Texts that claim to come from the host and from Anna.
    platform::PeerData asHost;
    // The frame names player 1 as its sender and goes to 0, meaning all. It comes over the link of
    // player 3, so the host and Anna must both see it as {"text", "A 0", 3}.
    asHost.from = 1;
    asHost.to = 0;
    asHost.bytes = "A 0";
    ASSERT_TRUE(mallory.Send(platform::encodePeerFrame(asHost)));
    platform::PeerData asAnna;
    // Here the false sender is player 2 and the receiver is the host alone, which covers a text
    // that is delivered to the host without being relayed.
    asAnna.from = 2;
    asAnna.to = 1;
    asAnna.bytes = "k secret";
    ASSERT_TRUE(mallory.Send(platform::encodePeerFrame(asAnna)));
    ASSERT_TRUE(WaitUntil(
        [&] { return a.window.Has("A 0") && host.window.Has("A 0") && host.window.Has("k secret"); }));
    EXPECT_GE(a.window.IndexOf({"text", "A 0", 3}), 0) << "stamped with the true sender";
    EXPECT_GE(host.window.IndexOf({"text", "A 0", 3}), 0);
    EXPECT_GE(host.window.IndexOf({"text", "k secret", 3}), 0);
    EXPECT_FALSE(a.window.Has("k secret")) << "to the host only";
}
