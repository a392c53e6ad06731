#include "CounterList.h"

CounterList::CounterList() = default;

CounterList::~CounterList() = default;

const Counter* CounterList::CounterAt(int row) const
{
    // FindNth counts from 1, and 0 would give the last counter.
    if (row < 0)
        return nullptr;
    const ListNode<Counter>* node = m_counters.FindNth(row + 1);
    return node ? &node->value : nullptr;
}
