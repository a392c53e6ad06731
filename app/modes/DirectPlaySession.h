#pragma once

// The network session of the host and caller modes, over the platform's peer
// session.
class DirectPlaySession
{
public:
    DirectPlaySession();
    ~DirectPlaySession();
};
