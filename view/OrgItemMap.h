#pragma once

#include "List.h"

#include "controls/TreeCtrl.h"

#include <cstdint>
#include <vector>

class Item;

// The organisation tree's index from an order-of-battle item (by its
// address) to the item's line: 10240 buckets, each a list of (item, line)
// pairs. The bucket of an item is the low 16 bits of its address XOR the
// next 16 bits, modulo 10240. The first line stored for an item stays.
class OrgItemMap
{
public:
    static constexpr int BucketCount = 10240;
    static int Bucket(std::uintptr_t identity);
    static int Bucket(const Item* item) { return Bucket(reinterpret_cast<std::uintptr_t>(item)); }

    OrgItemMap();
    // Stores the pair unless the item has a line already; whether it did.
    bool Insert(const Item* item, platform::TreeItem line);
    // The item's line, null when it has none.
    platform::TreeItem Find(const Item* item) const;
    int Count() const { return m_count; }
    // The number of pairs in the bucket (collisions share one).
    int BucketSize(int bucket) const;

private:
    struct Entry
    {
        const Item* item = nullptr;
        platform::TreeItem line;
    };
    std::vector<List<Entry>> m_buckets;
    int m_count = 0;
};
