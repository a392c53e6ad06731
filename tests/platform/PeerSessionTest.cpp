// Peer sessions on loopback: two or three sessions in this process, each on
// its own network thread, over real sockets; a raw socket plays a hostile
// peer. Every wait is on a condition, with the event loop running, bounded.
#include "PlatformTest.h"

#include "Logging.h"
#include "net/PeerFrame.h"
#include "net/PeerLimits.h"
#include "net/PeerSession.h"
#include "system/Profile.h"
#include "window/Application.h"
#include "window/Window.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const PeerGuid kApplication = {0x54, 0x6f, 0x72, 0x76, 0x61, 0x6c, 0x65, 0x2d,
                               0x74, 0x65, 0x73, 0x74, 0x2d, 0x61, 0x70, 0x70};

// Runs the event loop until the condition holds or the bound passes.
bool waitUntil(const std::function<bool()>& condition, int boundMs = 10000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    for (;;)
    {
        processEvents();
        if (condition())
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Joined
{
    std::string name;
    unsigned id;
    bool operator==(const Joined& o) const { return name == o.name && id == o.id; }
};

// The window a session notifies: it takes each item from the session as its
// notice arrives, as the game does, and keeps what it took in order.
class PeerWindow : public Window
{
public:
    PeerSession* session = nullptr;
    std::vector<PeerMessage> messages;
    std::vector<Joined> joined;
    std::vector<Joined> left;
    std::vector<unsigned> hostChanges;
    std::vector<std::string> order; // "message", "joined", "host", "left"
    int notices = 0;
    int stale = 0;
    int missing = 0; // a notice with no item behind it
    bool lazy = false; // record notices only
    std::vector<std::pair<unsigned, WParam>> held;

    void OnMessage(unsigned id, WParam w, LParam l) override
    {
        ++notices;
        if (lazy)
        {
            held.emplace_back(id, w);
            return;
        }
        if (!session || w != session->generation())
        {
            ++stale;
            return;
        }
        switch (id)
        {
        case PEER_NOTICE_MESSAGE:
            if (std::optional<PeerMessage> m = session->popMessage())
            {
                messages.push_back(*m);
                order.push_back("message");
            }
            else
                ++missing;
            break;
        case PEER_NOTICE_JOINED:
        case PEER_NOTICE_LEFT:
        {
            std::optional<std::string> name = session->popPlayerName();
            const unsigned player = session->popPlayerId();
            if (!name || player == 0 || player != static_cast<unsigned>(l))
            {
                ++missing;
                break;
            }
            (id == PEER_NOTICE_JOINED ? joined : left).push_back({*name, player});
            order.push_back(id == PEER_NOTICE_JOINED ? "joined" : "left");
            break;
        }
        case PEER_NOTICE_HOST_CHANGED:
            hostChanges.push_back(static_cast<unsigned>(l));
            order.push_back("host");
            break;
        default:
            break;
        }
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const PeerMessage& m : messages)
            out.push_back(m.text);
        return out;
    }
    bool has(const std::string& text) const
    {
        for (const PeerMessage& m : messages)
            if (m.text == text)
                return true;
        return false;
    }
    int count(const std::string& text) const
    {
        int n = 0;
        for (const PeerMessage& m : messages)
            n += m.text == text;
        return n;
    }
    unsigned senderOf(const std::string& text) const
    {
        for (const PeerMessage& m : messages)
            if (m.text == text)
                return m.sender;
        return 0;
    }
};

struct Peer
{
    explicit Peer(const std::string& name, const PeerGuid& application = kApplication) : name(name)
    {
        window.create(nullptr, {0, 0, 16, 16}, 0);
        session = std::make_unique<PeerSession>(window.handle(), application);
        window.session = session.get();
    }
    ~Peer()
    {
        if (session)
            session->close();
    }
    bool prepare()
    {
        return session->initialize() && session->createDeviceAddress() && session->setPlayerName(name);
    }
    bool host(const std::string& title = "Torvale") { return prepare() && session->host(title); }
    bool join(const Peer& host)
    {
        return prepare() && session->enumHosts("127.0.0.1:" + std::to_string(host.session->listenPort())) &&
               session->connect();
    }
    unsigned id() const { return session->localId(); }

    std::string name;
    PeerWindow window;
    std::unique_ptr<PeerSession> session;
};

// A peer written by hand on a plain socket: it says and reads exactly what a test tells it.
class RawPeer
{
public:
    explicit RawPeer(unsigned port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return m_connected; }
    void send(const Bytes& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size())
        {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }
    // The next frame, or nothing when the link closed or the bound passed.
    std::optional<PeerRawFrame> next(int boundMs = 10000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
        for (;;)
        {
            PeerRawFrame f;
            const PeerFrameReader::Status s = m_reader.next(f);
            if (s == PeerFrameReader::Status::Frame)
                return f;
            if (s != PeerFrameReader::Status::NeedMore && s != PeerFrameReader::Status::Empty)
                return std::nullopt;
            if (s == PeerFrameReader::Status::Empty)
                continue;
            if (m_closed)
                return std::nullopt;
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0)
                return std::nullopt;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0)
                continue;
            std::uint8_t buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                m_closed = true;
            else
                m_reader.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // The next frame of the type, skipping pings.
    std::optional<PeerRawFrame> next(PeerFrameType type, int boundMs = 10000)
    {
        for (;;)
        {
            std::optional<PeerRawFrame> f = next(boundMs);
            if (!f || f->type == static_cast<std::uint8_t>(type))
                return f;
            if (f->type != static_cast<std::uint8_t>(PeerFrameType::Ping))
                return f;
        }
    }
    // True when the other side closed the link within the bound (frames before it are read and dropped).
    bool closedWithin(int boundMs = 10000)
    {
        while (next(boundMs))
        {
        }
        return m_closed;
    }
    bool closed() const { return m_closed; }

    // Joins as a player; its id, or 0.
    unsigned hello(const std::string& name, const PeerGuid& application = kApplication)
    {
        PeerHello h;
        h.application = application;
        h.name = name;
        send(encodePeerFrame(h));
        std::optional<PeerRawFrame> f = next();
        if (!f || f->type != static_cast<std::uint8_t>(PeerFrameType::Welcome))
            return 0;
        std::optional<PeerWelcome> w = parsePeerWelcome(f->payload);
        return w ? w->yourId : 0;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    PeerFrameReader m_reader;
};


// A host written by hand: it listens on a plain socket and, on its own
// thread, answers one query and one greeting with what the test scripted,
// then sends the scripted frames.
class RawHost
{
public:
    RawHost()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RawHost()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
        if (m_link >= 0)
            ::close(m_link);
    }
    // Serves the query, then the greeting with the welcome bytes, then the frames.
    void serve(Bytes welcome, std::vector<Bytes> after)
    {
        m_thread = std::thread([this, welcome = std::move(welcome), after = std::move(after)] {
            PeerEnumReply reply;
            reply.sessionName = "Fake";
            reply.instance[0] = 1;
            answerOne(encodePeerFrame(reply), true);
            m_link = answerOne(welcome, false);
            for (const Bytes& b : after)
                sendAll(m_link, b);
        });
    }
    // Answers one query only, with the bytes given.
    void serveQuery(Bytes answer)
    {
        m_thread = std::thread([this, answer = std::move(answer)] { answerOne(answer, true); });
    }
    unsigned port = 0;

private:
    static void sendAll(int fd, const Bytes& b)
    {
        std::size_t at = 0;
        while (at < b.size())
        {
            const ssize_t n = ::send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }
    // Accepts a link, reads its first frame, answers; closes the link when asked.
    int answerOne(const Bytes& answer, bool close)
    {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return -1;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        PeerFrameReader reader;
        PeerRawFrame f;
        std::uint8_t buffer[4096];
        while (reader.next(f) != PeerFrameReader::Status::Frame)
        {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 10000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reader.append(buffer, static_cast<std::size_t>(n));
        }
        sendAll(fd, answer);
        if (close)
        {
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
            return -1;
        }
        return fd;
    }
    int m_listener = -1;
    int m_link = -1;
    std::thread m_thread;
};

// The frames of protocol version 1, byte for byte as that version sent them:
// its query had today's shape, its greeting ended at the rejoin id.
Bytes versionOneQuery()
{
    PeerEnumQuery q;
    q.version = 1;
    q.application = kApplication;
    return encodePeerFrame(q);
}

Bytes versionOneHello(const std::string& name)
{
    Bytes p;
    const auto u16 = [&](unsigned v) {
        p.push_back(static_cast<std::uint8_t>(v));
        p.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u32(kPeerMagic);
    u16(1);
    p.insert(p.end(), kApplication.begin(), kApplication.end());
    u16(static_cast<unsigned>(name.size()));
    p.insert(p.end(), name.begin(), name.end());
    u16(0); // the port it listened on: none
    u32(0); // a new player
    return encodePeerFrame(PeerFrameType::Hello, p);
}

Bytes dataFrame(unsigned from, unsigned to, const std::string& text)
{
    PeerData d;
    d.from = from;
    d.to = to;
    d.bytes = text + std::string(1, '\0');
    return encodePeerFrame(d);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PeerSessionTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Settings of its own: tests run side by side in several processes.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Profile::setApplicationName("torvale-peer-test-" + test);
        Profile::clear();
        Profile::writeInt("Network", "port", 0);
        m_log = std::filesystem::path(TORVALE_BINARY_DIR) / "test-peer-log" / (test + ".log");
        std::filesystem::create_directories(m_log.parent_path());
        std::filesystem::remove(m_log);
        SetLogPaths(m_log.string(), "", "");
    }
    void TearDown() override
    {
        SetLogPaths("", "", "");
        Profile::clear();
    }
    std::string log() const { return readFile(m_log); }

    std::filesystem::path m_log;
};
} // namespace

TEST_F(PeerSessionTest, HostAndCallersGetSmallUniqueIdsAndAJoinedNoticeForEveryOtherPlayer)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    EXPECT_TRUE(host.session->isHost());
    EXPECT_EQ(host.id(), 1u) << "the host's id is known when it returns";
    EXPECT_NE(host.session->listenPort(), 0u) << "port 0 takes any free port";
    ASSERT_TRUE(a.join(host));
    EXPECT_EQ(a.id(), 2u) << "known when connect returns";
    EXPECT_EQ(a.session->hostId(), 1u);
    EXPECT_FALSE(a.session->isHost());
    ASSERT_TRUE(b.join(host));
    EXPECT_EQ(b.id(), 3u);

    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() == 2 && a.window.joined.size() == 2 && b.window.joined.size() == 2; }));
    EXPECT_EQ(host.window.joined, (std::vector<Joined>{{"Anna", 2}, {"Bo", 3}}));
    EXPECT_EQ(a.window.joined, (std::vector<Joined>{{"Host", 1}, {"Bo", 3}}));
    EXPECT_EQ(b.window.joined, (std::vector<Joined>{{"Host", 1}, {"Anna", 2}}));
    for (Peer* p : {&host, &a, &b})
    {
        EXPECT_EQ(p->window.missing, 0) << p->name << ": every notice has its item";
        EXPECT_EQ(p->window.stale, 0) << p->name;
    }
    EXPECT_NE(host.session->generation(), a.session->generation());
}

TEST_F(PeerSessionTest, ATextToAllReachesEveryOtherPlayerOnceAndNeverItsSender)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));

    ASSERT_TRUE(a.session->sendText(0, "c 0 0 from a"));
    ASSERT_TRUE(host.session->sendText(0, "c 0 0 from host"));
    ASSERT_TRUE(waitUntil([&] { return b.window.has("c 0 0 from a") && b.window.has("c 0 0 from host"); }));
    // A fence: sent after the others reached b, it reaches each sender after
    // anything the first texts could have echoed back.
    ASSERT_TRUE(b.session->sendText(0, "fence"));
    ASSERT_TRUE(waitUntil([&] { return a.window.has("fence") && host.window.has("fence"); }));

    EXPECT_EQ(host.window.count("c 0 0 from a"), 1);
    EXPECT_EQ(host.window.senderOf("c 0 0 from a"), 2u);
    EXPECT_EQ(a.window.count("c 0 0 from host"), 1);
    EXPECT_EQ(a.window.senderOf("c 0 0 from host"), 1u);
    EXPECT_EQ(b.window.count("c 0 0 from a"), 1);
    EXPECT_EQ(a.window.count("c 0 0 from a"), 0) << "never echoed to its sender";
    EXPECT_EQ(host.window.count("c 0 0 from host"), 0) << "never echoed to its sender";
    EXPECT_EQ(b.window.count("fence"), 0);
    EXPECT_EQ(a.window.senderOf("fence"), 3u);
}

TEST_F(PeerSessionTest, ATextToOnePlayerReachesThatPlayerOnly)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    // A player can be named once its joined notice has come.
    ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 2 && b.window.joined.size() == 2; }));

    ASSERT_TRUE(a.session->sendText(3, "to bo"));
    ASSERT_TRUE(host.session->sendText(3, "host to bo"));
    ASSERT_TRUE(a.session->sendText(1, "to host"));
    ASSERT_TRUE(waitUntil([&] { return b.window.has("to bo") && b.window.has("host to bo") && host.window.has("to host"); }));
    EXPECT_EQ(b.window.senderOf("to bo"), 2u);
    EXPECT_EQ(b.window.senderOf("host to bo"), 1u);
    EXPECT_EQ(host.window.senderOf("to host"), 2u);
    // Fences from b and host to a, after which nothing meant for others can still come.
    ASSERT_TRUE(b.session->sendText(2, "fence b"));
    ASSERT_TRUE(host.session->sendText(2, "fence host"));
    ASSERT_TRUE(b.session->sendText(1, "fence b to host"));
    ASSERT_TRUE(waitUntil([&] { return a.window.has("fence b") && a.window.has("fence host") && host.window.has("fence b to host"); }));
    std::vector<std::string> atA = a.window.texts();
    std::sort(atA.begin(), atA.end()); // two senders: no order between them
    EXPECT_EQ(atA, (std::vector<std::string>{"fence b", "fence host"}));
    EXPECT_FALSE(host.window.has("to bo"));
    EXPECT_FALSE(b.window.has("to host"));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.session->sendText(9, "nobody"));
    EXPECT_FALSE(a.session->sendText(2, "myself"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed sending data: 0x8a5e0008\n"), std::string::npos) << out;
    EXPECT_EQ(a.session->lastError(), PEER_E_NO_PLAYER);
}

TEST_F(PeerSessionTest, TextsOfOneSenderArriveInTheOrderSentAndEndAtTheirFirstNul)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i)
    {
        sent.push_back("h " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 37 % 2000), 'x'));
        ASSERT_TRUE(a.session->sendText(0, sent.back()));
    }
    ASSERT_TRUE(a.session->sendText(0, std::string("cut\0hidden", 10)));
    ASSERT_TRUE(waitUntil([&] { return b.window.messages.size() == 301 && host.window.messages.size() == 301; }));
    for (Peer* p : {&host, &b})
    {
        std::vector<std::string> got = p->window.texts();
        EXPECT_EQ(got.back(), "cut");
        got.pop_back();
        EXPECT_EQ(got, sent) << p->name;
    }
}

TEST_F(PeerSessionTest, TheLargestTextPassesWholeAndALargerOneIsRefusedWithALoggedError)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    std::string largest(kPeerMaxText, 'x');
    largest[0] = 's';
    ASSERT_TRUE(a.session->sendText(0, largest));
    ASSERT_TRUE(waitUntil([&] { return b.window.messages.size() == 1 && host.window.messages.size() == 1; }));
    EXPECT_EQ(b.window.messages[0].text.size(), kPeerMaxText);
    EXPECT_EQ(b.window.messages[0].text, largest);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.session->sendText(0, largest + "y"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed sending data: 0x8a5e0007\n"), std::string::npos) << out;
    EXPECT_EQ(a.session->lastError(), PEER_E_TOO_LARGE);
    EXPECT_NE(log().find("over the limit"), std::string::npos) << log();
}

TEST_F(PeerSessionTest, TheHostStampsTheTrueSenderOverAForgedOne)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    RawPeer raw(host.session->listenPort());
    ASSERT_TRUE(raw.connected());
    const unsigned rawId = raw.hello("Mallory");
    ASSERT_EQ(rawId, 3u);
    ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 2; }));

    raw.send(dataFrame(2, 0, "claims to be anna"));
    raw.send(dataFrame(1, 2, "claims to be the host"));
    ASSERT_TRUE(waitUntil([&] { return host.window.has("claims to be anna") && a.window.has("claims to be the host"); }));
    EXPECT_EQ(host.window.senderOf("claims to be anna"), rawId);
    EXPECT_EQ(a.window.senderOf("claims to be anna"), rawId);
    EXPECT_EQ(a.window.senderOf("claims to be the host"), rawId);

    // What the raw peer receives carries the true sender too.
    ASSERT_TRUE(a.session->sendText(0, "from anna"));
    std::optional<PeerRawFrame> f = raw.next(PeerFrameType::Data);
    ASSERT_TRUE(f);
    std::optional<PeerData> d = parsePeerData(f->payload);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->from, 2u);
}

TEST_F(PeerSessionTest, AnOversizeFrameClosesThatLinkOnlyAndThePlayerLeaves)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    RawPeer raw(host.session->listenPort());
    const unsigned rawId = raw.hello("Mallory");
    ASSERT_NE(rawId, 0u);
    const std::uint32_t over = static_cast<std::uint32_t>(kPeerMaxFrameBody + 1);
    raw.send({static_cast<std::uint8_t>(over), static_cast<std::uint8_t>(over >> 8),
              static_cast<std::uint8_t>(over >> 16), static_cast<std::uint8_t>(over >> 24),
              static_cast<std::uint8_t>(PeerFrameType::Data)});
    EXPECT_TRUE(raw.closedWithin());
    ASSERT_TRUE(waitUntil([&] { return host.window.left.size() == 1 && a.window.left.size() == 1; }));
    EXPECT_EQ(host.window.left[0], (Joined{"Mallory", rawId}));
    EXPECT_EQ(a.window.left[0], (Joined{"Mallory", rawId}));
    EXPECT_NE(log().find("a frame over 1048576 bytes"), std::string::npos) << log();

    ASSERT_TRUE(a.session->sendText(1, "still here"));
    ASSERT_TRUE(waitUntil([&] { return host.window.has("still here"); }));
}

TEST_F(PeerSessionTest, MalformedFramesFromAPlayerAreDroppedAndLoggedAndTheLinkLives)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    RawPeer raw(host.session->listenPort());
    const unsigned rawId = raw.hello("Mallory");
    ASSERT_NE(rawId, 0u);
    PeerHello again;
    again.application = kApplication;
    const std::vector<Bytes> hostile = {
        {0, 0, 0, 0},                                           // no body at all
        encodePeerFrame(static_cast<PeerFrameType>(0x77)),      // no such type
        {4, 0, 0, 0, static_cast<std::uint8_t>(PeerFrameType::Data), 1, 2, 3}, // data without its ids
        encodePeerFrame(again),                                 // a second greeting
        encodePeerJoined({9, "ghost", "", 1}),                  // only a host announces players
        dataFrame(rawId, 77, "to nobody"),                      // no such player
        dataFrame(rawId, rawId, "to itself"),
        encodePeerFrame(PeerFrameType::Bye, {1, 2}),            // malformed but of a known type
    };
    for (const Bytes& frame : hostile)
        raw.send(frame);
    raw.send(dataFrame(rawId, 0, "after the noise"));
    ASSERT_TRUE(waitUntil([&] { return host.window.has("after the noise") && a.window.has("after the noise"); }));
    EXPECT_EQ(host.window.messages.size(), 1u);
    EXPECT_EQ(a.window.messages.size(), 1u);
    EXPECT_TRUE(host.window.left.empty());
    EXPECT_EQ(a.window.joined.size(), 2u) << "no ghost";
    const std::string text = log();
    EXPECT_NE(text.find("empty frame"), std::string::npos) << text;
    EXPECT_NE(text.find("(type 119)"), std::string::npos) << text;
    EXPECT_NE(text.find("unreadable data"), std::string::npos) << text;
    EXPECT_NE(text.find("data for no other player"), std::string::npos) << text;
}

namespace
{
// How many times the text occurs in the log.
int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Frames all sent at once, as a flood is.
Bytes repeated(const Bytes& frame, std::size_t times)
{
    Bytes out;
    out.reserve(frame.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// The most frames of a player a host may have taken in that many milliseconds.
double playerFramesIn(double ms)
{
    return PeerLimits().playerFrameBurst + PeerLimits().playerFramesPerSecond * (ms / 1000.0 + 1);
}
} // namespace

TEST_F(PeerSessionTest, AFloodOfEmptyFramesFromALinkThatNeverGreetedClosesItWithOneLogLine)
{
    Peer host("Host");
    ASSERT_TRUE(host.host());
    RawPeer raw(host.session->listenPort());
    ASSERT_TRUE(raw.connected());
    raw.send(repeated({0, 0, 0, 0}, 200000));
    EXPECT_TRUE(raw.closedWithin());
    processEvents();
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "no greeting first"), 1) << text;
    EXPECT_LT(text.size(), 2048u) << text;

    Peer a("Anna");
    ASSERT_TRUE(a.join(host));
    EXPECT_TRUE(waitUntil([&] { return host.window.joined.size() == 1; }));
}

TEST_F(PeerSessionTest, AFloodFromAJoinedPlayerClosesItsLinkLogsItOnceAndTheOthersTalkOn)
{
    struct Case
    {
        const char* name;
        Bytes frame;
        std::size_t times;
    };
    const std::vector<Case> cases = {
        {"empty frames", {0, 0, 0, 0}, 400000},
        {"chat lines", dataFrame(0, 0, "c 0 0 Mallory: spam spam spam"), 50000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_log);
        Peer host("Host"), a("Anna");
        ASSERT_TRUE(host.host());
        ASSERT_TRUE(a.join(host));
        RawPeer raw(host.session->listenPort());
        const unsigned rawId = raw.hello("Mallory");
        ASSERT_NE(rawId, 0u);
        ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 2; }));
        const std::size_t logBefore = log().size();

        const auto start = Clock::now();
        std::thread flood([&] { raw.send(repeated(c.frame, c.times)); });
        ASSERT_TRUE(a.session->sendText(1, "still here"));
        ASSERT_TRUE(waitUntil([&] { return host.window.left.size() == 1 && a.window.left.size() == 1; }));
        flood.join();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ASSERT_TRUE(waitUntil([&] { return host.window.has("still here"); }));
        EXPECT_EQ(host.window.left[0], (Joined{"Mallory", rawId}));
        EXPECT_TRUE(raw.closedWithin());

        // The host took no more than the link's allowance and passed on no more.
        int fromMallory = 0;
        for (const PeerMessage& m : host.window.messages)
            fromMallory += m.sender == rawId;
        EXPECT_LE(fromMallory, playerFramesIn(ms));
        EXPECT_LE(static_cast<double>(a.window.messages.size()), playerFramesIn(ms));
        processEvents();
        const std::string text = log();
        EXPECT_LT(text.size() - logBefore, 2048u) << text;
        EXPECT_EQ(occurrences(text, "Closed the link from"), 1) << text;
        EXPECT_LE(occurrences(text, "empty frame"), 2) << text;

        ASSERT_TRUE(a.session->sendText(0, "after the flood"));
        ASSERT_TRUE(waitUntil([&] { return host.window.has("after the flood"); }));
    }
}

TEST_F(PeerSessionTest, AnHonestPlayersHeaviestPhaseSentAtOnceKeepsItsLink)
{
    // The automatic opponent in fast mode sends a whole phase as fast as the
    // machine plays it: the heaviest phase of the demo battle sent 640 texts.
    // A caller that sends more than that at once stays in the game.
    constexpr int kTexts = 1000;
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() == 1; }));
    for (int i = 0; i < kTexts; ++i)
        ASSERT_TRUE(a.session->sendText(0, "g 12 15 " + std::to_string(i)));
    ASSERT_TRUE(waitUntil([&] { return host.window.messages.size() == kTexts || !host.window.left.empty(); }));
    EXPECT_TRUE(host.window.left.empty()) << "the host closed an honest player";
    ASSERT_EQ(host.window.messages.size(), static_cast<std::size_t>(kTexts));
    for (int i = 0; i < kTexts; ++i)
        EXPECT_EQ(host.window.messages[static_cast<std::size_t>(i)].text, "g 12 15 " + std::to_string(i));
    EXPECT_EQ(log().find("Closed the link from"), std::string::npos) << log();
}

TEST_F(PeerSessionTest, MessagesThatWaitUntakenBeyondTheLimitCloseTheirLink)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    RawPeer raw(host.session->listenPort());
    const unsigned rawId = raw.hello("Mallory");
    ASSERT_NE(rawId, 0u);
    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() == 2; }));
    // The host's program takes nothing for a while: a player's texts wait.
    host.window.lazy = true;
    // Each within the link's allowance, together over what may wait.
    const std::size_t count = PeerLimits().playerQueuedBytes / 1000000 + 1;
    const std::string big(1000000, 'x');
    for (std::size_t i = 0; i < count; ++i)
    {
        raw.send(dataFrame(rawId, 1, big));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_TRUE(a.session->sendText(1, "still here"));
    EXPECT_TRUE(raw.closedWithin(20000));
    host.window.lazy = false;
    for (const auto& [id, w] : host.window.held)
        host.window.OnMessage(id, w, 0);
    EXPECT_TRUE(waitUntil([&] { return host.window.has("still here"); }));
    EXPECT_LE(host.window.messages.size(), count + 1);
    EXPECT_EQ(occurrences(log(), "wait untaken"), 1) << log();
}

TEST_F(PeerSessionTest, LinksThatNeverGreetTakeNoPlaceOfAPlayerAndAreRefusedWithTheirReason)
{
    Peer host("Host");
    ASSERT_TRUE(host.host());
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < 63; ++i)
    {
        idle.push_back(std::make_unique<RawPeer>(host.session->listenPort()));
        ASSERT_TRUE(idle.back()->connected());
    }
    Peer a("Anna");
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() == 1; }));
    // Every idle link is told why it goes: the oldest make room for the
    // newer, the last few run out of time.
    std::map<std::string, int> reasons;
    for (const auto& raw : idle)
    {
        std::optional<PeerRawFrame> f = raw->next(PeerFrameType::Reject, PeerLimits().greetingMs + 10000);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Reject));
        ++reasons[parsePeerReject(f->payload)->reason];
        EXPECT_TRUE(raw->closedWithin());
    }
    EXPECT_GE(reasons["Too many connections are waiting to join"],
              63 - static_cast<int>(PeerLimits().waitingLinks));
    EXPECT_GE(reasons["No greeting came in time"], 1);
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "Too many connections are waiting to join"), 1) << text;
    EXPECT_LE(occurrences(text, "No greeting came in time"), 1) << text;
    EXPECT_LT(text.size(), 2048u) << text;
    ASSERT_TRUE(a.session->sendText(1, "still here"));
    EXPECT_TRUE(waitUntil([&] { return host.window.has("still here"); }));
}

TEST_F(PeerSessionTest, GreetingsThatDoNotFitAreRefusedWithTheirReason)
{
    Peer host("Host");
    ASSERT_TRUE(host.host());
    PeerGuid other = kApplication;
    other[0] ^= 0xFF;
    struct Case
    {
        const char* name;
        Bytes greeting;
        const char* reason; // null: closed without an answer
    };
    PeerHello newer;
    newer.application = kApplication;
    newer.version = kPeerProtocolVersion + 1;
    PeerHello older;
    older.application = kApplication;
    older.version = kPeerProtocolVersion - 1;
    PeerHello foreign;
    foreign.application = other;
    PeerHello rejoin;
    rejoin.application = kApplication;
    rejoin.rejoinId = 5;
    PeerHello alien;
    alien.application = kApplication;
    alien.magic = 0x12345678;
    Bytes cut = encodePeerFrame(PeerHello());
    cut[0] = static_cast<std::uint8_t>(cut[0] - 2);
    cut.resize(cut.size() - 2);
    const std::vector<Case> cases = {
        {"a newer protocol version", encodePeerFrame(newer), "Protocol version 3 is not the host's version 2"},
        {"the protocol before rejoin secrets", encodePeerFrame(older), "Protocol version 1 is not the host's version 2"},
        {"a greeting shaped as version 1 sent it", versionOneHello("Old"),
         "Protocol version 1 is not the host's version 2"},
        {"another application", encodePeerFrame(foreign), "The host runs a different application"},
        {"a rejoin of nobody", encodePeerFrame(rejoin), "No such player in this session"},
        {"a greeting cut short", cut, "The greeting could not be read"},
        {"another protocol altogether", encodePeerFrame(alien), nullptr},
        {"data before any greeting", dataFrame(1, 0, "hi"), nullptr},
    };
    for (const Case& c : cases)
    {
        RawPeer raw(host.session->listenPort());
        raw.send(c.greeting);
        std::optional<PeerRawFrame> f = raw.next();
        if (c.reason)
        {
            ASSERT_TRUE(f) << c.name;
            ASSERT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Reject)) << c.name;
            EXPECT_EQ(parsePeerReject(f->payload)->reason, c.reason) << c.name;
            EXPECT_NE(log().find(c.reason), std::string::npos) << c.name << ": the host says why as well";
        }
        else
            EXPECT_FALSE(f) << c.name;
        EXPECT_TRUE(raw.closedWithin()) << c.name;
    }
    processEvents();
    EXPECT_TRUE(host.window.joined.empty());
}

TEST_F(PeerSessionTest, ANameAlreadyInTheSessionIsRefusedWhateverItsCaseAndTheBlanksAroundIt)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    const char* const kTaken = "A player of that name is already in the session";
    struct Case
    {
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"Anna", true}, {"anna", true}, {" ANNA ", true}, {"\tAnna", true}, {"Host", true}, {"hOST  ", true},
        {"Annabel", false}, {"An na", false},
    };
    std::vector<std::unique_ptr<RawPeer>> welcomed;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto raw = std::make_unique<RawPeer>(host.session->listenPort());
        PeerHello hello;
        hello.application = kApplication;
        hello.name = c.name;
        raw->send(encodePeerFrame(hello));
        std::optional<PeerRawFrame> f = raw->next();
        ASSERT_TRUE(f);
        if (c.refused)
        {
            ASSERT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Reject));
            EXPECT_EQ(parsePeerReject(f->payload)->reason, kTaken);
            EXPECT_TRUE(raw->closedWithin());
        }
        else
        {
            EXPECT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Welcome));
            // Kept in the session: its name is taken for the cases after it.
            welcomed.push_back(std::move(raw));
        }
    }
    EXPECT_NE(log().find(kTaken), std::string::npos) << "the host says why as well";

    // A program calling under a taken name fails to connect and keeps the host's reason.
    Peer b("ANNABEL");
    ASSERT_TRUE(b.prepare());
    ASSERT_TRUE(b.session->enumHosts("127.0.0.1:" + std::to_string(host.session->listenPort())));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b.session->connect());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(b.session->lastError(), PEER_E_REJECTED);
    EXPECT_EQ(b.session->lastErrorText(), kTaken);
    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() >= 3; }));
    processEvents();
    std::vector<std::string> names;
    for (const Joined& j : host.window.joined)
        names.push_back(j.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Annabel", "An na"}));
}

TEST_F(PeerSessionTest, EnumerationFindsTheHostOnceAndConnectJoinsIt)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host("Ridge Battle"));
    ASSERT_TRUE(a.prepare());
    const std::string address = "127.0.0.1:" + std::to_string(host.session->listenPort());
    ASSERT_TRUE(a.session->enumHosts(address));
    ASSERT_TRUE(a.session->enumHosts(address));
    const std::vector<PeerHost> found = a.session->foundHosts();
    ASSERT_EQ(found.size(), 1u) << "one entry per session";
    EXPECT_EQ(found[0].sessionName, "Ridge Battle");
    EXPECT_EQ(found[0].address, "127.0.0.1");
    EXPECT_EQ(found[0].port, host.session->listenPort());
    ASSERT_TRUE(a.session->connect());
    EXPECT_EQ(a.id(), 2u);
}

TEST_F(PeerSessionTest, EnumerationFailsWhenNothingAnswers)
{
    // A port nobody listens on: a host that was there and is gone.
    unsigned freePort = 0;
    {
        Peer gone("Gone");
        ASSERT_TRUE(gone.host());
        freePort = gone.session->listenPort();
    }
    // A host of another application stays silent.
    Peer foreign("Foreign", PeerGuid{});
    ASSERT_TRUE(foreign.host());
    // A listener that accepts and never says a word.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    const unsigned silentPort = ntohs(a.sin_port);

    for (unsigned port : {freePort, foreign.session->listenPort(), silentPort})
    {
        Peer caller("Caller");
        ASSERT_TRUE(caller.prepare());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(caller.session->enumHosts("127.0.0.1:" + std::to_string(port))) << port;
        EXPECT_FALSE(caller.session->connect());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Failed Enumerating the Hosts:  0x80004005\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Failed Duplicating Host Address: 0x80004005\n"), std::string::npos) << out;
        EXPECT_TRUE(caller.session->foundHosts().empty());
        EXPECT_EQ(caller.id(), 0u);
    }
    ::close(silent);
}

TEST_F(PeerSessionTest, AQueryOfAnotherProtocolVersionIsRefusedWithBothVersions)
{
    Peer host("Host");
    ASSERT_TRUE(host.host());
    // A later version may lengthen its query: the version is read first.
    PeerEnumQuery newer;
    newer.version = kPeerProtocolVersion + 1;
    newer.application = kApplication;
    Bytes longer = encodePeerFrame(newer);
    longer.insert(longer.end(), {1, 2, 3});
    longer[0] = static_cast<std::uint8_t>(longer[0] + 3);
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {versionOneQuery(), "Protocol version 1 is not the host's version 2"},
        {longer, "Protocol version 3 is not the host's version 2"},
    };
    for (const auto& [query, reason] : cases)
    {
        RawPeer raw(host.session->listenPort());
        raw.send(query);
        std::optional<PeerRawFrame> f = raw.next();
        ASSERT_TRUE(f) << reason;
        ASSERT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Reject)) << reason;
        EXPECT_EQ(parsePeerReject(f->payload)->reason, reason);
        EXPECT_TRUE(raw.closedWithin()) << reason;
        EXPECT_NE(log().find("Refused 127.0.0.1:"), std::string::npos) << log();
        EXPECT_NE(log().find(reason), std::string::npos) << "the host logs why: " << log();
    }
    processEvents();
    EXPECT_TRUE(host.window.joined.empty());
}

TEST_F(PeerSessionTest, ACallerWhoseQueryIsRefusedStopsLookingAndKeepsTheHostsReason)
{
    PeerReject refusal;
    refusal.reason = "Protocol version 2 is not the host's version 3";
    RawHost fake;
    fake.serveQuery(encodePeerFrame(refusal));
    Peer caller("Caller");
    ASSERT_TRUE(caller.prepare());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(caller.session->enumHosts("127.0.0.1:" + std::to_string(fake.port)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed Enumerating the Hosts:  0x8A5E0006\n");
    EXPECT_EQ(caller.session->lastError(), PEER_E_REJECTED);
    EXPECT_EQ(caller.session->lastErrorText(), refusal.reason);
    EXPECT_TRUE(caller.session->foundHosts().empty());
    EXPECT_NE(log().find("refused: " + refusal.reason), std::string::npos) << "the caller logs why: " << log();
}

TEST_F(PeerSessionTest, CallsOutOfOrderOrWithBadInputFailWithTheirDiagnostic)
{
    struct Case
    {
        const char* name;
        std::function<bool(PeerSession&)> call;
        const char* diagnostic;
    };
    const std::vector<Case> cases = {
        {"initialise twice", [](PeerSession& s) { return s.initialize() && s.initialize(); },
         "Failed Initializing DirectPlay: 0x8A5E0001\n"},
        {"address before initialising", [](PeerSession& s) { return s.createDeviceAddress(); },
         "Failed Creating the IDirectPlay8Address Object: 0x8A5E0001\n"},
        {"address twice", [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.createDeviceAddress(); },
         "Failed Setting the Service Provider: 0x8A5E0001\n"},
        {"host without an address", [](PeerSession& s) { return s.initialize() && s.host("x"); },
         "Failed Hosting: 0x8A5E0001\n"},
        {"enumerate without an address", [](PeerSession& s) { return s.initialize() && s.enumHosts("localhost:1"); },
         "Failed Creating Host Address: 0x8A5E0001\n"},
        {"enumerate an empty address", [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.enumHosts(""); },
         "Failed Adding Hostname to Host Address: 0x8A5E0002\n"},
        {"enumerate a name with a blank",
         [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.enumHosts("a host:1"); },
         "Failed Adding Hostname to Host Address: 0x8A5E0002\n"},
        {"enumerate with no port known",
         [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.enumHosts("localhost"); },
         "Failed Adding Hostname to Host Address: 0x8A5E0002\n"},
        {"connect before enumerating", [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.connect(); },
         "Failed Duplicating Host Address: 0x80004005\n"},
        {"send before joining", [](PeerSession& s) { return s.initialize() && s.sendText(0, "x"); },
         "Failed sending data: 0x8a5e0009\n"},
        {"enumerate while hosting",
         [](PeerSession& s) { return s.initialize() && s.createDeviceAddress() && s.host("x") && s.enumHosts("localhost:1"); },
         "Failed Enumerating the Hosts:  0x8A5E0001\n"},
        {"initialise after close",
         [](PeerSession& s) {
             s.close();
             return s.initialize();
         },
         "Failed Initializing DirectPlay: 0x8A5E0001\n"},
    };
    for (const Case& c : cases)
    {
        PeerWindow window;
        window.create(nullptr, {0, 0, 8, 8}, 0);
        PeerSession session(window.handle(), kApplication);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.call(session)) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.diagnostic) << c.name;
    }
}

TEST_F(PeerSessionTest, ATakenPortFailsHosting)
{
    Peer first("First"), second("Second");
    ASSERT_TRUE(first.host());
    Profile::writeInt("Network", "port", static_cast<int>(first.session->listenPort()));
    ASSERT_TRUE(second.prepare());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.session->host("Torvale"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed Hosting: 0x8A5E0003\n");
    EXPECT_FALSE(second.session->isHost());
}

TEST_F(PeerSessionTest, ACallerThatClosesLeavesEveryOtherPeerAndHearsNothingMore)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    ASSERT_TRUE(waitUntil([&] { return b.window.joined.size() == 2 && a.window.joined.size() == 2; }));
    const int before = b.window.notices;
    b.session->close();
    ASSERT_TRUE(waitUntil([&] { return host.window.left.size() == 1 && a.window.left.size() == 1; }));
    EXPECT_EQ(host.window.left[0], (Joined{"Bo", 3}));
    EXPECT_EQ(a.window.left[0], (Joined{"Bo", 3}));
    ASSERT_TRUE(host.session->sendText(0, "after bo"));
    ASSERT_TRUE(waitUntil([&] { return a.window.has("after bo"); }));
    EXPECT_EQ(b.window.notices, before) << "nothing after close";
    EXPECT_FALSE(b.session->popMessage());
    EXPECT_EQ(b.id(), 0u);
    EXPECT_TRUE(host.window.hostChanges.empty() && a.window.hostChanges.empty());
}

TEST_F(PeerSessionTest, CloseSaysGoodbyeLastAndThenEndsTheLink)
{
    Peer host("Host");
    ASSERT_TRUE(host.host());
    RawPeer raw(host.session->listenPort());
    ASSERT_NE(raw.hello("Watcher"), 0u);
    ASSERT_TRUE(host.session->sendText(0, "last words"));
    host.session->close();
    std::vector<std::uint8_t> types;
    while (std::optional<PeerRawFrame> f = raw.next())
        types.push_back(f->type);
    EXPECT_TRUE(raw.closed());
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), static_cast<std::uint8_t>(PeerFrameType::Bye)) << "the goodbye is the last frame";
    EXPECT_EQ(types.front(), static_cast<std::uint8_t>(PeerFrameType::Data));
    EXPECT_FALSE(host.session->isHost());
    EXPECT_EQ(host.session->listenPort(), 0u);
    EXPECT_FALSE(host.session->sendText(0, "x"));
}

TEST_F(PeerSessionTest, ANoticeHandledAfterCloseCarriesTheOldGenerationAndFindsNothing)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(waitUntil([&] { return host.window.joined.size() == 1; }));
    // The window records the next notice without taking its item, as one
    // still on its way when the session closes.
    host.window.lazy = true;
    ASSERT_TRUE(a.session->sendText(1, "pending"));
    ASSERT_TRUE(waitUntil([&] { return !host.window.held.empty(); }));
    const unsigned old = host.session->generation();
    host.session->close();
    EXPECT_EQ(host.window.held[0].first, PEER_NOTICE_MESSAGE);
    EXPECT_EQ(host.window.held[0].second, old);
    EXPECT_FALSE(host.session->popMessage()) << "close drops what was queued";
    Peer next("Next");
    EXPECT_NE(next.session->generation(), old) << "a later session's window can tell the notice is stale";
}

TEST_F(PeerSessionTest, WhenTheHostGoesTheOldestRemainingPlayerHostsAndTheOthersRejoinIt)
{
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 2 && b.window.joined.size() == 2; }));

    host.session->close();
    ASSERT_TRUE(waitUntil([&] { return a.window.left.size() == 1 && b.window.left.size() == 1; }));
    EXPECT_TRUE(a.session->isHost()) << "the lowest remaining id hosts";
    EXPECT_FALSE(b.session->isHost());
    EXPECT_EQ(a.session->hostId(), 2u);
    EXPECT_EQ(b.session->hostId(), 2u);
    for (Peer* p : {&a, &b})
    {
        EXPECT_EQ(p->window.hostChanges, (std::vector<unsigned>{2})) << p->name;
        EXPECT_EQ(p->window.left, (std::vector<Joined>{{"Host", 1}})) << p->name;
        EXPECT_EQ(p->window.order.back(), "left") << p->name << ": the host change comes first";
        EXPECT_EQ(p->window.order[p->window.order.size() - 2], "host") << p->name;
    }

    ASSERT_TRUE(a.session->sendText(0, "new host speaks"));
    ASSERT_TRUE(b.session->sendText(0, "bo to all"));
    ASSERT_TRUE(b.session->sendText(2, "bo to anna"));
    ASSERT_TRUE(waitUntil([&] { return b.window.has("new host speaks") && a.window.has("bo to all") && a.window.has("bo to anna"); }));
    EXPECT_EQ(b.window.senderOf("new host speaks"), 2u);
    EXPECT_EQ(a.window.senderOf("bo to all"), 3u);
    EXPECT_FALSE(b.window.has("bo to all"));

    // The new host takes new players, and ids go on past every id in use.
    Peer c("Cai");
    ASSERT_TRUE(c.join(a));
    EXPECT_EQ(c.id(), 4u);
    ASSERT_TRUE(waitUntil([&] { return b.window.joined.size() == 3 && c.window.joined.size() == 2; }));
    EXPECT_EQ(b.window.joined.back(), (Joined{"Cai", 4}));
    EXPECT_EQ(c.window.joined, (std::vector<Joined>{{"Anna", 2}, {"Bo", 3}}));
    for (Peer* p : {&a, &b, &c})
        EXPECT_EQ(p->window.missing, 0) << p->name;
}

TEST_F(PeerSessionTest, ALoneCallerWhoseHostGoesHostsAlone)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    host.session->close();
    ASSERT_TRUE(waitUntil([&] { return a.window.left.size() == 1; }));
    EXPECT_TRUE(a.session->isHost());
    EXPECT_EQ(a.window.hostChanges, (std::vector<unsigned>{2}));
    Peer b("Bo");
    ASSERT_TRUE(b.join(a));
    ASSERT_TRUE(b.session->sendText(2, "hello new host"));
    ASSERT_TRUE(waitUntil([&] { return a.window.has("hello new host"); }));
}

TEST_F(PeerSessionTest, ACallerDropsWhatAHostileHostSendsAndKeepsWhatIsSound)
{
    PeerWelcome welcome;
    welcome.yourId = 5;
    welcome.hostId = 1;
    welcome.players = {{1, "Fake", "", 1}, {2, "Other", "127.0.0.1", 2}};
    PeerLeft leftUnknown;
    leftUnknown.id = 9;
    PeerLeft leftHost;
    leftHost.id = 1;
    RawHost fake;
    fake.serve(encodePeerFrame(welcome), {
                                             encodePeerJoined({5, "me again", "", 1}),   // the caller itself
                                             encodePeerJoined({2, "Other twice", "", 1}), // known already
                                             {3, 0, 0, 0, static_cast<std::uint8_t>(PeerFrameType::Joined), 1, 2},
                                             dataFrame(7, 0, "from nobody"),
                                             dataFrame(2, 6, "meant for another"),
                                             dataFrame(5, 0, "from myself"),
                                             encodePeerFrame(leftUnknown),
                                             encodePeerFrame(leftHost),
                                             encodePeerFrame(static_cast<PeerFrameType>(0x55)),
                                             dataFrame(2, 5, "sound"),
                                         });
    Peer caller("Caller");
    ASSERT_TRUE(caller.prepare());
    ASSERT_TRUE(caller.session->enumHosts("127.0.0.1:" + std::to_string(fake.port)));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(caller.session->connect());
    EXPECT_EQ(caller.id(), 5u);
    ASSERT_TRUE(waitUntil([&] { return caller.window.has("sound"); }));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed GetPeerInfo: 0x8A5E000A\n"), std::string::npos);
    EXPECT_EQ(caller.window.texts(), (std::vector<std::string>{"sound"}));
    EXPECT_EQ(caller.window.joined, (std::vector<Joined>{{"Fake", 1}, {"Other", 2}}));
    EXPECT_TRUE(caller.window.left.empty());
    EXPECT_TRUE(caller.window.hostChanges.empty());
    EXPECT_NE(log().find("data from or to no such player"), std::string::npos) << log();
}

TEST_F(PeerSessionTest, AnUnreadableWelcomeFailsTheConnection)
{
    PeerWelcome welcome;
    welcome.yourId = 1;
    welcome.hostId = 1; // the caller named as the host
    welcome.players = {{1, "Fake", "", 1}};
    RawHost fake;
    fake.serve(encodePeerFrame(welcome), {});
    Peer caller("Caller");
    ASSERT_TRUE(caller.prepare());
    ASSERT_TRUE(caller.session->enumHosts("127.0.0.1:" + std::to_string(fake.port)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(caller.session->connect());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed GetPeerInfo: 0x8A5E000A\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Failed Connecting to Host: 0x8a5e000a\n"), std::string::npos) << out;
    EXPECT_EQ(caller.id(), 0u);
    EXPECT_FALSE(caller.session->sendText(0, "x"));
}

TEST_F(PeerSessionTest, ARefusedCallerFailsToConnectAndKeepsTheHostsReason)
{
    PeerReject refusal;
    refusal.reason = "The session is full";
    RawHost fake;
    fake.serve(encodePeerFrame(refusal), {});
    Peer caller("Caller");
    ASSERT_TRUE(caller.prepare());
    ASSERT_TRUE(caller.session->enumHosts("127.0.0.1:" + std::to_string(fake.port)));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(caller.session->connect());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed Connecting to Host: 0x8a5e0006\n");
    EXPECT_EQ(caller.session->lastError(), PEER_E_REJECTED);
    EXPECT_EQ(caller.session->lastErrorText(), "The session is full");
    EXPECT_NE(log().find("refused: The session is full"), std::string::npos) << "the caller logs why: " << log();
    EXPECT_EQ(caller.id(), 0u);
}

TEST_F(PeerSessionTest, APlayerThatDoesNotRejoinTheNewHostLeaves)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    RawPeer raw(host.session->listenPort());
    const unsigned rawId = raw.hello("Mallory");
    ASSERT_EQ(rawId, 3u);
    ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 2; }));
    host.session->close();
    // The raw peer hears the goodbye and stays away; the new host gives up on it.
    ASSERT_TRUE(waitUntil([&] { return a.window.left.size() == 2; }, 30000));
    EXPECT_EQ(a.window.left, (std::vector<Joined>{{"Host", 1}, {"Mallory", 3}}));
    EXPECT_TRUE(a.session->isHost());
    EXPECT_FALSE(a.session->sendText(3, "gone")) << "no longer in the session";
}

TEST_F(PeerSessionTest, ACallersPortTakesOnlyRejoinsOfItsSessionsPlayers)
{
    Peer host("Host"), a("Anna");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_NE(a.session->listenPort(), 0u) << "a caller listens, to take over when the host goes";
    {
        RawPeer raw(a.session->listenPort());
        PeerEnumQuery query;
        query.application = kApplication;
        raw.send(encodePeerFrame(query));
        EXPECT_FALSE(raw.next()) << "only a host describes its session";
        EXPECT_TRUE(raw.closed());
    }
    {
        RawPeer raw(a.session->listenPort());
        PeerHello hello;
        hello.application = kApplication;
        hello.name = "Newcomer";
        raw.send(encodePeerFrame(hello));
        std::optional<PeerRawFrame> f = raw.next();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->type, static_cast<std::uint8_t>(PeerFrameType::Reject));
        EXPECT_EQ(parsePeerReject(f->payload)->reason, "This computer is not hosting a session");
    }
    {
        RawPeer raw(a.session->listenPort());
        PeerHello hello;
        hello.application = kApplication;
        hello.rejoinId = 8;
        raw.send(encodePeerFrame(hello));
        std::optional<PeerRawFrame> f = raw.next();
        ASSERT_TRUE(f);
        EXPECT_EQ(parsePeerReject(f->payload)->reason, "No session to rejoin");
    }
    processEvents();
    EXPECT_EQ(a.window.joined.size(), 1u);
}

TEST_F(PeerSessionTest, ARejoinMustProveItIsThePlayerItNamesAndTheRealOneKeepsItsPlace)
{
    // Cai's rejoin secret and its SHA-256 digest, the one it greets with.
    PeerRejoinKey secret{};
    for (std::size_t i = 0; i < secret.size(); ++i)
        secret[i] = static_cast<std::uint8_t>(0xC0 + i);
    const PeerRejoinKey digest = {0xec, 0x07, 0x1e, 0x0a, 0x01, 0x36, 0xc8, 0x37, 0xc0, 0x51, 0xce,
                                  0xe6, 0xa7, 0x71, 0x3e, 0xdb, 0xae, 0xa6, 0x93, 0x67, 0x12, 0xd1,
                                  0xa3, 0xca, 0x37, 0xe8, 0x4f, 0xee, 0x32, 0x26, 0xe6, 0x1d};
    Peer host("Host"), a("Anna"), b("Bo");
    ASSERT_TRUE(host.host());
    ASSERT_TRUE(a.join(host));
    ASSERT_TRUE(b.join(host));
    RawPeer cai(host.session->listenPort());
    PeerHello greeting;
    greeting.application = kApplication;
    greeting.name = "Cai";
    greeting.rejoinKey = digest;
    cai.send(encodePeerFrame(greeting));
    std::optional<PeerRawFrame> f = cai.next(PeerFrameType::Welcome);
    ASSERT_TRUE(f && f->type == static_cast<std::uint8_t>(PeerFrameType::Welcome));
    std::optional<PeerWelcome> welcome = parsePeerWelcome(f->payload);
    ASSERT_TRUE(welcome);
    const unsigned caiId = welcome->yourId;
    ASSERT_EQ(caiId, 4u);
    for (const PeerPlayerInfo& p : welcome->players)
        EXPECT_NE(p.rejoinDigest, PeerRejoinKey{}) << p.name << ": every player hears the others' digests";
    ASSERT_TRUE(waitUntil([&] { return a.window.joined.size() == 3 && b.window.joined.size() == 3; }));

    // The host goes; Anna takes over and Bo rejoins her, Cai stays away for now.
    host.session->close();
    ASSERT_TRUE(cai.closedWithin());
    ASSERT_TRUE(waitUntil([&] { return a.session->isHost() && b.session->hostId() == 2u; }));

    // Anyone may know Cai's id and digest; neither takes Cai's place.
    PeerRejoinKey guessed{};
    guessed.fill(0x5A);
    struct Claim
    {
        const char* name;
        PeerRejoinKey key;
    };
    const std::vector<Claim> claims = {
        {"no secret", PeerRejoinKey{}}, {"a guessed secret", guessed}, {"the digest everyone is told", digest}};
    for (const Claim& c : claims)
    {
        RawPeer mallory(a.session->listenPort());
        PeerHello claim;
        claim.application = kApplication;
        claim.name = "Mallory";
        claim.rejoinId = caiId;
        claim.rejoinKey = c.key;
        mallory.send(encodePeerFrame(claim));
        std::optional<PeerRawFrame> answer = mallory.next(PeerFrameType::Reject);
        ASSERT_TRUE(answer) << c.name;
        ASSERT_EQ(answer->type, static_cast<std::uint8_t>(PeerFrameType::Reject)) << c.name;
        EXPECT_EQ(parsePeerReject(answer->payload)->reason, "The rejoin does not prove it is that player") << c.name;
        EXPECT_TRUE(mallory.closedWithin()) << c.name;
    }
    EXPECT_NE(log().find("The rejoin does not prove it is that player"), std::string::npos) << "Anna says why";

    // Cai's own rejoin still finds its place: its id, the roster, texts both ways.
    RawPeer back(a.session->listenPort());
    PeerHello rejoin;
    rejoin.application = kApplication;
    rejoin.name = "Cai";
    rejoin.rejoinId = caiId;
    rejoin.rejoinKey = secret;
    back.send(encodePeerFrame(rejoin));
    f = back.next(PeerFrameType::Welcome);
    ASSERT_TRUE(f && f->type == static_cast<std::uint8_t>(PeerFrameType::Welcome));
    welcome = parsePeerWelcome(f->payload);
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->yourId, caiId);
    EXPECT_EQ(welcome->hostId, 2u);
    std::vector<std::string> names;
    for (const PeerPlayerInfo& p : welcome->players)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Bo"}));
    back.send(dataFrame(caiId, 0, "cai is back"));
    ASSERT_TRUE(waitUntil([&] { return a.window.has("cai is back") && b.window.has("cai is back"); }));
    EXPECT_EQ(a.window.senderOf("cai is back"), caiId);
    EXPECT_EQ(b.window.senderOf("cai is back"), caiId);
    ASSERT_TRUE(a.session->sendText(caiId, "anna to cai"));
    f = back.next(PeerFrameType::Data);
    ASSERT_TRUE(f && f->type == static_cast<std::uint8_t>(PeerFrameType::Data));
    EXPECT_EQ(parsePeerData(f->payload)->from, 2u);
    for (Peer* p : {&a, &b})
    {
        EXPECT_EQ(p->window.left, (std::vector<Joined>{{"Host", 1}})) << p->name << ": Cai never left";
        EXPECT_EQ(p->window.joined.size(), 3u) << p->name << ": nobody new took a place";
    }
}
