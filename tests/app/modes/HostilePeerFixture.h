#pragma once

// What the tests of hostile peers share: a peer written by hand on a plain
// socket, what a hostile message must leave as it was on a window, and the
// host with the demo battle and Bea, the Commander of the other side.

#include "LoopbackConnect.h"
#include "ModemMenuNetworkFixture.h"

#include "KeyDialog.h"

#include "Control.h"

#include "net/PeerFrame.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// A player written by hand: it greets the host, learns its id from the
// welcome, and then sends whatever frames the test gives it. It reads what
// the host sends it so that the host's writes never back up, and keeps the
// texts.
class RawPeer
{
public:
    // With a listen port the peer tells the host where the others would
    // find it if it hosted after the host.
    RawPeer(unsigned port, const std::string& name, std::uint16_t listenPort = 0)
    {
        m_fd = ConnectToLoopback(port);
        if (m_fd < 0)
            return;
        platform::PeerHello hello;
        hello.application = DirectPlaySession::ApplicationGuid();
        hello.name = name;
        hello.listenPort = listenPort;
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
        {
            if (frame.type == static_cast<std::uint8_t>(platform::PeerFrameType::Welcome))
            {
                if (const auto welcome = platform::parsePeerWelcome(frame.payload))
                    m_id = welcome->yourId;
            }
            else if (frame.type == static_cast<std::uint8_t>(platform::PeerFrameType::Data))
            {
                if (const auto data = platform::parsePeerData(frame.payload))
                    texts.push_back(data->bytes);
            }
        }
        return m_id != 0;
    }
    // How many of the texts received so far begin with the letter.
    int Received(char letter) const
    {
        int n = 0;
        for (const std::string& text : texts)
            n += !text.empty() && text[0] == letter ? 1 : 0;
        return n;
    }

    // Every text that reached the peer, in order.
    std::vector<std::string> texts;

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

inline std::string RosterText(const TestModemMenu& w)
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

inline WindowState StateOf(TestModemMenu& w)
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
inline std::string SharedRecords(const std::string& battle)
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
