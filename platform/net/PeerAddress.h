#pragma once

#include <optional>
#include <string>

namespace platform
{

// A host address as a player types it: "name", "name:port", "[v6]:port",
// "[v6]" or a bare IPv6 address, at most 255 characters. The host part is a
// name of letters, digits, '.', '-' and '_', or an IPv6 address in brackets.
struct PeerAddress
{
    std::string host;
    unsigned port = 0;
};

// Nothing when the text is not such an address, or when it names no port and
// the default is 0.
std::optional<PeerAddress> parsePeerAddress(const std::string& text, unsigned defaultPort);

} // namespace platform
