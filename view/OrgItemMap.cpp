/*
 * A chained hash table: Insert and Find both choose a list through Bucket and compare addresses
 * within it, so an item's contents are never read.
 */
#include "OrgItemMap.h"

int OrgItemMap::Bucket(std::uintptr_t identity)
{
    // Only the low 32 bits take part. For example, 0x00012803 gives 0x2803 ^ 0x0001 = 10242, which
    // is bucket 2.
    const auto v = static_cast<std::uint32_t>(identity);
    return static_cast<int>(((v & 0xFFFFu) ^ (v >> 16)) % BucketCount);
}

OrgItemMap::OrgItemMap() : m_buckets(BucketCount) {}

bool OrgItemMap::Insert(const Item* item, platform::TreeItem line)
{
    List<Entry>& bucket = m_buckets[static_cast<std::size_t>(Bucket(item))];
    for (const ListNode<Entry>* n = bucket.First(); n; n = n->next)
        if (n->value.item == item)
            return false;
    bucket.Append(Entry{item, line});
    ++m_count;
    return true;
}

platform::TreeItem OrgItemMap::Find(const Item* item) const
{
    const List<Entry>& bucket = m_buckets[static_cast<std::size_t>(Bucket(item))];
    for (const ListNode<Entry>* n = bucket.First(); n; n = n->next)
        if (n->value.item == item)
            return n->value.line;
    return {};
}

int OrgItemMap::BucketSize(int bucket) const
{
    if (bucket < 0 || bucket >= BucketCount)
        return 0;
    return m_buckets[static_cast<std::size_t>(bucket)].Count();
}
