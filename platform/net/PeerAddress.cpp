/*
 * Splits a typed address into host and port and refuses whatever does not fit the accepted forms.
 * A leading bracket or the number of colons decides which form is meant, then the host and port
 * pieces are checked by small character tests. No name is looked up here.
 */
#include "net/PeerAddress.h"

#include <cstddef>

namespace platform
{

namespace
{
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool isV6Char(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool validName(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// Tests the characters and asks for at least one colon, not the full IPv6 grammar. "::" passes.
bool validV6(const std::string& s)
{
    if (s.size() < 2 || s.find(':') == std::string::npos)
        return false;
    for (char c : s)
        if (!isV6Char(c))
            return false;
    return true;
}

// Five digits at most keep the value to 99999, so the sum cannot overflow before the range test.
// "00080" gives 80, while "0" and "65536" are refused. The port is written only on success.
bool parsePort(const std::string& s, unsigned& port)
{
    if (s.empty() || s.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = value;
    return true;
}
} // namespace

std::optional<PeerAddress> parsePeerAddress(const std::string& text, unsigned defaultPort)
{
    if (text.empty() || text.size() > 255)
        return std::nullopt;
    PeerAddress out;
    out.port = defaultPort;
    std::string portText;
    bool hasPort = false;
    if (text.front() == '[')
    {
        // For "[::1]:80" the bracket closes at index 4, the host is "::1" and the rest is ":80".
        // Anything but a colon after the bracket is refused.
        const std::size_t close = text.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        out.host = text.substr(1, close - 1);
        if (!validV6(out.host))
            return std::nullopt;
        const std::string rest = text.substr(close + 1);
        if (!rest.empty())
        {
            if (rest.front() != ':')
                return std::nullopt;
            portText = rest.substr(1);
            hasPort = true;
        }
    }
    else
    {
        // No colon means a name alone, one colon a name with a port, and more than one a bare IPv6
        // address, which therefore takes the default port.
        const std::size_t first = text.find(':');
        if (first == std::string::npos)
        {
            out.host = text;
            if (!validName(out.host))
                return std::nullopt;
        }
        else if (text.find(':', first + 1) == std::string::npos)
        {
            out.host = text.substr(0, first);
            if (!validName(out.host))
                return std::nullopt;
            portText = text.substr(first + 1);
            hasPort = true;
        }
        else
        {
            out.host = text;
            if (!validV6(out.host))
                return std::nullopt;
        }
    }
    // The flag, not the text, says whether a port was announced, so "name:" fails on its empty
    // port instead of falling back to the default.
    if (hasPort && !parsePort(portText, out.port))
        return std::nullopt;
    // Typed ports are already in range here; this catches an unusable default.
    if (out.port == 0 || out.port > 65535)
        return std::nullopt;
    return out;
}

} // namespace platform
