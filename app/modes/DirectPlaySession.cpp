/*
 * Wraps the platform's peer session for the game, converting between its standard strings and the
 * game's String and passing failures on as false or an empty optional. A session is initialised
 * first, then either hosts, or looks for hosts and connects; notices then tell the window when to
 * pop texts, names and ids. The wrapper itself keeps just the accepted player name and the open
 * and closed flags, and asks the peer session for the rest.
 */
#include "DirectPlaySession.h"

#include "net/PeerSession.h"

#include <string>

namespace
{
// The program's own identity on the network: host and callers must agree on it.
const platform::PeerGuid kApplication = {0x58, 0x3e, 0x8e, 0x2c, 0x9d, 0x56, 0x40, 0xe5,
                                         0xb0, 0x63, 0x15, 0x46, 0x0a, 0x9a, 0xd3, 0x61};
} // namespace

const std::size_t DirectPlaySession::kMaxText = platform::kPeerMaxText;

// The header spells these codes out as plain numbers; the checks stop the build if they ever drift
// from the platform's values, which would send notices to the wrong handler.
static_assert(DirectPlaySession::kMessageNotice == platform::PEER_NOTICE_MESSAGE);
static_assert(DirectPlaySession::kJoinedNotice == platform::PEER_NOTICE_JOINED);
static_assert(DirectPlaySession::kHostChangedNotice == platform::PEER_NOTICE_HOST_CHANGED);
static_assert(DirectPlaySession::kLeftNotice == platform::PEER_NOTICE_LEFT);
static_assert(DirectPlaySession::kNoHostFound == platform::PEER_E_FAIL);

const platform::PeerGuid& DirectPlaySession::ApplicationGuid()
{
    return kApplication;
}

namespace
{
// A caller's full state is a resync request for the host: it reaches no
// other player, so that no caller's battle replaces another's.
platform::PeerLimits WithHostOnlyFullState(platform::PeerLimits limits)
{
    // Adds to the leads already given instead of replacing them, and not twice; limits is a copy,
    // so the caller's object stays unchanged.
    if (limits.hostOnlyLeads.find('s') == std::string::npos)
        limits.hostOnlyLeads.push_back('s');
    return limits;
}
} // namespace

// The limits are completed before the peer session is built from them, so a caller that passes its
// own limits still gets the host-only rule.
DirectPlaySession::DirectPlaySession(platform::WindowHandle notify, const platform::PeerGuid& application,
                                     const platform::PeerLimits& limits)
    : m_peer(std::make_unique<platform::PeerSession>(std::move(notify), application, WithHostOnlyFullState(limits)))
{
}

DirectPlaySession::~DirectPlaySession()
{
    Close();
}

bool DirectPlaySession::Initialize()
{
    return m_peer->initialize();
}

bool DirectPlaySession::CreateDeviceAddress()
{
    return m_peer->createDeviceAddress();
}

bool DirectPlaySession::SetPlayerName(const String& name)
{
    // On failure the earlier m_playerName stays as it was.
    if (!m_peer->setPlayerName(name.c_str()))
        return false;
    // The name as the other players see it: cut and cleaned by the peer session.
    m_playerName = m_peer->playerName().c_str();
    return true;
}

bool DirectPlaySession::Host(const String& sessionName)
{
    if (!m_peer->host(sessionName.c_str()))
        return false;
    m_open = true;
    return true;
}

bool DirectPlaySession::EnumHosts(const String& hostName)
{
    return m_peer->enumHosts(hostName.c_str());
}

// Needs a host found by an earlier EnumHosts; m_open is set only once the join has succeeded.
bool DirectPlaySession::Connect()
{
    if (!m_peer->connect())
        return false;
    m_open = true;
    return true;
}

bool DirectPlaySession::SendText(std::uint32_t playerId, const String& text)
{
    return m_peer->sendText(playerId, std::string(text.c_str()));
}

void DirectPlaySession::SetHostCandidates(const std::vector<std::uint32_t>& ids)
{
    if (m_peer)
        m_peer->setHostCandidates(std::vector<unsigned>(ids.begin(), ids.end()));
}

std::optional<SessionMessage> DirectPlaySession::PopMessage()
{
    std::optional<platform::PeerMessage> message = m_peer->popMessage();
    if (!message)
        return std::nullopt;
    return SessionMessage{String(message->text.c_str()), message->sender};
}

std::optional<String> DirectPlaySession::PopPlayerName()
{
    std::optional<std::string> name = m_peer->popPlayerName();
    if (!name)
        return std::nullopt;
    return String(name->c_str());
}

// Pop this together with PopPlayerName for each notice: taking one without the other pairs later
// names with the wrong ids.
std::uint32_t DirectPlaySession::PopPlayerId()
{
    return m_peer->popPlayerId();
}

void DirectPlaySession::Close()
{
    // Closing is final, since nothing clears m_closed; a new game needs a new object. The
    // destructor calls this too, so an earlier explicit Close does no harm. The peer session
    // object itself stays, so the getters can still be called afterwards.
    if (m_closed)
        return;
    m_peer->close();
    m_open = false;
    m_closed = true;
}

bool DirectPlaySession::IsCurrentNotice(platform::WParam generation) const
{
    // The closed flag is tested as well as the number, so no notice counts as current after Close,
    // whatever generation the peer session then reports.
    return !m_closed && generation == m_peer->generation();
}

std::uint32_t DirectPlaySession::LocalId() const
{
    return m_peer->localId();
}

std::uint32_t DirectPlaySession::HostId() const
{
    return m_peer->hostId();
}

bool DirectPlaySession::IsHost() const
{
    return m_peer->isHost();
}

unsigned DirectPlaySession::Generation() const
{
    return m_peer->generation();
}

unsigned DirectPlaySession::ListenPort() const
{
    return m_peer->listenPort();
}

int DirectPlaySession::FoundHostCount() const
{
    return static_cast<int>(m_peer->foundHosts().size());
}

unsigned DirectPlaySession::LastError() const
{
    return m_peer->lastError();
}

String DirectPlaySession::LastErrorText() const
{
    return String(m_peer->lastErrorText().c_str());
}

bool DirectPlaySession::WasRefused() const
{
    // Looks at the latest error only, so ask right after the failed call, before another operation
    // can replace it.
    return m_peer->lastError() == platform::PEER_E_REJECTED;
}
