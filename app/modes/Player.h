#pragma once

#include "List.h"
#include "String.h"

#include <cstdint>

class Item;

// One entry of a side's network roster: the player's session id, name, the
// organisations of the order of battle assigned to it, and its flags (bit 0:
// done with the current phase). The first player of a side commands it.
struct Player
{
    static constexpr int kDone = 0x1;

    std::uint32_t id = 0;
    String name;
    List<const Item*> organisations;
    int flags = 0;

    bool IsDone() const { return (flags & kDone) != 0; }
};
